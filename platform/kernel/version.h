#pragma once
// The system version as the original reports it: the major version in the low byte, the minor
// in the next, the build in the high word, and the high bit set for the 9x family. This
// platform reports the NT family (5.1, build 2600) unless a test asks for the 9x family
// (4.10, build 2222), so that code with a path for each family can run both.
#include <platform/base/export.h>
#include <platform/base/types.h>

PLATFORM_API DWORD GetVersion();

namespace platform {

enum class VersionFamily { NT, Win9x };

// Process-wide; for tests.
PLATFORM_API void SetVersionFamilyForTesting(VersionFamily family);

}  // namespace platform
