#pragma once
// Absolute paths, worked out from the text alone as the original does: a relative name is put
// under the current directory, "." and ".." are folded and repeated separators merged; no
// symbolic link is followed and nothing needs to exist. "/" separates, "/" is the root (".."
// above it stays at it); a trailing separator is kept.
#include <platform/base/export.h>
#include <platform/base/types.h>

// Writes the absolute form of `fileName` into `buffer` (`bufferLength` characters with the
// terminator) and answers its length without the terminator. When it does not fit, nothing is
// written and the answer is the length needed including the terminator. 0 on failure (an empty
// name: ERROR_INVALID_NAME; no current directory). `filePart`, when given, receives the start of
// the last component in `buffer`, or null when the path ends with a separator.
PLATFORM_API DWORD GetFullPathNameW(LPCWSTR fileName, DWORD bufferLength, LPWSTR buffer,
                                    LPWSTR* filePart);
