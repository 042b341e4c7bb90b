#pragma once
// Internal: what a file HANDLE points to. Not installed; only the kernel's sources use it.
#include <sys/types.h>

#include <string>

#include <platform/base/types.h>

namespace platform::detail {

inline constexpr unsigned kFileObjectMagic = 0x46494C45;  // "FILE"

struct FileObject {
    unsigned magic = kFileObjectMagic;
    int fd = -1;
    // Set for a replacement file: the temporary file written, and the file it replaces on commit.
    // With `inPlace`, `fd` is an in-memory file whose bytes the commit writes over the target.
    bool replacement = false;
    bool inPlace = false;
    std::string tempPath;
    std::string finalPath;
};

// The file object behind `handle`, or null (last error ERROR_INVALID_HANDLE).
FileObject* FileFromHandle(HANDLE handle);

// The errno-derived error for a failed open of `path`, telling a missing file from a missing
// directory on its way as the original does.
void SetOpenError(int err, const std::string& path);

}  // namespace platform::detail
