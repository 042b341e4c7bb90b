#include <corvaneui/controls/CBaseMsgDlg.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include <corvaneui/controls/internal/memory_face.h>
#include <corvaneui/res/corvaneui_res.h>
#include <platform/afx/afx_dc_window.h>
#include <platform/afx/afx_module.h>
#include <platform/base/utf8.h>
#include <platform/gdi/text/font.h>
#include <platform/gdi/text/text.h>
#include <platform/user/dialogs/dialog.h>
#include <platform/user/resources/image.h>
#include <platform/user/resources/resource.h>
#include <platform/user/windows/rect.h>

namespace {

// The layout of the library's background: what stays whole on the left and on the right of a
// widened window, and the column stretched between them.
constexpr int kStretchThreshold = 180;  // message width from which the window widens
constexpr int kLeftPiece = 180;
constexpr int kStrip = 180;
constexpr int kRightPieceSource = 176;
constexpr int kRightPiece = 60;
constexpr int kDragBandDepth = 28;  // the last row below the top edge that drags
constexpr int kMessageTop = 50;
constexpr int kMessageBottomMargin = 60;
constexpr int kButtonRow = 92;
constexpr int kButtonWidth = 72;
constexpr int kButtonHeight = 22;
constexpr int kOkFromCentre = -95;
constexpr int kCancelFromCentre = 10;
const CPoint kCaptionPos(20, 5);

// The width of text as one line in dc's selected font.
int LineWidth(CDC& dc, const CString& text) {
    CRect measured(0, 0, 0, 0);
    dc.DrawText(text, &measured, DT_CALCRECT | DT_SINGLELINE | DT_CENTER);
    return measured.Width();
}

}  // namespace

IMPLEMENT_DYNAMIC(CBaseMsgDlg, CDialog)

BEGIN_MESSAGE_MAP(CBaseMsgDlg, CDialog)
ON_WM_ERASEBKGND()
ON_WM_NCHITTEST()
ON_WM_PAINT()
END_MESSAGE_MAP()

CBaseMsgDlg::CBaseMsgDlg(CWnd* pParent) : CDialog(IDD, pParent), m_bStretch(false) {}

CBaseMsgDlg::~CBaseMsgDlg() {
    corvaneui::ReleaseMemoryDC(m_dcBack);
}

void CBaseMsgDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDOK, m_btnOK);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
}

BOOL CBaseMsgDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CWindowDC dc(this);
    // Lookups search the host program's resources first, then the extension libraries.
    AFX_MANAGE_STATE(AfxGetAppModuleState());

    CRect window;
    GetWindowRect(&window);
    int backWidth = window.Width(), backHeight = window.Height();  // the template's, as a fallback
    // Shown again, the object loads afresh rather than keeping the first showing's background.
    corvaneui::ReleaseMemoryDC(m_dcBack);
    LPCWSTR backName = MAKEINTRESOURCEW(IDB_CORVANE_MSGBACK);
    const HBITMAP back = ::LoadBitmapW(AfxFindResourceHandle(backName, RT_BITMAP), backName);
    BITMAP info{};
    const bool sized = back && ::GetObjectW(back, sizeof(info), &info) != 0;
    if (sized && corvaneui::HoldInMemoryDC(m_dcBack, dc, back)) {
        backWidth = info.bmWidth;
        backHeight = info.bmHeight;
    } else if (back && !sized) {
        ::DeleteObject(back);
    }

    for (CTxPicBotton* button : {&m_btnOK, &m_btnCancel}) {
        button->LoadPicResStr(L"btn");  // a button without faces still works and shows its caption
        button->SetTxtPos(kCaptionPos);
    }

    CRect client;
    GetClientRect(&client);
    if (!m_font.m_hObject) {
        m_font.CreateFont(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                          DEFAULT_PITCH | FF_DONTCARE, L"宋体");
    }

    CFont* oldFont = dc.SelectObject(&m_font);
    const int textWidth = LineWidth(dc, m_strMsg);
    if (oldFont) dc.SelectObject(oldFont);

    if (textWidth < kStretchThreshold) {
        MoveWindow(0, 0, backWidth, backHeight, FALSE);
        CenterWindow();
        m_bStretch = false;
    } else {
        const int width = backWidth + textWidth - kStretchThreshold;
        MoveWindow(0, 0, width, backHeight, FALSE);
        CenterWindow();
        m_bStretch = true;
        const int half = width / 2;
        m_btnOK.MoveWindow(half + kOkFromCentre, client.top + kButtonRow, kButtonWidth,
                           kButtonHeight, TRUE);
        m_btnCancel.MoveWindow(half + kCancelFromCentre, client.top + kButtonRow, kButtonWidth,
                               kButtonHeight, TRUE);
    }
    return TRUE;
}

