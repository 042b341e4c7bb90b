#pragma once
// The modal message box of non-UI code. By default there is no window to show it in: the text
// (after the caption, when one is given) goes to standard error as one UTF-8 line and the box
// answers as if its default button had been pressed. A handler replaces that, so that tests can
// capture what is shown and the UI half of the platform can put up a real window.
#include <functional>

#include <platform/base/export.h>
#include <platform/base/types.h>
#include <platform/kernel/command_ids.h>  // the results: the button pressed

// Buttons (the low four bits of `type`).
#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
#define MB_TYPEMASK 0x0000000Fu
// Icons and modality; carried to the handler, not used by the default box.
#define MB_ICONHAND 0x00000010u
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040u
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_APPLMODAL 0x00000000u
#define MB_SYSTEMMODAL 0x00001000u
#define MB_TASKMODAL 0x00002000u

// Shows `text` with `caption` (null: the system's default caption) and the buttons of `type`;
// returns the id of the button pressed. Null `text` shows an empty box.
PLATFORM_API int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

namespace platform {

// Receives every MessageBoxW call (texts may be null) and returns the button pressed.
using MessageBoxHandler = std::function<int(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)>;

// Installs `handler` for the whole process (an empty one restores the default box) and returns
// the one it replaces, so that a test can put it back. Safe to call from any thread; a box
// being shown keeps the handler it started with.
PLATFORM_API MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// The default box of a program without a user interface: one UTF-8 line on standard error
// ("caption: text"), answered at once with the box's first button.
PLATFORM_API int ShowMessageOnStandardError(LPCWSTR text, LPCWSTR caption, UINT type);

}  // namespace platform
