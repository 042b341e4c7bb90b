#pragma once
// Writing a file so that the old one is never lost. CreateReplacementFileW opens a new temporary
// file beside `path` (beside the file a symbolic link at `path` leads to) and answers a handle
// for WriteFile. CommitReplacementFile flushes it to disk, gives it the old file's mode and
// renames it over the old file in one step; CloseHandle without a commit discards it. Until the
// commit succeeds, the old file stays whole, also when the process dies in between.
//
// The temporary file has no name while it is written (O_TMPFILE), so that a process killed
// meanwhile leaves nothing behind; it is linked under a name beside the target only for the
// rename. Where the file system has no unnamed files, it is named from the start. Named
// temporary files that a dead process of this user and host left beside the same target are
// removed by the next CreateReplacementFileW for it. The target's name follows the case rule
// of platform/kernel/file.h: a save of "client.ini" replaces an existing Client.ini.
#include <platform/base/export.h>
#include <platform/base/types.h>

namespace platform {

// Fails (INVALID_HANDLE_VALUE, last error set) when the directory is missing or not writable,
// or when an existing file at `path` is not writable by the caller.
PLATFORM_API HANDLE CreateReplacementFileW(LPCWSTR path);

// Commits a handle from CreateReplacementFileW and closes it, whatever the outcome. FALSE (last
// error set) when the data could not be made durable or the rename failed; the old file is
// then untouched and the temporary file removed.
PLATFORM_API BOOL CommitReplacementFile(HANDLE file);

}  // namespace platform
