#pragma once
// CBaseMsgDlg: the library's skinned modal message box, and GameMsg, the one call that shows it.
//
// A borderless popup from dialog template 6000 whose face is bitmap 6001 (a title band and a
// light panel), with one line of message text in a 12-pixel "宋体" font centred across it and
// two picture buttons, OK and Cancel, skinned with the faces "btn". A message 180 pixels wide or
// more widens the window by its width - 180, draws the background in three pieces (a one-pixel
// column of the bitmap stretched across the added width) and re-centres the buttons. The top 29
// pixel rows drag the window. All resources go through the application's resource search, so a
// program replaces any of them by carrying its own under the same id or name.
//
// When bitmap 6001 cannot be loaded the dialog keeps its template size (widened the same way for
// a long message) and is erased plainly. Use it on the thread that owns its window; the object
// owns its background, font and buttons until it is destroyed.
#include <corvaneui/controls/CTxPicBotton.h>
#include <platform/afx/afx_dialog.h>
#include <platform/afx/afx_gdi.h>
#include <platform/afx/afx_string.h>
#include <platform/base/export.h>

class CORVANE_API CBaseMsgDlg : public CDialog {
    DECLARE_DYNAMIC(CBaseMsgDlg)
public:
    enum { IDD = 6000 };

    explicit CBaseMsgDlg(CWnd* pParent = nullptr);
    ~CBaseMsgDlg() override;

    // Loads the background, the button faces and the font and fixes the layout; always TRUE,
    // so that the focus goes to the first control (OK).
    BOOL OnInitDialog() override;

    CDC m_dcBack;     // bitmap 6001, selected for the object's life; empty until OnInitDialog
    bool m_bStretch;  // the stretched layout of a long message
    CFont m_font;     // the message font
    CTxPicBotton m_btnOK;
    CTxPicBotton m_btnCancel;
    CString m_strMsg;  // the message; assign it before DoModal

protected:
    // Binds IDOK to m_btnOK and IDCANCEL to m_btnCancel.
    void DoDataExchange(CDataExchange* pDX) override;

    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg UINT OnNcHitTest(CPoint point);
    afx_msg void OnPaint();

    DECLARE_MESSAGE_MAP()
};

// Shows strMsg in a CBaseMsgDlg owned by pParent (may be null) and answers the modal result:
// IDOK (1) for OK or Enter, IDCANCEL (2) for Cancel, Escape or closing, -1 when the dialog
// cannot be created. On the in-memory screen with nothing that could answer it (no display
// input, no modal idle hook) the box is not shown: one line on standard error says so, and the
// answer is -1.
extern "C" CORVANE_API int GameMsg(CString strMsg, CWnd* pParent);
