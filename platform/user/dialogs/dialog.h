#pragma once
// Dialog boxes from dialog templates (platform/user/dialogs/internal/dialog_template.h), and the
// dialog manager.
//
// Template positions and sizes are dialog units of the template's font: x = units * base.cx / 4,
// y = units * base.cy / 8, rounded, where the base units are the font's average character width
// (that of the 52 letters A-Z a-z, rounded) and its character height (DialogBaseUnitsOfFont).
// A template without DS_SETFONT uses the system font's base, 8 x 16. With DS_SETFONT the dialog
// makes the template's font (its point size at 96 DPI; owned by the dialog until it is
// destroyed) and gives it with WM_SETFONT to itself and to each control.
//
// The dialog window's class is "#32770" unless the template names one; its procedure is
// DefDlgProcW, which calls the DLGPROC first and does the default dialog handling when that
// answers FALSE: DM_GETDEFID / DM_SETDEFID, WM_CLOSE -> WM_COMMAND IDCANCEL, focus restoring,
// erasing in COLOR_3DFACE. A control that cannot be created (unknown class) fails the whole
// dialog unless the template has DS_NOFAILCREATE.
#include <cstddef>
#include <functional>

#include <platform/base/export.h>
#include <platform/base/geometry.h>
#include <platform/base/types.h>
#include <platform/user/windows/message_queue.h>
#include <platform/user/windows/styles.h>
#include <platform/user/windows/window.h>

using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

#define WC_DIALOG MAKEINTATOM(0x8002)
#define DLGWINDOWEXTRA 48
#define DWLP_MSGRESULT 0
#define DWLP_DLGPROC 8
#define DWLP_USER 16

#define DM_GETDEFID (0x0400 + 0)
#define DM_SETDEFID (0x0400 + 1)
#define DC_HASDEFID 0x534B

// Creates a modeless dialog from template bytes in memory (plain or extended layout). A
// template given by pointer alone is trusted as on the original and read up to 1 MiB. Sends
// WM_INITDIALOG (wParam: the first WS_TABSTOP control, lParam: initParam); when the dialog
// procedure answers TRUE the focus goes to that control. Shown if the template has WS_VISIBLE.
// Null when the template is malformed or the dialog cannot be created.
PLATFORM_API HWND CreateDialogIndirectParamW(HINSTANCE instance, const void* dialogTemplate,
                                             HWND parent, DLGPROC proc, LPARAM initParam);
// The same, but from template bytes of a known size (the other functions trust the resource's
// recorded size).
PLATFORM_API HWND CreateDialogFromBytes(HINSTANCE instance, const void* data, std::size_t size,
                                        HWND parent, DLGPROC proc, LPARAM initParam);
// The modal form of CreateDialogFromBytes.
PLATFORM_API INT_PTR DialogBoxFromBytes(HINSTANCE instance, const void* data, std::size_t size,
                                        HWND parent, DLGPROC proc, LPARAM initParam);
// Modal: creates the dialog, disables the owner (the parent's top-level window), shows it and
// runs a message loop until EndDialog, then enables the owner again, destroys the dialog and
// answers EndDialog's result; -1 when the dialog cannot be created (or when WM_QUIT ends the
// loop, which is posted again for the outer loop).
PLATFORM_API INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, const void* dialogTemplate,
                                             HWND parent, DLGPROC proc, LPARAM initParam);
// The template is the RT_DIALOG resource `name` of `instance`.
PLATFORM_API INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc,
                                     LPARAM initParam);
PLATFORM_API HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc,
                                     LPARAM initParam);
// Ends the modal loop of the dialog with `result` and hides it. FALSE for a non-dialog.
PLATFORM_API BOOL EndDialog(HWND dialog, INT_PTR result);
PLATFORM_API LRESULT DefDlgProcW(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

// Handles the dialog keys for a message meant for the dialog or one of its controls: Tab and
// Shift+Tab move the focus among WS_TABSTOP controls, Enter clicks the focused push button
// (owner-drawn buttons included) or, with the focus elsewhere, the default button (IDOK when
// there is none), Escape sends IDCANCEL. Every other message for the dialog is translated
// and dispatched. FALSE for a message that is not the dialog's (the caller dispatches it).
PLATFORM_API BOOL IsDialogMessageW(HWND dialog, LPMSG msg);
PLATFORM_API HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
// Converts a rectangle from the dialog's units to pixels.
PLATFORM_API BOOL MapDialogRect(HWND dialog, LPRECT rect);
PLATFORM_API LONG GetDialogBaseUnits();

namespace platform {

// Called by every modal loop whenever its queue is empty, with the dialog that runs the loop,
// instead of the loop's wait in the display's idle step (platform/user/display/display.h).
// Tests drive modal dialogs from it (inject input, EndDialog); a hook that wants the display's
// input and pictures calls IdleStep itself. An empty function removes the hook. Per thread.
// The loops call the stored function itself, never a copy, so a mutable lambda's state lasts
// from one call to the next. A hook may set another or remove itself while it runs: its own
// call finishes on it (it stays alive until then), and the next idle call is the new one's.
using ModalIdleHook = std::function<void(HWND dialog)>;
PLATFORM_API void SetModalIdleHook(ModalIdleHook hook);
// Whether the calling thread's modal loops have a hook.
PLATFORM_API bool HasModalIdleHook();
// Whether a modal loop on the calling thread can ever be answered: the display backend has
// input of its own, or a modal idle hook drives the thread's loops. On the in-memory screen
// with neither, a modal box would wait forever.
PLATFORM_API bool ModalLoopsCanBeAnswered();

// The base units (average character width and height in pixels) of a dialog font; 8 x 16 for
// none, and 6 x 13 (those of "MS Sans Serif" 8 pt at 96 DPI) when the font cannot be measured.
PLATFORM_API SIZE DialogBaseUnitsOfFont(HFONT font);

}  // namespace platform
