#include <platform/kernel/replace_file.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include <platform/kernel/error.h>
#include <platform/kernel/file.h>
#include <platform/kernel/internal/kernel_object.h>
#include <platform/kernel/internal/name_case.h>
#include <platform/kernel/internal/replace_file.h>
#include <platform/kernel/internal/wide_path.h>

namespace platform {
namespace {

std::atomic<bool> g_namedOnly{false};

std::string DirectoryOf(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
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

// Eight hex digits naming this host, so that a directory shared between machines (a network
// home) never has one machine take another's live temporary file for a dead process's.
const std::string& HostTag() {
    static const std::string tag = [] {
        char name[256] = {};
        ::gethostname(name, sizeof name - 1);
        std::uint32_t hash = 2166136261u;
        for (const char* c = name; *c; ++c)
            hash = (hash ^ static_cast<unsigned char>(*c)) * 16777619u;
        char text[9];
        std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(hash));
        return std::string(text);
    }();
    return tag;
}

// Temporary names beside `finalPath`: ".<name>.tmp-<host>-<pid>-<count>".
std::string TempPrefixFor(const std::string& finalPath) {
    std::string::size_type slash = finalPath.rfind('/');
    std::string dir = slash == std::string::npos ? "" : finalPath.substr(0, slash + 1);
    return dir + "." + BaseOf(finalPath) + ".tmp-" + HostTag() + "-";
}

std::string TempNameFor(const std::string& finalPath, unsigned attempt) {
    static std::atomic<unsigned> counter{0};
    return TempPrefixFor(finalPath) + std::to_string(::getpid()) + "-" +
           std::to_string(counter.fetch_add(1) + attempt);
}

// The pid of a name "<pid>-<count>", or 0 when the rest of a name is not of that form.
pid_t OwnerOf(std::string_view rest) {
    std::size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size()) return 0;
    pid_t pid = 0;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (i == dash) continue;
        if (rest[i] < '0' || rest[i] > '9') return 0;
        if (i < dash) {
            if (pid > (INT_MAX - 9) / 10) return 0;
            pid = pid * 10 + (rest[i] - '0');
        }
    }
    return pid;
}

