#pragma once
// Internal: how replacement files (platform/kernel/replace_file.h) are made. Not installed.
#include <platform/base/export.h>

namespace platform::detail {

// With `named` set, replacement files are named temporary files from the start, as on a file
// system without unnamed ones, so that tests reach that path on any file system.
PLATFORM_API void UseNamedReplacementFiles(bool named);

}  // namespace platform::detail
