#include <corvane/ini/ini_paths.h>

#include <corvane/ini/internal/ini_path_fold.h>

#include <cwchar>
#include <vector>

#include <platform/base/utf16.h>
#include <platform/kernel/error.h>
#include <platform/kernel/find.h>
#include <platform/kernel/path.h>

namespace corvane::ini {
namespace {

bool FitsPathBuffer(std::wstring_view path) {
    return platform::Utf16Units(path) < MAX_PATH;
}

// The absolute form through the system call, or empty when it fails or does not fit MAX_PATH.
std::wstring Absolute(const wchar_t* path) {
    if (path == nullptr || !FitsPathBuffer(path)) return {};
    wchar_t buffer[MAX_PATH] = {};
    DWORD length = GetFullPathNameW(path, MAX_PATH, buffer, nullptr);
    if (length == 0 || length >= MAX_PATH) return {};
    std::wstring full(buffer, length);
    return FitsPathBuffer(full) ? full : std::wstring();
}

}  // namespace

int PathExists(const wchar_t* path) {
    if (path == nullptr || *path == L'\0' || !FitsPathBuffer(path)) return 0;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(path, &data);
    if (find == INVALID_HANDLE_VALUE) return 0;
    FindClose(find);
    return 1;
}

std::wstring GetFullPath(const wchar_t* path) {
    return Absolute(path);
}

std::wstring GetDirectoryPart(const wchar_t* pathText) {
    if (pathText == nullptr) return {};
    std::wstring path = pathText;
    if (!FitsPathBuffer(path)) return {};
    std::size_t first = path.find(L'/');
    if (path.empty() || first == std::wstring::npos || first == 0) path = GetFullPath(path.c_str());
    std::size_t last = path.rfind(L'/');
    if (last == std::wstring::npos) return {};
    return last == 0 ? L"/" : path.substr(0, last);  // the root keeps its separator
}

int CreateDirectoryPath(const wchar_t* directory, LPSECURITY_ATTRIBUTES security) {
    if (directory == nullptr || *directory == L'\0') return 0;
    if (PathExists(directory)) return 1;
    std::wstring current = Absolute(directory);
    if (current.empty()) return 0;
    while (current.size() > 1 && current.back() == L'/') current.pop_back();

    // Missing levels, deepest first; the root always exists and is never created.
    std::vector<std::wstring> pending;
    while (current.size() > 1 && !PathExists(current.c_str())) {
        pending.push_back(current);
        current.resize(current.rfind(L'/'));
    }
    if (pending.empty()) return 1;
    BOOL created = FALSE;
    for (auto level = pending.rbegin(); level != pending.rend(); ++level) {
        // A shallower level may fail (made meanwhile by someone else, say); the deepest decides.
        created = CreateDirectoryW(level->c_str(), security);
    }
    return created ? 1 : 0;
}

int CompareFileSizes(const wchar_t* first, const wchar_t* second) {
    auto sizeOf = [](const wchar_t* path) -> long long {
        if (path == nullptr) return -1;
        HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return -1;
        DWORD high = 0;
        DWORD low = GetFileSize(file, &high);
        bool failed = low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR;
        CloseHandle(file);
        return failed ? -1
                      : static_cast<long long>((static_cast<unsigned long long>(high) << 32) | low);
    };
    long long a = sizeOf(first);
    long long b = sizeOf(second);
    if (a < 0 || b < 0) return -1;
    return a == b ? 1 : 0;
}

std::wstring FoldedPath(const wchar_t* path) {
    if (path == nullptr || *path == L'\0') return {};
    DWORD needed = GetFullPathNameW(path, 0, nullptr, nullptr);
    if (needed == 0) return path;
    std::wstring full(needed, L'\0');
    DWORD length = GetFullPathNameW(path, needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return path;
    full.resize(length);
    return full;
}

}  // namespace corvane::ini
