#pragma once
// CDialog: a dialog box from a dialog template resource, with dialog data exchange.
//
// DoModal finds the template through the resource search (AfxFindResourceHandle: the program
// first, then the extension libraries), creates the dialog with this object attached before its
// first message, runs the modal loop (platform/user/dialogs/dialog.h) and answers the EndDialog
// code, or -1 when the template is missing or the dialog cannot be created. OnInitDialog runs
// DoDataExchange (through UpdateData(FALSE)), where DDX_Control binds controls to objects.
// IDOK and IDCANCEL end the dialog through OnOK and OnCancel (Enter, Escape and WM_CLOSE arrive
// as those commands).
#include <platform/afx/afx_string.h>
#include <platform/afx/afx_wnd.h>
#include <platform/base/export.h>
#include <platform/user/dialogs/dialog.h>

class PLATFORM_API CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    explicit CDialog(LPCWSTR templateName, CWnd* parent = nullptr);

    virtual INT_PTR DoModal();
    // A modeless dialog from the template; FALSE when it cannot be created.
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    virtual BOOL OnInitDialog();
    void EndDialog(int result);
    // Runs DoDataExchange, saving control values into members when save is TRUE.
    BOOL UpdateData(BOOL save = TRUE);

    LPCWSTR m_lpszTemplateName;  // MAKEINTRESOURCEW(id), or m_strTemplateName's text
    CWnd* m_pParentWnd;

protected:
    virtual void OnOK();
    virtual void OnCancel();

private:
    // The window's Create stays out of a dialog's interface, as the Create above hides it: named
    // here so that the hiding is meant, not an accident of the overloads.
    using CWnd::Create;
    bool FindTemplate(const void*& data, std::size_t& size, HINSTANCE& module) const;
    CString m_strTemplateName;

    DECLARE_MESSAGE_MAP()
};

// Hands DoDataExchange the direction of the exchange and the dialog.
class PLATFORM_API CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate)
        : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}
    // The dialog's control with the id, or null.
    HWND PrepareCtrl(int id);

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    HWND m_idLastControl = nullptr;
};

// Binds the dialog's control `id` to `control` by subclassing it (its PreSubclassWindow runs),
// unless the object is bound already. A missing control leaves the object unbound.
PLATFORM_API void DDX_Control(CDataExchange* dx, int id, CWnd& control);
