#pragma once
// Files with the original platform's calls and outcomes, on POSIX descriptors. A HANDLE from
// CreateFileW is owned by the caller and released with CloseHandle. Failures answer
// INVALID_HANDLE_VALUE or FALSE and set the thread's last error (platform/kernel/error.h).
//
// What POSIX lacks: share modes are accepted and not enforced (no mandatory locks here), and
// security attributes are ignored; new files get mode 0666 less the process umask.
//
// Names and case. The original's file names do not tell upper from lower case, and programs
// written for it rely on that ("client.ini" opens Client.ini). Every call here that looks up an
// existing file or folder (CreateFileW, CopyFileW, CreateDirectoryW, FindFirstFileW,
// SetCurrentDirectoryW) uses the exact name first; only when that does not exist, each
// component that is missing as given is looked up in its folder without regard to case
// (ASCII letters, and the rest of Unicode through the C.UTF-8 locale's upper case). When two
// entries of one folder differ only in case and neither is the name as given, the first in
// byte order is taken, so that every call finds the same one. A name that matches nothing is
// created as given, inside the folders the rule found: CREATE_ALWAYS on "client.ini" overwrites
// an existing Client.ini and keeps its name, CREATE_NEW there fails with ERROR_FILE_EXISTS, and
// a file that exists in no case is made as "client.ini". The cost: a name that exists as given
// costs nothing more; each missing component costs one reading of its folder.
//
// Trailing dots and spaces. The original drops the dots and spaces that end a name's last
// component, so "Client.ini." and "Client.ini " open, create and find Client.ini; every call
// here that takes a name does the same, before the case rule (the replacement files of
// platform/kernel/replace_file.h and GetFullPathNameW too). A name that ends in a separator, and
// a last component of nothing but dots and spaces, are taken as they stand. Names on the way
// are taken as given: the original also drops one dot that ends a folder's name ("dir./a"),
// which is not done here. An entry whose name ends in a dot or a space (made by another
// program) is listed by FindFirstFileW but cannot be opened by that name, as on the original.
//
// Handles. A handle from CreateFileW is checked on every call: a forged or closed one, or one
// of another kind (a search handle, a memory block), fails with ERROR_INVALID_HANDLE and is
// never read. A closed handle's value may come back for a file opened later, as on the
// original.
#include <platform/base/export.h>
#include <platform/base/types.h>

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u

#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u

#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define TRUNCATE_EXISTING 5u

#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u

#define INVALID_FILE_SIZE 0xFFFFFFFFu

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// Opens or creates `fileName`. CREATE_ALWAYS and OPEN_ALWAYS succeed on an existing file with
// the last error ERROR_ALREADY_EXISTS, otherwise 0. A directory is refused (ERROR_ACCESS_DENIED);
// a missing file gives ERROR_FILE_NOT_FOUND, a missing directory on the way ERROR_PATH_NOT_FOUND.
// `desiredAccess` is GENERIC_READ, GENERIC_WRITE, both, or 0 (a handle that only tells the size);
// the handle keeps to it: ReadFile without GENERIC_READ and WriteFile or FlushFileBuffers without
// GENERIC_WRITE fail with ERROR_ACCESS_DENIED. CREATE_ALWAYS empties an existing file whatever
// the access (the file must be writable by the caller). TRUNCATE_EXISTING without GENERIC_WRITE
// fails with ERROR_INVALID_PARAMETER: the original requires GENERIC_WRITE there, and its error
// code for the refusal is our best understanding, not one we could check.
PLATFORM_API HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode,
                                LPSECURITY_ATTRIBUTES securityAttributes, DWORD creationDisposition,
                                DWORD flagsAndAttributes, HANDLE templateFile);

// Reads up to `toRead` bytes; at end of file it succeeds with 0 bytes read. `overlapped` must
// be null.
PLATFORM_API BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read,
                           LPVOID overlapped);
// Writes all `toWrite` bytes or fails; `written` tells how many reached the file.
PLATFORM_API BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written,
                            LPVOID overlapped);
// Flushes the file's data to the storage device.
PLATFORM_API BOOL FlushFileBuffers(HANDLE file);
// Closes a file handle. A replacement file (platform/kernel/replace_file.h) that was not
// committed is discarded, leaving the file it would have replaced as it was. FALSE with
// ERROR_INVALID_HANDLE for anything that is no open file handle, search handles included (they
// close with FindClose). INVALID_HANDLE_VALUE answers TRUE: on the original it is the current
// process's own handle, which closing leaves open; we know that it has no effect there, and take
// its answer to be TRUE as it is in practice (there are no process handles here).
PLATFORM_API BOOL CloseHandle(HANDLE object);

// The size's low 32 bits, its high ones in `*sizeHigh` when given. On failure INVALID_FILE_SIZE
// with a last error other than NO_ERROR (a size whose low part is 0xFFFFFFFF sets NO_ERROR).
PLATFORM_API DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);

// Copies a file's bytes. With `failIfExists` an existing target is an error (ERROR_FILE_EXISTS);
// otherwise the target is replaced as platform/kernel/replace_file.h writes files: whole or not
// at all, or in place for a target with several names or in a folder the caller may not write.
// A copy onto the source itself (by any name the rules find it by, or a link to it) fails with
// ERROR_SHARING_VIOLATION and leaves the file whole, as on the original, whose open source
// refuses to be opened for writing.
PLATFORM_API BOOL CopyFileW(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists);

// Creates one directory; its parent must exist (else ERROR_PATH_NOT_FOUND). An existing name
// gives ERROR_ALREADY_EXISTS.
PLATFORM_API BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES securityAttributes);
