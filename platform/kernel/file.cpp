#include <platform/kernel/file.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include <platform/kernel/error.h>
#include <platform/kernel/internal/kernel_object.h>
#include <platform/kernel/internal/name_case.h>
#include <platform/kernel/internal/wide_path.h>
#include <platform/kernel/replace_file.h>

namespace platform::detail {

FileObject* FileFromHandle(HANDLE handle) {
    if (!IsListedObject(handle, ObjectKind::kFile)) return nullptr;
    auto* file = static_cast<FileObject*>(handle);
    if (file->magic != kFileObjectMagic) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return file;
}

void SetOpenError(int err, const std::string& path) {
    if (err == ENOENT) {
        // The original tells "no such file" from "no such directory on the way".
        std::string::size_type slash = path.rfind('/');
        std::string parent = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : path.substr(0, slash);
        struct stat st;
        if (::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return;
        }
    }
    SetLastErrorFromErrno(err);
}

}  // namespace platform::detail

using platform::SetLastErrorFromErrno;
using platform::detail::FileFromHandle;
using platform::detail::FileObject;

namespace {

// A read on a handle opened without GENERIC_READ, or a write without GENERIC_WRITE.
BOOL Deny() {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

// A failed read or write. The handle is known to be a live file, so a descriptor that refuses
// the transfer (EBADF: a replacement file is write-only) refuses the handle's access.
BOOL FailTransfer(int err) {
    if (err == EBADF) return Deny();
    SetLastErrorFromErrno(err);
    return FALSE;
}

// Whether `path`, found by the name rules, is the file open as `fd`: a copy onto itself.
bool IsSameFile(int fd, LPCWSTR path) {
    struct stat open, named;
    const std::string resolved =
        platform::detail::ResolveNameCase(platform::PathToBytes(path)).path;
    return ::fstat(fd, &open) == 0 && ::stat(resolved.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

}  // namespace

HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD /*shareMode*/,
                   LPSECURITY_ATTRIBUTES /*securityAttributes*/, DWORD creationDisposition,
                   DWORD /*flagsAndAttributes*/, HANDLE /*templateFile*/) {
    if (fileName == nullptr || *fileName == L'\0') {
        SetLastError(fileName == nullptr ? ERROR_INVALID_PARAMETER : ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const bool read = desiredAccess & GENERIC_READ, write = desiredAccess & GENERIC_WRITE;
    int flags = O_CLOEXEC;
    switch (creationDisposition) {
        case CREATE_NEW:
            flags |= O_CREAT | O_EXCL;
            break;
        case CREATE_ALWAYS:
            flags |= O_CREAT | O_TRUNC;
            break;
        case OPEN_EXISTING:
            break;
        case OPEN_ALWAYS:
            flags |= O_CREAT;
            break;
        case TRUNCATE_EXISTING:
            flags |= O_TRUNC;
            break;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
    }
    if (creationDisposition == TRUNCATE_EXISTING && !write) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // Truncating needs a descriptor that may write, also for a handle that may not: CREATE_ALWAYS
    // empties an existing file whatever the access asked for. The handle keeps to its access.
    const bool writeDescriptor = write || (flags & O_TRUNC);
    flags |= read && writeDescriptor ? O_RDWR : writeDescriptor ? O_WRONLY : O_RDONLY;
    std::string path = platform::PathToBytes(fileName);
    platform::detail::TrimTrailingDotsAndSpaces(path);
    struct stat before;
    bool existed = ::stat(path.c_str(), &before) == 0;
    if (!existed && errno == ENOENT) {
        path = platform::detail::ResolveNameCase(std::move(path)).path;
        existed = ::stat(path.c_str(), &before) == 0;
    }
    if (existed && S_ISDIR(before.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) {
        int err = errno;
        if (err == EEXIST)
            SetLastError(ERROR_FILE_EXISTS);
        else
            platform::detail::SetOpenError(err, path);
        return INVALID_HANDLE_VALUE;
    }
    auto* file = new FileObject;
    file->fd = fd;
    file->mayRead = read;
    file->mayWrite = write;
    bool reportsExisting =
        creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS;
    SetLastError(reportsExisting && existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return file;
}

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD toRead, LPDWORD read, LPVOID overlapped) {
    if (read) *read = 0;
    FileObject* file = FileFromHandle(handle);
    if (file == nullptr) return FALSE;
    if (overlapped != nullptr || (buffer == nullptr && toRead > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!file->mayRead) return Deny();
    ssize_t n;
    do {
        n = ::read(file->fd, buffer, toRead);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return FailTransfer(errno);
    if (read) *read = static_cast<DWORD>(n);
    return TRUE;
}

BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPVOID overlapped) {
    if (written) *written = 0;
    FileObject* file = FileFromHandle(handle);
    if (file == nullptr) return FALSE;
    if (overlapped != nullptr || (buffer == nullptr && toWrite > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!file->mayWrite) return Deny();
    const char* p = static_cast<const char*>(buffer);
    DWORD done = 0;
    while (done < toWrite) {
        ssize_t n = ::write(file->fd, p + done, toWrite - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (written) *written = done;
            return FailTransfer(n < 0 ? errno : ENOSPC);
        }
        done += static_cast<DWORD>(n);
    }
    if (written) *written = done;
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE handle) {
    FileObject* file = FileFromHandle(handle);
    if (file == nullptr) return FALSE;
    if (!file->mayWrite) return Deny();
    if (::fsync(file->fd) != 0) {
        SetLastErrorFromErrno(errno);
        return FALSE;
    }
    return TRUE;
}

BOOL CloseHandle(HANDLE handle) {
    // The original's handle of the current process, which closing leaves open.
    if (handle == INVALID_HANDLE_VALUE) return TRUE;
    if (!platform::detail::TakeListedObject(handle, platform::detail::ObjectKind::kFile))
        return FALSE;
    auto* file = static_cast<FileObject*>(handle);
    int rc = ::close(file->fd);
    int err = errno;
    if (file->replacement) ::unlink(file->tempPath.c_str());
    file->magic = 0;
    delete file;
    if (rc != 0 && err != EINTR) {
        SetLastErrorFromErrno(err);
        return FALSE;
    }
    return TRUE;
}

DWORD GetFileSize(HANDLE handle, LPDWORD sizeHigh) {
    FileObject* file = FileFromHandle(handle);
    if (file == nullptr) return INVALID_FILE_SIZE;
    struct stat st;
    if (::fstat(file->fd, &st) != 0) {
        SetLastErrorFromErrno(errno);
        return INVALID_FILE_SIZE;
    }
    auto size = static_cast<std::uint64_t>(st.st_size);
    if (sizeHigh) *sizeHigh = static_cast<DWORD>(size >> 32);
    SetLastError(NO_ERROR);
    return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

BOOL CopyFileW(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists) {
    HANDLE source = CreateFileW(existingFileName, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (source == INVALID_HANDLE_VALUE) return FALSE;
    // The original holds the source open for reading while it opens the target for writing,
    // which the source's sharing refuses; the file stays whole.
    if (!failIfExists && IsSameFile(FileFromHandle(source)->fd, newFileName)) {
        CloseHandle(source);
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    HANDLE target = failIfExists ? CreateFileW(newFileName, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                               FILE_ATTRIBUTE_NORMAL, nullptr)
                                 : platform::CreateReplacementFileW(newFileName);
    if (target == INVALID_HANDLE_VALUE) {
        DWORD err = GetLastError();
        CloseHandle(source);
        SetLastError(err);
        return FALSE;
    }
    static constexpr DWORD kChunk = 64 * 1024;
    std::string buffer(kChunk, '\0');
    bool ok = true;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(source, buffer.data(), kChunk, &got, nullptr)) ok = false;
        if (!ok || got == 0) break;
        if (!WriteFile(target, buffer.data(), got, nullptr, nullptr)) ok = false;
        if (!ok) break;
    }
    DWORD err = GetLastError();
    CloseHandle(source);
    if (failIfExists) {
        if (!ok)
            ::unlink(
                platform::detail::ResolveNameCase(platform::PathToBytes(newFileName)).path.c_str());
        CloseHandle(target);
    } else if (ok) {
        ok = platform::CommitReplacementFile(target);
        err = GetLastError();
    } else {
        CloseHandle(target);
    }
    SetLastError(ok ? ERROR_SUCCESS : err);
    return ok ? TRUE : FALSE;
}

BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES /*securityAttributes*/) {
    if (pathName == nullptr || *pathName == L'\0') {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    const std::string path =
        platform::detail::ResolveNameCase(platform::PathToBytes(pathName)).path;
    if (::mkdir(path.c_str(), 0777) != 0) {
        int err = errno;
        if (err == ENOENT || err == ENOTDIR)
            SetLastError(ERROR_PATH_NOT_FOUND);
        else
            SetLastErrorFromErrno(err);
        return FALSE;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
