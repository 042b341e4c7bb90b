#pragma once
// The standard button control, window class "Button" (CS_DBLCLKS): push and default push
// buttons drawn by the system, and owner-drawn buttons (BS_OWNERDRAW) drawn by their parent on
// WM_DRAWITEM.
//
// Pressing the left button over it captures the mouse and shows it pressed while the cursor
// stays inside; releasing inside sends WM_COMMAND (BN_CLICKED) to the parent; releasing outside
// sends nothing. Space does the same from the keyboard. A double click presses it again, except
// for owner-drawn buttons and BS_NOTIFY buttons, which send BN_DOUBLECLICKED instead.
// State changes repaint at once (owner-drawn: WM_DRAWITEM sent with ODA_SELECT or ODA_FOCUS).
// The DC it paints on, the one lent with WM_DRAWITEM included, carries the font given by
// WM_SETFONT (the dialog's font for buttons of a dialog), COLOR_BTNTEXT as text colour and
// COLOR_BTNFACE as background colour; push buttons draw their caption centred in it.
#include <platform/base/export.h>
#include <platform/base/geometry.h>
#include <platform/base/types.h>
#include <platform/user/windows/styles.h>

#define WC_BUTTONW L"Button"

#define BS_NOTIFY 0x00004000L

// Button messages.
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
#define BM_CLICK 0x00F5

#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008

// Notification codes (high word of WM_COMMAND's wParam).
#define BN_CLICKED 0
#define BN_DOUBLECLICKED 5
#define BN_DBLCLK BN_DOUBLECLICKED

// WM_GETDLGCODE answers.
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// Owner drawing.
#define ODT_MENU 1
#define ODT_LISTBOX 2
#define ODT_COMBOBOX 3
#define ODT_BUTTON 4
#define ODT_STATIC 5

#define ODA_DRAWENTIRE 0x0001
#define ODA_SELECT 0x0002
#define ODA_FOCUS 0x0004

#define ODS_SELECTED 0x0001
#define ODS_GRAYED 0x0002
#define ODS_DISABLED 0x0004
#define ODS_CHECKED 0x0008
#define ODS_FOCUS 0x0010
#define ODS_DEFAULT 0x0020

struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;  // lent for the call: the receiver must not release it
    RECT rcItem;
    ULONG_PTR itemData;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

namespace platform {
// Registers the "Button" class; done by the window system on first use, harmless to repeat.
PLATFORM_API void RegisterButtonClass();
}  // namespace platform
