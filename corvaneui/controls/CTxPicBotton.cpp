#include <corvaneui/controls/CTxPicBotton.h>

#include <corvaneui/controls/internal/memory_face.h>
#include <platform/afx/afx_dc_window.h>
#include <platform/afx/afx_module.h>
#include <platform/gdi/text/text.h>
#include <platform/user/resources/image.h>
#include <platform/user/resources/resource.h>
#include <platform/user/windows/rect.h>

IMPLEMENT_DYNAMIC(CTxPicBotton, CButton)

BEGIN_MESSAGE_MAP(CTxPicBotton, CButton)
ON_WM_DRAWITEM()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDBLCLK()
ON_WM_TIMER()
END_MESSAGE_MAP()

CTxPicBotton::CTxPicBotton()
    : m_bLoaded(false), m_bHover(false), m_nTimerID(1), m_nElapse(100), m_ptTxt(0, 0) {}

CTxPicBotton::~CTxPicBotton() {
    // Hover, pressed, normal: the reverse of their declaration.
    corvaneui::ReleaseMemoryDC(m_dcHover);
    corvaneui::ReleaseMemoryDC(m_dcDown);
    corvaneui::ReleaseMemoryDC(m_dcUp);
}

void CTxPicBotton::ReleaseFaces() {
    corvaneui::ReleaseMemoryDC(m_dcHover);
    corvaneui::ReleaseMemoryDC(m_dcDown);
    corvaneui::ReleaseMemoryDC(m_dcUp);
}

bool CTxPicBotton::LoadPicResStr(CString strName) {
    // The host program's resources first, then the extension libraries (this one among them).
    AFX_MANAGE_STATE(AfxGetAppModuleState());
    CWindowDC dc(this);
    ReleaseFaces();
    m_bLoaded = true;

    struct Face {
        const wchar_t* suffix;
        CDC* dc;
    };
    const Face faces[] = {{L"d", &m_dcDown}, {L"u", &m_dcUp}, {L"f", &m_dcHover}};
    int width = 0, height = 0;
    for (const Face& face : faces) {
        const CString name = strName + face.suffix;
        const HINSTANCE module = AfxFindResourceHandle(name, RT_BITMAP);
        const HBITMAP bitmap = ::LoadBitmapW(module, name);
        BITMAP info{};
        const bool sized = bitmap && ::GetObjectW(bitmap, sizeof(info), &info) != 0;
        if (!sized || !corvaneui::HoldInMemoryDC(*face.dc, dc, bitmap)) {
            if (bitmap && !sized) ::DeleteObject(bitmap);
            m_bLoaded = false;
            return false;
        }
        if (face.dc == &m_dcDown) {
            width = info.bmWidth;
            height = info.bmHeight;
        }
    }
    SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    return true;
}

void CTxPicBotton::SetTxtPos(CPoint pt) {
    m_ptTxt = pt;
}

void CTxPicBotton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
    if (!lpDrawItemStruct) return;
    CDC dc;
    if (!dc.Attach(lpDrawItemStruct->hDC)) return;

    // Only the pressed state counts: focus, default and disabled buttons look like any other.
    CDC* face = (lpDrawItemStruct->itemState & ODS_SELECTED) ? &m_dcDown
                : m_bHover                                   ? &m_dcHover
                                                             : &m_dcUp;
    const CRect item(lpDrawItemStruct->rcItem);
    if (face->m_hDC) {
        dc.BitBlt(item.left, item.top, item.Width(), item.Height(), face, 0, 0, SRCCOPY);
    }

    CString text;
    GetWindowText(text);
    if (!text.IsEmpty()) {
        CRect extent(0, 0, 0, 0);
        dc.DrawText(text, &extent, DT_CALCRECT | DT_SINGLELINE | DT_CENTER);
        CRect caption(m_ptTxt.x, m_ptTxt.y, m_ptTxt.x + extent.Width(),
                      m_ptTxt.y + extent.Height());
        const int oldMode = dc.SetBkMode(TRANSPARENT);
        dc.DrawText(text, &caption, DT_SINGLELINE | DT_CENTER);
        dc.SetBkMode(oldMode);
    }
    dc.Detach();  // lent by the platform: not ours to delete
}

void CTxPicBotton::PreSubclassWindow() {
    // Or-ed in: push (0) and default push (1) buttons both become owner-drawn (11).
    ModifyStyle(0, BS_OWNERDRAW);
    CButton::PreSubclassWindow();
}

void CTxPicBotton::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct) {
    CWnd::OnDrawItem(nIDCtl, lpDrawItemStruct);
}

bool CTxPicBotton::TrackHover(bool over) {
    if (over == m_bHover) return false;
    m_bHover = over;
    InvalidateRect(nullptr, TRUE);
    return true;
}

void CTxPicBotton::OnMouseMove(UINT nFlags, CPoint point) {
    CRect client;
    GetClientRect(&client);
    // The timer is started on every change, also when leaving under capture: the cursor may be
    // back inside before the next move is seen.
    if (TrackHover(::PtInRect(&client, point) != FALSE)) SetTimer(m_nTimerID, m_nElapse);
    CButton::OnMouseMove(nFlags, point);
}

void CTxPicBotton::OnTimer(UINT_PTR nIDEvent) {
    // Leaving sends no mouse move to the button unless it holds the capture: the cursor
    // position of this timer message tells. The timer runs on while the cursor is over the
    // button, also when it is this tick that sees the cursor come over (no mouse move may come
    // again to tell of the leaving), and stops once the cursor is seen outside.
    const DWORD pos = ::GetMessagePos();
    CPoint cursor(GET_X_LPARAM(pos), GET_Y_LPARAM(pos));
    ScreenToClient(&cursor);
    CRect client;
    GetClientRect(&client);
    const bool over = ::PtInRect(&client, cursor) != FALSE;
    if (!over) KillTimer(m_nTimerID);
    TrackHover(over);
    CButton::OnTimer(nIDEvent);
}

void CTxPicBotton::OnLButtonDblClk(UINT, CPoint point) {
    // Pressed again rather than reported as a double click, so that the second click counts.
    PostMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(point.x, point.y));
}
