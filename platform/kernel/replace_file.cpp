#include <platform/kernel/replace_file.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <string>

#include <platform/kernel/error.h>
#include <platform/kernel/file.h>
#include <platform/kernel/internal/kernel_object.h>
#include <platform/kernel/internal/wide_path.h>

namespace platform {
namespace {

std::string DirectoryOf(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows symbolic links at `path` to the name that the data lives under, so that the rename
// replaces the link's target and keeps the link. A dangling link resolves to the file it names.
bool ResolveLinks(std::string& path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        char target[PATH_MAX];
        ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
        if (n < 0) return false;
        std::string next(target, static_cast<std::size_t>(n));
        path = next.front() == '/' ? next : DirectoryOf(path) + "/" + next;
    }
    errno = ELOOP;
    return false;
}

std::string TempNameFor(const std::string& finalPath, unsigned attempt) {
    static std::atomic<unsigned> counter{0};
    std::string::size_type slash = finalPath.rfind('/');
    std::string dir = slash == std::string::npos ? "" : finalPath.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? finalPath : finalPath.substr(slash + 1);
    return dir + "." + base + ".tmp" + std::to_string(::getpid()) + "-" +
           std::to_string(counter.fetch_add(1) + attempt);
}

bool SyncDirectory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0 || errno == EINVAL;  // some file systems cannot sync a directory
    ::close(fd);
    return ok;
}

}  // namespace

HANDLE CreateReplacementFileW(LPCWSTR path) {
    if (path == nullptr || *path == L'\0') {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::string finalPath = PathToBytes(path);
    if (!ResolveLinks(finalPath)) {
        SetLastErrorFromErrno(errno);
        return INVALID_HANDLE_VALUE;
    }
    struct stat old;
    bool existed = ::stat(finalPath.c_str(), &old) == 0;
    if (existed && S_ISDIR(old.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // The rename would replace a file that the caller may not write; the original refuses that.
    if (existed && ::access(finalPath.c_str(), W_OK) != 0) {
        SetLastErrorFromErrno(errno);
        return INVALID_HANDLE_VALUE;
    }
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        std::string tempPath = TempNameFor(finalPath, attempt);
        int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            detail::SetOpenError(errno, tempPath);
            return INVALID_HANDLE_VALUE;
        }
        if (existed) {
            // Keep the old file's owner where we may (giving a file away needs privilege: when
            // it fails, the file stays ours) and its mode.
            [[maybe_unused]] int ownerKept = ::fchown(fd, old.st_uid, old.st_gid);
            ::fchmod(fd, old.st_mode & 07777);
        }
        auto* file = new detail::FileObject;
        file->fd = fd;
        file->replacement = true;
        file->tempPath = tempPath;
        file->finalPath = finalPath;
        SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
        return file;
    }
    SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
}

BOOL CommitReplacementFile(HANDLE handle) {
    detail::FileObject* file = detail::FileFromHandle(handle);
    if (file == nullptr) return FALSE;
    if (!file->replacement) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int err = 0;
    if (::fsync(file->fd) != 0) err = errno;
    if (::close(file->fd) != 0 && err == 0 && errno != EINTR) err = errno;
    file->fd = -1;
    if (err == 0 && ::rename(file->tempPath.c_str(), file->finalPath.c_str()) != 0) err = errno;
    if (err != 0)
        ::unlink(file->tempPath.c_str());
    else
        SyncDirectory(DirectoryOf(file->finalPath));
    file->magic = 0;
    delete file;
    if (err != 0) {
        SetLastErrorFromErrno(err);
        return FALSE;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

}  // namespace platform
