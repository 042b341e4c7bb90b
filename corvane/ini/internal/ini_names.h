#pragma once
// What makes a document's lookups and additions fast: its headers in file order with their
// name hashes, and built on first need, an index of the headers by name hash (for a document
// with many headers), an index of the keys of each section searched that has many keys, and
// where the run of keys after a header ends, for each section that was added to. Internal to
// the INI code.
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

    // The last line of the unbroken run of key lines right after the header of order `order`
    // (the header itself when no key line follows it), where a new key of the section goes.
    // Walked once, then kept: lines are only ever added after a run's end (which SetRunEnd
    // then moves) or at the document's end, and neither changes another section's run.
    Position RunEnd(std::size_t order, const LineStore& lines);
    void SetRunEnd(std::size_t order, Position last);

private:
    std::vector<Header> m_headers;
    std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> m_byHash;
    bool m_byHashBuilt = false;
    std::unordered_map<std::size_t, KeyMap> m_keys;
    std::unordered_map<std::size_t, Position> m_runEnds;
};

}  // namespace corvane::ini