bool ProcessLives(pid_t pid) {
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

// Removes the named temporary files that processes of this host which no longer run left
// beside `finalPath` (killed between creating and renaming them), when they are this user's.
void SweepStaleTemporaries(const std::string& finalPath) {
    DIR* dir = ::opendir(DirectoryOf(finalPath).c_str());
    if (dir == nullptr) return;
    const std::string prefix = BaseOf(TempPrefixFor(finalPath));
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (!name.starts_with(prefix)) continue;
        pid_t owner = OwnerOf(name.substr(prefix.size()));
        if (owner <= 0 || owner == self || ProcessLives(owner)) continue;
        struct stat st;
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// An unnamed file can be given a name only through /proc (linkat by descriptor alone needs a
// privilege), so without /proc files are named from the start.
bool CanLinkUnnamedFiles() {
    static const bool can = ::access("/proc/self/fd", X_OK) == 0;
    return can && !g_namedOnly.load();
}

// Links the unnamed file `fd` under a fresh temporary name beside `finalPath`; errno or 0.
int LinkUnnamed(int fd, const std::string& finalPath, std::string& linked) {
    const std::string source = "/proc/self/fd/" + std::to_string(fd);
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        std::string name = TempNameFor(finalPath, attempt);
        if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            linked = name;
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

bool SyncDirectory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0 || errno == EINVAL;  // some file systems cannot sync a directory
    ::close(fd);
    return ok;
}

// A descriptor for the new content: unnamed where the file system has such files, else a fresh
// named file (its name in `tempPath`); -1 with errno otherwise.
int OpenTemporary(const std::string& finalPath, std::string& tempPath) {
    if (CanLinkUnnamedFiles()) {
        int fd = ::open(DirectoryOf(finalPath).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;  // any failure: the named file below fails alike or works
    }
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        std::string name = TempNameFor(finalPath, attempt);
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            tempPath = name;
            return fd;
        }
        if (errno != EEXIST) {
            int err = errno;
            tempPath = name;  // for the error: a missing directory is told from a missing file
            errno = err;
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

// Writes the bytes of `source` over the file at `path`, in place: the room first, so that a full
// disk fails before any byte of the file changes, then the bytes, the new length and a flush.
// errno or 0.
int WriteInPlace(int source, const std::string& path) {
    int target = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (target < 0) return errno;
    int err = 0;
    struct stat from, old;
    if (::fstat(source, &from) != 0 || ::fstat(target, &old) != 0) err = errno;
    const off_t size = err == 0 ? from.st_size : 0;
    if (err == 0 && size > old.st_size &&
        ::fallocate(target, 0, old.st_size, size - old.st_size) != 0 && errno != EOPNOTSUPP) {
        err = errno;
        // Whatever part of the room the failed call did reserve goes again.
        [[maybe_unused]] int cut = ::ftruncate(target, old.st_size);
    }
    char buffer[64 * 1024];
    for (off_t done = 0; err == 0 && done < size;) {
        ssize_t got =
            ::pread(source, buffer,
                    static_cast<std::size_t>(std::min<off_t>(sizeof buffer, size - done)), done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            err = got < 0 ? errno : EIO;
            break;
        }
        for (ssize_t put = 0; err == 0 && put < got;) {
            ssize_t n =
                ::pwrite(target, buffer + put, static_cast<std::size_t>(got - put), done + put);
            if (n > 0)
                put += n;
            else if (n == 0 || errno != EINTR)
                err = n == 0 ? EIO : errno;
        }
        done += got;
    }
    if (err == 0 && ::ftruncate(target, size) != 0) err = errno;
    if (err == 0 && ::fsync(target) != 0) err = errno;
    if (::close(target) != 0 && err == 0 && errno != EINTR) err = errno;
    return err;
}

// The rename of a temporary file over the target; errno or 0.
int CommitByRename(detail::FileObject& file) {
    int err = 0;
    if (::fsync(file.fd) != 0) err = errno;
    std::string named = file.tempPath;
    // The name exists only from here to the rename; a process killed in between leaves it to
    // the sweep of the next save.
    if (err == 0 && named.empty()) err = LinkUnnamed(file.fd, file.finalPath, named);
    if (::close(file.fd) != 0 && err == 0 && errno != EINTR) err = errno;
    file.fd = -1;
    if (err == 0 && ::rename(named.c_str(), file.finalPath.c_str()) != 0) err = errno;
    if (err != 0) {
        if (!named.empty()) ::unlink(named.c_str());
    } else {
        SyncDirectory(DirectoryOf(file.finalPath));
    }
    return err;
}

}  // namespace

namespace detail {
void UseNamedReplacementFiles(bool named) {
    g_namedOnly.store(named);
}
}  // namespace detail

HANDLE CreateReplacementFileW(LPCWSTR path) {
    if (path == nullptr || *path == L'\0') {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // A save of "client.ini" replaces an existing Client.ini, as opening it would read it.
    std::string finalPath = detail::ResolveNameCase(PathToBytes(path)).path;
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
    // A rename would part a file with several names from its other names: it is written in place.
    bool inPlace = existed && S_ISREG(old.st_mode) && old.st_nlink > 1;
    std::string tempPath;
    int fd = -1;
    if (!inPlace) {
        SweepStaleTemporaries(finalPath);
        fd = OpenTemporary(finalPath, tempPath);
        // No temporary file beside a file the caller may write (a folder it may not write):
        // that file is written in place too, as the original would write it.
        inPlace = fd < 0 && existed && S_ISREG(old.st_mode);
    }
    if (inPlace) {
        tempPath.clear();
        fd = ::memfd_create("replacement", MFD_CLOEXEC);
    }
    if (fd < 0) {
        if (errno == EEXIST)
            SetLastError(ERROR_FILE_EXISTS);
        else
            detail::SetOpenError(errno, inPlace ? finalPath : tempPath);
        return INVALID_HANDLE_VALUE;
    }
    if (existed && !inPlace) {
        // Keep the old file's owner where we may (giving a file away needs privilege: when it
        // fails, the file stays ours) and its mode.
        [[maybe_unused]] int ownerKept = ::fchown(fd, old.st_uid, old.st_gid);
        ::fchmod(fd, old.st_mode & 07777);
    }
    auto* file = new detail::FileObject;
    file->fd = fd;
    file->replacement = true;
    file->inPlace = inPlace;
    file->tempPath = tempPath;  // empty for an unnamed file: nothing to remove on a discard
    file->finalPath = finalPath;
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return file;
}

BOOL CommitReplacementFile(HANDLE handle) {
    detail::FileObject* file = detail::FileFromHandle(handle);
    if (file == nullptr) return FALSE;
    if (!file->replacement) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int err = 0;
    if (file->inPlace) {
        err = WriteInPlace(file->fd, file->finalPath);
        ::close(file->fd);
        file->fd = -1;
    } else {
        err = CommitByRename(*file);
    }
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