BOOL CBaseMsgDlg::OnEraseBkgnd(CDC* pDC) {
    if (!m_hWnd || !pDC) return TRUE;
    if (!m_dcBack.m_hDC) return static_cast<BOOL>(Default());  // no skin: the plain dialog face
    CRect window;
    GetWindowRect(&window);
    const int width = window.Width(), height = window.Height();
    if (!m_bStretch) {
        pDC->BitBlt(0, 0, width, height, &m_dcBack, 0, 0, SRCCOPY);
        return TRUE;
    }
    pDC->BitBlt(0, 0, kLeftPiece, height, &m_dcBack, 0, 0, SRCCOPY);
    // A strip of no width shows nothing (a negative one would mirror): the right piece, drawn
    // last, covers its place.
    const int stripWidth = width - kLeftPiece - kRightPiece;
    if (stripWidth > 0) {
        pDC->StretchBlt(kLeftPiece, 0, stripWidth, height, &m_dcBack, kStrip, 0, 1, height,
                        SRCCOPY);
    }
    pDC->BitBlt(width - kRightPiece, 0, kRightPiece, height, &m_dcBack, kRightPieceSource, 0,
                SRCCOPY);
    return TRUE;
}

UINT CBaseMsgDlg::OnNcHitTest(CPoint point) {
    CRect window;
    GetWindowRect(&window);
    if (::PtInRect(&window, point) && point.y - window.top <= kDragBandDepth) return HTCAPTION;
    return CDialog::OnNcHitTest(point);
}

void CBaseMsgDlg::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // Measured in the message font, so that the rectangle fits the line it holds.
    CFont* oldFont = dc.SelectObject(&m_font);
    CRect line(0, 0, 0, 0);
    dc.DrawText(m_strMsg, &line, DT_CALCRECT | DT_SINGLELINE | DT_CENTER);
    CRect message(0, kMessageTop, client.Width(), line.Height() + kMessageBottomMargin);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    dc.DrawText(m_strMsg, &message, DT_SINGLELINE | DT_CENTER);
    dc.SetBkMode(oldMode);
    if (oldFont) dc.SelectObject(oldFont);
}

namespace {

// One line on standard error for a box that nobody could answer; line breaks in the message
// become spaces so that it stays one line.
void ReportUnanswerable(const CString& message) {
    std::wstring text(static_cast<LPCWSTR>(message));
    std::replace_if(
        text.begin(), text.end(), [](wchar_t c) { return c == L'\r' || c == L'\n'; }, L' ');
    const std::string line =
        "GameMsg: nothing could answer a message box here (no display "
        "input, no modal idle hook); not shown: " +
        platform::ToUtf8(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

extern "C" CORVANE_API int GameMsg(CString strMsg, CWnd* pParent) {
    // On the in-memory screen with nothing driving the modal loop the box would wait forever.
    if (!platform::ModalLoopsCanBeAnswered()) {
        ReportUnanswerable(strMsg);
        return -1;
    }
    CBaseMsgDlg dialog(pParent);
    dialog.m_strMsg = strMsg;
    return static_cast<int>(dialog.DoModal());
}
