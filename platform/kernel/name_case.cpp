#include <platform/kernel/internal/name_case.h>

#include <dirent.h>
#include <locale.h>
#include <sys/stat.h>

#include <cerrno>
#include <cwctype>
#include <optional>
#include <vector>

#include <platform/kernel/internal/wide_path.h>

namespace platform::detail {
namespace {

// Case mapping beyond ASCII comes from the C.UTF-8 locale, independent of the process locale.
locale_t UnicodeCase() {
    static const locale_t locale =
        ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsAscii(std::string_view s) {
    for (char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// The entry of `folder` that is `name` without regard to case. When several are (names that
// differ only in case), the first in byte order, so that every call picks the same one.
std::optional<std::string> FindIgnoringCase(const std::string& folder, std::string_view name) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return std::nullopt;
    std::optional<std::string> best;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view candidate = entry->d_name;
        if (candidate == "." || candidate == "..") continue;
        if (SameNameIgnoringCase(candidate, name) && (!best || candidate < *best))
            best = std::string(candidate);
    }
    ::closedir(dir);
    return best;
}

}  // namespace

wchar_t FoldNameCase(wchar_t c) {
    if (c >= 0 && c < 0x80) return static_cast<wchar_t>(AsciiUpper(static_cast<char>(c)));
    const locale_t locale = UnicodeCase();
    return locale ? static_cast<wchar_t>(::towupper_l(static_cast<wint_t>(c), locale)) : c;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (IsAscii(a) && IsAscii(b)) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
        }
        return true;
    }
    const std::wstring wa = PathFromBytes(a);
    const std::wstring wb = PathFromBytes(b);
    if (wa.size() != wb.size()) return false;
    for (std::size_t i = 0; i < wa.size(); ++i) {
        if (FoldNameCase(wa[i]) != FoldNameCase(wb[i])) return false;
    }
    return true;
}

ResolvedName ResolveNameCase(std::string path) {
    struct stat st;
    TrimTrailingDotsAndSpaces(path);
    if (path.empty()) return {std::move(path), false};
    if (::lstat(path.c_str(), &st) == 0) return {std::move(path), true};
    if (errno != ENOENT) return {std::move(path), false};

    std::vector<std::string_view> parts;
    const std::string_view whole(path);
    for (std::size_t at = 0; at < whole.size();) {
        const std::size_t slash = std::min(whole.find('/', at), whole.size());
        if (slash > at) parts.push_back(whole.substr(at, slash - at));
        at = slash + 1;
    }
    const auto joined = [&](std::size_t count) {
        std::string out = path[0] == '/' ? "/" : "";
        for (std::size_t i = 0; i < count; ++i) out.append(parts[i]).append("/");
        return out;
    };
    // The deepest folder that exists as given, found from the end: usually only the last
    // component is missing, and its folder is then the one folder read.
    std::size_t kept = parts.size() - 1;
    while (kept > 0 && ::lstat(joined(kept).c_str(), &st) != 0) {
        if (errno != ENOENT) return {std::move(path), false};
        --kept;
    }
    std::string out = joined(kept);
    for (std::size_t i = kept; i < parts.size(); ++i) {
        const std::string folder = out;
        out.append(parts[i]);
        // Component `kept` is known to be missing as given; those after it may be there.
        bool found = i > kept && ::lstat(out.c_str(), &st) == 0;
        if (!found && (i == kept || errno == ENOENT)) {
            if (std::optional<std::string> match = FindIgnoringCase(folder, parts[i])) {
                out = folder + *match;
                found = true;
            }
        }
        if (!found) {
            // Nothing to follow below a missing component: the rest stays as given.
            for (std::size_t j = i + 1; j < parts.size(); ++j) out.append("/").append(parts[j]);
            if (path.back() == '/') out.push_back('/');
            return {std::move(out), false};
        }
        if (i + 1 < parts.size() || path.back() == '/') out.push_back('/');
    }
    return {std::move(out), true};
}

}  // namespace platform::detail
