#pragma once
// Internal: what the kernel's handles point to. Not installed; only the kernel's sources use it.
//
// A handle is the address of its object, and every object is listed, by kind, from its
// construction to its destruction; a handle is looked at only after the list says it is a live
// object of the kind the call takes. So a forged handle, a closed one or one of another kind
// (a search handle given to ReadFile, a memory block given to CloseHandle) fails with
// ERROR_INVALID_HANDLE instead of being read. As on the original, a closed handle's value may
// come back for an object made later.
#include <sys/types.h>

#include <string>

#include <platform/base/types.h>

namespace platform::detail {

enum class ObjectKind { kFile, kFind };

// Lists `object` as a live object of `kind`, and takes it off the list again.
void ListObject(const void* object, ObjectKind kind);
void UnlistObject(const void* object);
// Whether `handle` is a live object of `kind`; sets ERROR_INVALID_HANDLE when it is not.
bool IsListedObject(HANDLE handle, ObjectKind kind);
// As IsListedObject, and takes it off the list at once, so that of two threads closing one
// handle only one goes on to destroy it.
bool TakeListedObject(HANDLE handle, ObjectKind kind);

inline constexpr unsigned kFileObjectMagic = 0x46494C45;  // "FILE"

struct FileObject {
    FileObject() { ListObject(this, ObjectKind::kFile); }
    ~FileObject() { UnlistObject(this); }
    FileObject(const FileObject&) = delete;
    FileObject& operator=(const FileObject&) = delete;

    // kFileObjectMagic until whoever destroys the object clears it.
    unsigned magic = kFileObjectMagic;
    int fd = -1;
    // What the handle was opened for. The descriptor may allow more (a read-only handle that
    // truncated the file holds a read-write one); a descriptor that allows less answers EBADF.
    bool mayRead = true;
    bool mayWrite = true;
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
