#include <platform/kernel/path.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cwchar>
#include <string>
#include <vector>

#include <platform/kernel/error.h>
#include <platform/kernel/internal/kernel_object.h>
#include <platform/kernel/internal/name_case.h>
#include <platform/kernel/internal/wide_path.h>

namespace {

bool CurrentDirectory(std::wstring& out) {
    std::vector<char> buffer(4096);
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
            out = platform::PathFromBytes(buffer.data());
            return true;
        }
        if (errno != ERANGE || buffer.size() > (1u << 20)) return false;
        buffer.resize(buffer.size() * 2);
    }
}

std::wstring Fold(const std::wstring& absolute) {
    std::vector<std::wstring_view> parts;
    std::wstring_view rest(absolute);
    while (!rest.empty()) {
        std::size_t slash = rest.find(L'/');
        std::wstring_view part = rest.substr(0, slash);
        rest = slash == std::wstring_view::npos ? std::wstring_view() : rest.substr(slash + 1);
        if (part.empty() || part == L".") continue;
        if (part == L"..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::wstring out;
    for (std::wstring_view part : parts) out.append(L"/").append(part);
    if (out.empty() || absolute.back() == L'/')
        out.push_back(L'/');
    else
        platform::detail::TrimTrailingDotsAndSpaces(out);
    return out;
}

}  // namespace

DWORD GetFullPathNameW(LPCWSTR fileName, DWORD bufferLength, LPWSTR buffer, LPWSTR* filePart) {
    if (filePart) *filePart = nullptr;
    if (fileName == nullptr || *fileName == L'\0') {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    std::wstring absolute;
    if (fileName[0] != L'/') {
        if (!CurrentDirectory(absolute)) {
            platform::SetLastErrorFromErrno(errno);
            return 0;
        }
        absolute.push_back(L'/');
    }
    absolute.append(fileName);
    std::wstring full = Fold(absolute);
    if (full.size() + 1 > bufferLength || buffer == nullptr)
        return static_cast<DWORD>(full.size() + 1);
    std::wmemcpy(buffer, full.c_str(), full.size() + 1);
    if (filePart && full.back() != L'/') *filePart = buffer + full.rfind(L'/') + 1;
    return static_cast<DWORD>(full.size());
}

DWORD GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer) {
    std::wstring current;
    if (!CurrentDirectory(current)) {
        platform::SetLastErrorFromErrno(errno);
        return 0;
    }
    if (current.size() + 1 > bufferLength || buffer == nullptr)
        return static_cast<DWORD>(current.size() + 1);
    std::wmemcpy(buffer, current.c_str(), current.size() + 1);
    return static_cast<DWORD>(current.size());
}

BOOL SetCurrentDirectoryW(LPCWSTR pathName) {
    if (pathName == nullptr || *pathName == L'\0') {
        SetLastError(pathName == nullptr ? ERROR_INVALID_PARAMETER : ERROR_INVALID_NAME);
        return FALSE;
    }
    const std::string path =
        platform::detail::ResolveNameCase(platform::PathToBytes(pathName)).path;
    if (::chdir(path.c_str()) != 0) {
        const int err = errno;
        struct stat st;
        if (err == ENOTDIR && ::stat(path.c_str(), &st) == 0)
            SetLastError(ERROR_DIRECTORY);  // a file, not a folder
        else
            platform::detail::SetOpenError(err, path);
        return FALSE;
    }
    return TRUE;
}
