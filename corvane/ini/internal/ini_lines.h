#pragma once
// The lines of one INI document, kept compactly: the file's bytes as read, in one buffer, and a
// record of 16 bytes for each line (where it starts, how it ended, which fields the grammar
// found, a hash of its name). A line's text is decoded only when it is looked at. Lines added
// since the load, and the new key and value of changed ones, are held decoded beside them.
// Internal to the INI code.
//
// A position is the number of a line's record: it stays valid while lines are added, until the
// next Clear or AssignFile. Lines can only be added after another line or at the end.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <corvane/ini/SIniEntry.h>
#include <corvane/ini/internal/ini_codec.h>

namespace corvane::ini {

enum class LineEnd : std::uint8_t { kNone, kLf, kCr, kCrLf };

class LineStore {
public:
    using Position = std::uint32_t;
    static constexpr Position kEnd = 0xFFFFFFFFu;

    // What a line holds, as the grammar reads it, and where its text lives.
    enum Flag : std::uint8_t {
        kSection = 1,  // a non-empty section: a header
        kKey = 2,      // a non-empty key
        kValue = 4,    // a non-empty value
        kComment = 8,  // a non-empty comment
        kUsed = 16,    // found by a lookup, or added
        kAdded = 32,   // added since the load: its fields are held decoded
        kEdited = 64,  // a line of the file whose key and value were replaced
        kPlain = 128,  // a line of the file in ASCII alone: its bytes are its text
    };

    // The new key and value of a changed line of the file.
    struct Edit {
        std::wstring key;
        std::wstring value;
        // The key stays as the file spells it, since its text did not all decode (and the new
        // spelling, which must match it, can only hold U+FFFD where the file held bytes).
        bool fileKey = false;
    };

    LineStore();
    ~LineStore();
    LineStore(const LineStore&) = delete;
    LineStore& operator=(const LineStore&) = delete;

    // No lines and no file.
    void Clear();
    // Takes a file's bytes, whose text starts at `textStart` (after a byte order mark) in
    // `codec`'s encoding, and reads its lines. CR LF, CR and LF each end a line; zero units are
    // no part of a line's text; bytes after the last line end make a last line.
    void AssignFile(std::unique_ptr<char[]> bytes, std::size_t size, std::size_t textStart,
                    TextCodec codec, wchar_t commentChar);

    std::size_t Count() const { return m_records.size(); }
    bool Empty() const { return m_records.empty(); }
    Position First() const { return m_records.empty() ? kEnd : 0; }
    Position Next(Position p) const {
        if (!m_next.empty()) return m_next[p];
        return p + 1 < m_records.size() ? p + 1 : kEnd;
    }

    std::uint8_t Flags(Position p) const { return m_records[p].flags; }
    bool Has(Position p, Flag flag) const { return (m_records[p].flags & flag) != 0; }
    // The hash (HashName) of a header's section, else of the key; 0 for other lines.
    std::uint32_t NameHash(Position p) const { return m_records[p].nameHash; }
    void MarkUsed(Position p) { m_records[p].flags |= kUsed; }

    // The file's encoding; null when no file was assigned.
    TextCodec* Codec() { return m_codec ? &*m_codec : nullptr; }
    wchar_t CommentChar() const { return m_commentChar; }

    // The line's fields, decoded; `clean`, when given, tells whether all its text decoded.
    SIniEntry Entry(Position p, bool* clean = nullptr) const;
    // Whether the line's name (its section when it is a header, else its key) is `name`, as
    // NamesEqual compares; cheaper than Entry.
    bool NameIs(Position p, std::wstring_view name) const;
    // The line's value alone; `clean` false when some of the value did not decode.
    std::wstring Value(Position p, bool& clean) const;

    // Adds a line after `previous`, or at the end for kEnd; answers its position.
    Position Insert(Position previous, SIniEntry fields);
    // Gives a line a new key and value.
    void SetKeyValue(Position p, std::wstring_view key, std::wstring_view value);

    // For saving: whether the line is the file's, unchanged; its text without the line end, its
    // line end, and the new key and value when it was changed.
    bool IsFileLine(Position p) const { return (m_records[p].flags & (kAdded | kEdited)) == 0; }
    std::string_view FileText(Position p) const;
    std::string_view FileLineEnd(Position p) const;
    LineEnd EndOf(Position p) const { return m_records[p].end; }
    const Edit* EditOf(Position p) const;
    const SIniEntry& Added(Position p) const { return m_added[m_records[p].start]; }
    // How the file's lines end (its first line end; CR LF for a file without one), for lines
    // written anew.
    LineEnd FileConvention() const { return m_convention; }

private:
    struct Record {
        std::uint64_t start;  // the line's first byte in the file, or its number in m_added
        std::uint32_t nameHash;
        std::uint8_t flags;
        LineEnd end;
    };
    static_assert(sizeof(Record) == 16);

    template <std::size_t kUnit>
    void ReadLines(std::size_t textStart);
    void AddFileLine(std::size_t start, std::string_view text, LineEnd end, bool plainAscii);
    std::size_t EndBytes(LineEnd end) const;

    std::unique_ptr<char[]> m_bytes;
    std::size_t m_size = 0;
    std::vector<Record> m_records;
    std::size_t m_fileLines = 0;  // records 0 .. m_fileLines - 1 are the file's, in file order
    // The order of the lines once one was added before the end: the next line of each, kEnd
    // after the last. Empty while records follow each other in order.
    std::vector<Position> m_next;
    Position m_last = kEnd;
    std::vector<SIniEntry> m_added;
    std::unordered_map<Position, Edit> m_edits;
    mutable std::optional<TextCodec> m_codec;  // decoding keeps converter state
    wchar_t m_commentChar = L';';
    LineEnd m_convention = LineEnd::kCrLf;
    mutable std::wstring m_decoded;  // the line being read
};

}  // namespace corvane::ini
