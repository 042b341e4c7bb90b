#include <platform/kernel/find.h>

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <platform/kernel/error.h>
#include <platform/kernel/file.h>
#include <platform/kernel/internal/wide_path.h>

namespace {

constexpr unsigned kFindMagic = 0x46494E44;  // "FIND"

struct FindObject {
    unsigned magic = kFindMagic;
    std::vector<WIN32_FIND_DATAW> matches;
    std::size_t next = 0;
};

FindObject* FindFromHandle(HANDLE handle) {
    auto* find = static_cast<FindObject*>(handle);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || find->magic != kFindMagic) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return find;
}

// Seconds and nanoseconds since 1970 as 100 ns ticks since 1601, the original's file time.
FILETIME ToFileTime(const struct timespec& ts) {
    constexpr std::uint64_t kEpochDelta = 116444736000000000ull;
    std::uint64_t ticks = kEpochDelta + static_cast<std::uint64_t>(ts.tv_sec) * 10000000ull +
                          static_cast<std::uint64_t>(ts.tv_nsec) / 100;
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

bool Describe(const std::string& fullPath, const std::string& name, WIN32_FIND_DATAW& data) {
    std::wstring wide = platform::PathFromBytes(name);
    if (wide.size() >= MAX_PATH) return false;
    struct stat st;
    if (::stat(fullPath.c_str(), &st) != 0) return false;
    std::memset(&data, 0, sizeof data);
    data.dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : 0;
    if (!(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
        data.dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
    if (data.dwFileAttributes == 0) data.dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
    data.ftCreationTime = ToFileTime(st.st_ctim);
    data.ftLastAccessTime = ToFileTime(st.st_atim);
    data.ftLastWriteTime = ToFileTime(st.st_mtim);
    auto size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
    data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data.nFileSizeLow = static_cast<DWORD>(size);
    wide.copy(data.cFileName, wide.size());
    return true;
}

}  // namespace

HANDLE FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW findData) {
    if (fileName == nullptr || findData == nullptr || *fileName == L'\0') {
        SetLastError(fileName && *fileName == L'\0' ? ERROR_PATH_NOT_FOUND
                                                    : ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string pattern = platform::PathToBytes(fileName);
    std::string::size_type slash = pattern.rfind('/');
    std::string dir = slash == std::string::npos ? "."
                      : slash == 0               ? "/"
                                                 : pattern.substr(0, slash);
    std::string leaf = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    auto find = new FindObject;
    if (leaf.find_first_of("*?") == std::string::npos) {
        WIN32_FIND_DATAW data;
        std::string name = leaf.empty() ? pattern : leaf;
        if (Describe(pattern, name, data)) find->matches.push_back(data);
    } else if (DIR* d = ::opendir(dir.c_str())) {
        std::string prefix = slash == std::string::npos ? "" : pattern.substr(0, slash + 1);
        while (dirent* entry = ::readdir(d)) {
            if (::fnmatch(leaf.c_str(), entry->d_name, FNM_PERIOD) != 0) continue;
            WIN32_FIND_DATAW data;
            if (Describe(prefix + entry->d_name, entry->d_name, data))
                find->matches.push_back(data);
        }
        ::closedir(d);
    } else {
        int err = errno;
        delete find;
        SetLastError(err == ENOENT || err == ENOTDIR ? ERROR_PATH_NOT_FOUND
                                                     : platform::ErrorFromErrno(err));
        return INVALID_HANDLE_VALUE;
    }
    if (find->matches.empty()) {
        delete find;
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    *findData = find->matches[0];
    find->next = 1;
    SetLastError(ERROR_SUCCESS);
    return find;
}

BOOL FindNextFileW(HANDLE handle, LPWIN32_FIND_DATAW findData) {
    FindObject* find = FindFromHandle(handle);
    if (find == nullptr) return FALSE;
    if (find->next >= find->matches.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *findData = find->matches[find->next++];
    return TRUE;
}

BOOL FindClose(HANDLE handle) {
    FindObject* find = FindFromHandle(handle);
    if (find == nullptr) return FALSE;
    find->magic = 0;
    delete find;
    return TRUE;
}
