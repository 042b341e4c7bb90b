#pragma once
// CWnd: the class library's window object over an HWND, with message maps.
//
// A CWnd is attached to at most one window and a window to at most one CWnd (the permanent
// map). Attaching happens when the CWnd creates the window (Create / CreateEx: attached before
// the window's first message), or through Attach / SubclassWindow / SubclassDlgItem on a window
// that exists. Subclassed windows route every message through the object's WindowProc: the
// message map first (OnWndMsg), then DefWindowProc, which is the window's previous procedure.
// When the window is destroyed the object is detached (m_hWnd null) and PostNcDestroy runs; the
// object itself belongs to whoever made it. Destroying a CWnd that still has its window
// destroys the window.
//
// FromHandle answers the permanent object of a window, or else a temporary one that the
// library keeps until the window is gone (never delete it, never keep it past the window).
#include <platform/afx/afx_gdi.h>
#include <platform/afx/afx_geometry.h>
#include <platform/afx/afx_msgmap.h>
#include <platform/afx/afx_object.h>
#include <platform/afx/afx_string.h>
#include <platform/base/export.h>
#include <platform/user/dialogs/button.h>
#include <platform/user/windows/message_queue.h>
#include <platform/user/windows/paint.h>
#include <platform/user/windows/timer.h>
#include <platform/user/windows/window.h>

using LPCREATESTRUCT = LPCREATESTRUCTW;
using CREATESTRUCT = CREATESTRUCTW;

class CDataExchange;

// The procedure of every window with a CWnd attached by creation or subclassing.
PLATFORM_API LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

class PLATFORM_API CWnd : public CCmdTarget {
    DECLARE_DYNAMIC(CWnd)
public:
    CWnd() = default;
    ~CWnd() override;

    HWND m_hWnd = nullptr;
    operator HWND() const { return m_hWnd; }
    // Unlike the original this cannot be called through a null pointer: test the pointer first.
    HWND GetSafeHwnd() const { return m_hWnd; }

    static CWnd* FromHandle(HWND hwnd);
    static CWnd* FromHandlePermanent(HWND hwnd);
    // FALSE when this object already has a window or the window already has an object.
    BOOL Attach(HWND hwnd);
    HWND Detach();
    // Attaches and routes the window's messages through this object; PreSubclassWindow runs
    // first. FALSE as for Attach, or for an invalid window.
    BOOL SubclassWindow(HWND hwnd);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();

    virtual BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                        CWnd* parent, UINT id, void* context = nullptr);
    virtual BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                          int y, int width, int height, HWND parent, HMENU idOrMenu,
                          LPVOID param = nullptr);
    virtual BOOL DestroyWindow();

    // Message handling.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // TRUE when the message map (or command routing) handled the message; *result its answer.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // A parent passes a control's notification (WM_DRAWITEM, WM_COMMAND ...) to the control.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Hands the message being handled to OnChildNotify of this (child) window.
    BOOL SendChildNotifyLastMsg(LRESULT* result = nullptr);
    // The default processing of the message being handled now.
    LRESULT Default();
    virtual const AFX_MSGMAP* GetMessageMap() const;
    virtual void DoDataExchange(CDataExchange* dx);

    // Window operations.
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    // TRUE when the style changed; flags, when given, go to SetWindowPos (with no move, size or
    // Z order change).
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    void SetWindowText(LPCWSTR text);
    int GetWindowText(LPWSTR buffer, int bufferMax) const;
    void GetWindowText(CString& text) const;
    int GetWindowTextLength() const;
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    // Centres a popup over its owner (or alternateOwner) when that is visible, otherwise over
    // the screen, keeping it on the screen; a child in its parent's client area.
    void CenterWindow(CWnd* alternateOwner = nullptr);
    void GetClientRect(LPRECT rect) const;
    void GetWindowRect(LPRECT rect) const;
    void ScreenToClient(LPPOINT pt) const;
    void ScreenToClient(LPRECT rect) const;
    void ClientToScreen(LPPOINT pt) const;
    void ClientToScreen(LPRECT rect) const;
    void InvalidateRect(LPCRECT rect, BOOL erase = TRUE);
    void Invalidate(BOOL erase = TRUE);
    void ValidateRect(LPCRECT rect);
    void UpdateWindow();
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr);
    BOOL KillTimer(UINT_PTR id);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    CWnd* GetDlgItem(int id) const;
    int GetDlgCtrlID() const;
    CWnd* GetParent() const;
    BOOL ShowWindow(int cmd);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* SetCapture();
    static CWnd* GetCapture();
    // DCs on the window (see CClientDC, CWindowDC for the scoped forms); back through ReleaseDC.
    CDC* GetDC();
    CDC* GetWindowDC();
    int ReleaseDC(CDC* dc);

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    // Runs when the object is bound to a window by creation or subclassing.
    virtual void PreSubclassWindow();
    // Runs after the window is gone and the object detached.
    virtual void PostNcDestroy();

    // Default handlers: each hands the message to Default().
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    afx_msg void OnClose();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg UINT OnNcHitTest(CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnTimer(UINT_PTR id);
    // Reflects the message to the owner-drawn control (its DrawItem runs), else Default().
    afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT dis);

    WNDPROC m_pfnSuper = nullptr;  // the window's procedure before subclassing

    friend LRESULT AfxWndProc(HWND, UINT, WPARAM, LPARAM);
    friend class CDialog;
};
