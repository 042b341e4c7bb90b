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
