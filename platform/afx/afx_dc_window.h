#pragma once
// Scoped device contexts of a window: CPaintDC (BeginPaint / EndPaint, for WM_PAINT handlers),
// CClientDC (GetDC / ReleaseDC) and CWindowDC (GetWindowDC / ReleaseDC). Each borrows the
// context for its own lifetime and gives it back in its destructor; a null window gives the
// screen's context (not for CPaintDC). m_hDC is null when the context could not be had.
#include <platform/afx/afx_gdi.h>
#include <platform/afx/afx_wnd.h>
#include <platform/base/export.h>

class PLATFORM_API CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;

    PAINTSTRUCT m_ps{};

protected:
    HWND m_hWnd;
};

class PLATFORM_API CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;

protected:
    HWND m_hWnd;
};

class PLATFORM_API CWindowDC : public CDC {
public:
    explicit CWindowDC(CWnd* wnd);
    ~CWindowDC() override;

protected:
    HWND m_hWnd;
};
