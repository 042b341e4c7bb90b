#pragma once
// What makes a document's lookups fast: its headers in file order with their name hashes, and
// built on first need, an index of the headers by name hash (for a document with many headers)
// and an index of the keys of each section searched that has many keys. Internal to the INI
// code.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <corvane/ini/internal/ini_lines.h>

namespace corvane::ini {

class NameIndex {
public:
    using Position = LineStore::Position;
    struct Header {
        Position position;
        std::uint32_t hash;
    };
    // Up to this many headers are scanned; a section's keys likewise.
    static constexpr std::size_t kScanned = 64;

    void Clear();

    // Headers only ever join at the end of a document, so their order here is the file's.
    void AddHeader(Position header, std::uint32_t hash);
    const std::vector<Header>& Headers() const { return m_headers; }
    // The orders of the headers with this hash, ascending; null while the headers are few
    // enough to be scanned instead.
    const std::vector<std::uint32_t>* OrdersOf(std::uint32_t hash);

    // The block of keys under the header of order `order`: for each key hash, the first key line
    // with it. Null until BuildKeys made it.
    using KeyMap = std::unordered_map<std::uint32_t, Position>;
    const KeyMap* KeysOf(std::size_t order) const;
    void BuildKeys(std::size_t order, const LineStore& lines);
    // A key line added to the block (when it has an index).
    void AddKey(std::size_t order, std::uint32_t hash, Position key);

private:
    std::vector<Header> m_headers;
    std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> m_byHash;
    bool m_byHashBuilt = false;
    std::unordered_map<std::size_t, KeyMap> m_keys;
};

}  // namespace corvane::ini
