#pragma once
// Searching a directory for names, as the original's find-file calls do. A search handle is
// owned by the caller and released with FindClose. cFileName is always one name, as stored.
//
// The last component of the pattern may hold the wildcards "*" and "?", read as the original
// reads them: "*" and "*.*" match every name; "*" any run of characters; "?" one character, or
// none where the name ends or has a "." ("a??" matches "a", "ab", "abc"); a "." before a
// wildcard or at the end also matches the end of the name ("a.*" and "?." match "a"); a final
// "*." matches the names
// without a "." in them; "?" never matches "." or "..". Dots and spaces that end the pattern read
// as one "." when there is a dot among them, else as nothing ("*. " is "*.", "*a " is "*a").
// Letters match without regard to case, and the folders on the way follow the name rules of
// platform/kernel/file.h; names are never matched by a short 8.3 form (there is none here), so
// the original's answers that come from short names (".a" found by "*.") are not given. Names
// starting with "." are listed like the others, and so are the entries "." and ".." of every
// folder except the root "/", which has none, as a drive's root. A listing gives "." and ".."
// first, then the other names in the order the file system keeps them.
//
// What a record tells: FILE_ATTRIBUTE_DIRECTORY for a folder, FILE_ATTRIBUTE_ARCHIVE for any
// other entry (as the original marks every file written; NORMAL, which stands for no attribute
// at all, is never reported), with FILE_ATTRIBUTE_READONLY added when nobody may write it.
//
// A pattern without wildcards finds that one name (also a folder), by the name rules of
// platform/kernel/file.h (trailing dots and spaces dropped, then the case rule); a last
// component "." or ".." finds the folder it names, by that folder's own name ("dir/." gives
// "dir"). A pattern that ends in a separator, or names the root, finds nothing. A symbolic
// link is described by what it leads to; one that leads nowhere is still listed, as itself.
//
// Search handles are checked as file handles are: FindNextFileW and FindClose fail with
// ERROR_INVALID_HANDLE for a forged or closed one, or for a handle of another kind.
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

// The first match, or INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND (nothing matched),
// ERROR_PATH_NOT_FOUND (the directory is missing) or ERROR_FILENAME_EXCED_RANGE (a last
// component of MAX_PATH characters or more). Names longer than the record holds are passed over.
PLATFORM_API HANDLE FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW findData);
// The next match; FALSE with ERROR_NO_MORE_FILES at the end.
PLATFORM_API BOOL FindNextFileW(HANDLE findFile, LPWIN32_FIND_DATAW findData);
PLATFORM_API BOOL FindClose(HANDLE findFile);
