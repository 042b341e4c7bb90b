#pragma once
// Path and directory utilities of the INI document, on POSIX paths: "/" separates and "/" is
// the root. Paths are null-terminated wide strings of at most MAX_PATH - 1 (259) UTF-16 units;
// a longer path, or one whose absolute form is longer, is a failure result, never a cut path.
// All failures are results, never exceptions. They depend on the current directory when a
// path is relative.
#include <string>

#include <platform/base/export.h>
#include <platform/kernel/file.h>

namespace corvane::ini {

// 1 when a file or directory of that name exists (a symbolic link counts, also one that leads
// nowhere, since the find call lists it), else 0.
CORVANE_API int PathExists(const wchar_t* path);

// The absolute form of `path` ("." and ".." folded, links not followed), or empty.
CORVANE_API std::wstring GetFullPath(const wchar_t* path);

// The directory of a file path without a trailing separator ("/" for a file in the root); a
// bare name, an empty path or one starting at the root is first made absolute. Empty when
// there is none.
CORVANE_API std::wstring GetDirectoryPart(const wchar_t* path);

// Creates `directory` with every missing parent, shallowest first. 1 when it exists already or
// its deepest level could be created (a shallower failure alone does not decide), else 0. The
// root is never created; an empty path gives 0.
CORVANE_API int CreateDirectoryPath(const wchar_t* directory, LPSECURITY_ATTRIBUTES security);

// -1 when either file cannot be opened or sized, 1 when both have the same size, 0 when not.
CORVANE_API int CompareFileSizes(const wchar_t* first, const wchar_t* second);

}  // namespace corvane::ini
