#include <platform/kernel/find.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <platform/kernel/error.h>
#include <platform/kernel/file.h>
#include <platform/kernel/internal/find_pattern.h>
#include <platform/kernel/internal/kernel_object.h>
#include <platform/kernel/internal/name_case.h>
#include <platform/kernel/internal/wide_path.h>
#include <platform/kernel/path.h>

namespace {

using platform::detail::ObjectKind;

struct FindObject {
    FindObject() { platform::detail::ListObject(this, ObjectKind::kFind); }
    ~FindObject() { platform::detail::UnlistObject(this); }
    FindObject(const FindObject&) = delete;
    FindObject& operator=(const FindObject&) = delete;

    std::vector<WIN32_FIND_DATAW> matches;
    std::size_t next = 0;
};

FindObject* FindFromHandle(HANDLE handle) {
    return platform::detail::IsListedObject(handle, ObjectKind::kFind)
               ? static_cast<FindObject*>(handle)
               : nullptr;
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
    // A symbolic link that leads nowhere is listed as itself, as the original lists a link.
    struct stat st;
    if (::stat(fullPath.c_str(), &st) != 0 && ::lstat(fullPath.c_str(), &st) != 0) return false;
    std::memset(&data, 0, sizeof data);
    // A file is marked for archiving, as the original marks every file written; so a plain file
    // reports ARCHIVE, never NORMAL (which stands for no attribute at all).
    data.dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if (!(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
        data.dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
    data.ftCreationTime = ToFileTime(st.st_ctim);
    data.ftLastAccessTime = ToFileTime(st.st_atim);
    data.ftLastWriteTime = ToFileTime(st.st_mtim);
    auto size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
    data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data.nFileSizeLow = static_cast<DWORD>(size);
    wide.copy(data.cFileName, wide.size());
    return true;
}

// The absolute form of `name`, "." and ".." folded as GetFullPathNameW folds them.
std::wstring FoldedFullPath(LPCWSTR name) {
    std::wstring full(GetFullPathNameW(name, 0, nullptr, nullptr), L'\0');
    if (full.empty()) return full;
    full.resize(GetFullPathNameW(name, static_cast<DWORD>(full.size()), full.data(), nullptr));
    return full;
}

HANDLE Fail(DWORD error) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

}  // namespace

HANDLE FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW findData) {
    if (fileName == nullptr || findData == nullptr || *fileName == L'\0')
        return Fail(fileName && *fileName == L'\0' ? ERROR_PATH_NOT_FOUND
                                                   : ERROR_INVALID_PARAMETER);
    std::wstring folder, leaf(fileName);
    // A pattern that ends in a separator names no entry.
    if (leaf.back() == L'/') return Fail(ERROR_FILE_NOT_FOUND);
    if (std::size_t slash = leaf.rfind(L'/'); slash != std::wstring::npos) {
        folder = slash == 0 ? L"/" : leaf.substr(0, slash);
        leaf.erase(0, slash + 1);
    }
    if (leaf == L"." || leaf == L"..") {
        // A folder named by "." or "..": what is found is the folder, by its own name.
        std::wstring full = FoldedFullPath(fileName);
        while (full.size() > 1 && full.back() == L'/') full.pop_back();
        if (full.size() <= 1) return Fail(ERROR_FILE_NOT_FOUND);  // the root has no name
        const std::size_t slash = full.rfind(L'/');
        folder = slash == 0 ? L"/" : full.substr(0, slash);
        leaf = full.substr(slash + 1);
    }
    if (leaf.size() >= MAX_PATH) return Fail(ERROR_FILENAME_EXCED_RANGE);

    const platform::detail::ResolvedName dir =
        platform::detail::ResolveNameCase(folder.empty() ? "." : platform::PathToBytes(folder));
    if (!dir.exists) return Fail(ERROR_PATH_NOT_FOUND);
    const std::string prefix = folder.empty()           ? ""
                               : dir.path.back() == '/' ? dir.path
                                                        : dir.path + "/";
    auto find = std::make_unique<FindObject>();
    WIN32_FIND_DATAW data;
    if (!platform::detail::HasWildcards(leaf)) {
        const platform::detail::ResolvedName entry =
            platform::detail::ResolveNameCase(prefix + platform::PathToBytes(leaf));
        if (entry.exists &&
            Describe(entry.path, entry.path.substr(entry.path.rfind('/') + 1), data))
            find->matches.push_back(data);
    } else if (DIR* d = ::opendir(dir.path.c_str())) {
        const platform::detail::FindPattern pattern(leaf);
        std::size_t dotEntries = 0;  // "." and ".." go first, in that order, as the original lists
        while (const dirent* entry = ::readdir(d)) {
            const std::string_view name = entry->d_name;
            const bool dots = name == "." || name == "..";
            // The root lists no "." or "..", as a drive's root does not.
            if (dots && dir.path == "/") continue;
            if (!pattern.Matches(platform::PathFromBytes(name))) continue;
            if (!Describe(prefix + entry->d_name, entry->d_name, data)) continue;
            if (!dots) {
                find->matches.push_back(data);
                continue;
            }
            const std::size_t at = name == "." ? 0 : dotEntries;
            find->matches.insert(find->matches.begin() + static_cast<std::ptrdiff_t>(at), data);
            ++dotEntries;
        }
        ::closedir(d);
    } else {
        return Fail(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND
                                                        : platform::ErrorFromErrno(errno));
    }
    if (find->matches.empty()) return Fail(ERROR_FILE_NOT_FOUND);
    *findData = find->matches[0];
    find->next = 1;
    SetLastError(ERROR_SUCCESS);
    return find.release();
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
    if (!platform::detail::TakeListedObject(handle, ObjectKind::kFind)) return FALSE;
    delete static_cast<FindObject*>(handle);
    return TRUE;
}
