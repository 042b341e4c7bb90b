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
//
// Two kinds of target are written in place instead, as the original's file creation writes
// them: a file with several names (hard links), which a rename would split from its other
// names, and a writable file beside which no temporary file can be made (a folder the caller
// may not write). Their new bytes are gathered in memory, and the commit writes them over the
// file: it reserves the room first (a full disk fails before any byte changes), writes, cuts
// the file to the new length and flushes it. A discard, or a failure before the writing
// starts, leaves the file as it was; a process killed, or a write failing, during the writing
// can leave the new bytes up to some point followed by the rest of the old ones.
#include <platform/base/export.h>
#include <platform/base/types.h>

namespace platform {

// Fails (INVALID_HANDLE_VALUE, last error set) when the directory is missing, when an existing
// file at `path` is not writable by the caller, or when there is no file there and the
// directory is not writable.
PLATFORM_API HANDLE CreateReplacementFileW(LPCWSTR path);

// Commits a handle from CreateReplacementFileW and closes it, whatever the outcome. FALSE (last
// error set) when the data could not be made durable or the rename failed; the old file is
// then untouched and the temporary file removed (for a file written in place: as above).
PLATFORM_API BOOL CommitReplacementFile(HANDLE file);

}  // namespace platform
