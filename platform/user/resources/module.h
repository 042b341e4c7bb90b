#pragma once
// Module handles. As on the original, a module's handle is the address it is loaded at: the
// program's, or that of one of the shared libraries in the process.
#include <platform/base/export.h>
#include <platform/base/types.h>

namespace platform {

// The module (program or shared library) that contains `address`; null if none does.
PLATFORM_API HMODULE ModuleFromAddress(const void* address);
// The program's own module.
PLATFORM_API HMODULE ProgramModule();

}  // namespace platform

// The module of a loaded file, by name; null names the program. A name without a "/" is
// compared with the file names of the program and of the shared libraries in the process,
// without regard to case. Names as the original gives them find them too: "CorvaneUI.dll" and
// "CorvaneUI" (no extension stands for ".dll") find libCorvaneUI.so, with or without a version
// after ".so"; "game.exe" and "game" find the program "game". A name with a "/" must be a
// module's path as it was loaded. NULL with ERROR_MOD_NOT_FOUND when no module matches. The
// handle is not counted: there is nothing to free.
PLATFORM_API HMODULE GetModuleHandleW(LPCWSTR moduleName);
