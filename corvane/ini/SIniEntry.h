#pragma once
// One line of an INI document. A line is a section header when `section` is non-empty, a key
// line when `key` is non-empty, a comment line when only `comment` is non-empty, and a blank
// line when all four are empty; a line with both a section and a key counts as a header
// wherever headers are looked for.
//
// The strings take an allocator, so that a document keeps its lines' text in its own arena
// (see CIniDocument); an entry made elsewhere uses the ordinary heap.
#include <memory_resource>
#include <string>
#include <string_view>

struct SIniEntry {
    using allocator_type = std::pmr::polymorphic_allocator<wchar_t>;

    SIniEntry() = default;
    explicit SIniEntry(const allocator_type& alloc)
        : section(alloc), key(alloc), value(alloc), comment(alloc) {}
    SIniEntry(int usedMark, std::wstring_view sectionText, std::wstring_view keyText,
              std::wstring_view valueText, std::wstring_view commentText,
              const allocator_type& alloc = {})
        : used(usedMark),
          section(sectionText, alloc),
          key(keyText, alloc),
          value(valueText, alloc),
          comment(commentText, alloc) {}
    SIniEntry(const SIniEntry& other, const allocator_type& alloc)
        : used(other.used),
          section(other.section, alloc),
          key(other.key, alloc),
          value(other.value, alloc),
          comment(other.comment, alloc) {}
    SIniEntry(SIniEntry&& other, const allocator_type& alloc)
        : used(other.used),
          section(std::move(other.section), alloc),
          key(std::move(other.key), alloc),
          value(std::move(other.value), alloc),
          comment(std::move(other.comment), alloc) {}
    SIniEntry(const SIniEntry&) = default;
    SIniEntry(SIniEntry&&) = default;
    SIniEntry& operator=(const SIniEntry&) = default;
    SIniEntry& operator=(SIniEntry&&) = default;

    // 1 once a lookup found this line or a setter added it; 0 for every line read from a file.
    int used = 0;
    std::pmr::wstring section;
    std::pmr::wstring key;
    std::pmr::wstring value;
    // The text after the comment character, as it stood (not trimmed).
    std::pmr::wstring comment;

    bool operator==(const SIniEntry&) const = default;
};
