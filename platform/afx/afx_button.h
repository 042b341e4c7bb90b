#pragma once
// CButton: the standard button control (platform/user/dialogs/button.h) as a window object. An
// owner-drawn button draws itself in DrawItem, which runs when the parent's CWnd reflects
// WM_DRAWITEM to it.
#include <platform/afx/afx_wnd.h>
#include <platform/base/export.h>

class PLATFORM_API CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
public:
    CButton() = default;

    // A button child of parent; style gets WS_CHILD added.
    BOOL Create(LPCWSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    UINT GetState() const;  // BST_PUSHED, BST_FOCUS, BST_CHECKED
    void SetState(BOOL pushed);
    int GetCheck() const;
    void SetCheck(int check);
    UINT GetButtonStyle() const;  // the low 16 style bits
    void SetButtonStyle(UINT style, BOOL redraw = TRUE);

    // Paints an owner-drawn button; does nothing unless overridden.
    virtual void DrawItem(LPDRAWITEMSTRUCT dis);

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    // The window's Create stays out of a button's interface, as the Create above hides it: named
    // here so that the hiding is meant, not an accident of the overloads.
    using CWnd::Create;
};
