#pragma once
// Absolute paths, worked out from the text alone as the original does: a relative name is put
// under the current directory, "." and ".." are folded and repeated separators merged; no
// symbolic link is followed and nothing needs to exist. "/" separates, "/" is the root (".."
// above it stays at it); a trailing separator is kept. Dots and spaces that end the last
// component are dropped, as every call that takes a name drops them (platform/kernel/file.h).
#include <platform/base/export.h>
#include <platform/base/types.h>

// Writes the absolute form of `fileName` into `buffer` (`bufferLength` characters with the
// terminator) and answers its length without the terminator. When it does not fit, nothing is
// written and the answer is the length needed including the terminator. 0 on failure (an empty
// name: ERROR_INVALID_NAME; no current directory). `filePart`, when given, receives the start of
// the last component in `buffer`, or null when the path ends with a separator. Success leaves
// the last error as it was.
PLATFORM_API DWORD GetFullPathNameW(LPCWSTR fileName, DWORD bufferLength, LPWSTR buffer,
                                    LPWSTR* filePart);

// The process's current directory, written and answered as GetFullPathNameW does (the length,
// or when it does not fit the length needed with the terminator); no trailing separator except
// for the root. 0 with the last error on failure.
PLATFORM_API DWORD GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer);
// Makes `pathName`, found by the case rule of platform/kernel/file.h, the process's current
// directory (for every thread, as on the original). FALSE with ERROR_FILE_NOT_FOUND (no such
// folder), ERROR_PATH_NOT_FOUND (a folder on the way is missing), ERROR_DIRECTORY (a file) or
// the error of the refusal.
PLATFORM_API BOOL SetCurrentDirectoryW(LPCWSTR pathName);
