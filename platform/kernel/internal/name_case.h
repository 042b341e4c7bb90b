#pragma once
// Internal: the file-name rules of the original's file system on a file system that tells
// upper from lower case. The rule itself is written down in platform/kernel/file.h. Not
// installed; only the kernel's sources use it.
#include <string>
#include <string_view>

namespace platform::detail {

// A character as names compare without regard to case: folded to upper case, ASCII always and
// the rest of Unicode where the C.UTF-8 locale is there.
wchar_t FoldNameCase(wchar_t c);
// Whether two names (file-system bytes) are one name when folded so.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

// Drops the dots and spaces that end the last component of `path` (file-system bytes or wide
// text), as the original drops them from every name it is given ("Client.ini." and
// "Client.ini " name Client.ini). A path that ends in a separator, and a last component of
// nothing but dots and spaces ("." and ".." among them), are left as they are.
template <typename String>
void TrimTrailingDotsAndSpaces(String& path) {
    const auto trimmable = [](auto c) { return c == '.' || c == ' '; };
    if (path.empty() || !trimmable(path.back())) return;  // the usual name: one look
    const std::size_t start = path.rfind('/') + 1;        // 0 when there is no separator
    std::size_t end = path.size();
    while (end > start && trimmable(path[end - 1])) --end;
    if (end > start) path.resize(end);
}

struct ResolvedName {
    std::string path;     // what to give the file system
    bool exists = false;  // whether `path` names an existing entry
};

// Applies the name rules to `path` (file-system bytes): trims it (TrimTrailingDotsAndSpaces),
// then the case rule: the exact name when it exists; else
// each component that is missing as given is looked up in its folder without regard to case.
// When some component matches nothing, `path` keeps that component and the rest as given
// (creation uses them) and `exists` is false.
ResolvedName ResolveNameCase(std::string path);

}  // namespace platform::detail
