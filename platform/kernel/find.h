#pragma once
// Searching a directory for names, as the original's find-file calls do. A search handle is
// owned by the caller and released with FindClose. The last component of the pattern may hold
// the wildcards "*" and "?"; a pattern without them finds that one name (also a directory).
#include <platform/base/export.h>
#include <platform/base/types.h>
#include <platform/kernel/file.h>

#define MAX_PATH 260

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    WCHAR cFileName[MAX_PATH];
    WCHAR cAlternateFileName[14];
};
using LPWIN32_FIND_DATAW = WIN32_FIND_DATAW*;

// The first match, or INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND (nothing matched) or
// ERROR_PATH_NOT_FOUND (the directory is missing). Names longer than the record holds are
// passed over.
PLATFORM_API HANDLE FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW findData);
// The next match; FALSE with ERROR_NO_MORE_FILES at the end.
PLATFORM_API BOOL FindNextFileW(HANDLE findFile, LPWIN32_FIND_DATAW findData);
PLATFORM_API BOOL FindClose(HANDLE findFile);
