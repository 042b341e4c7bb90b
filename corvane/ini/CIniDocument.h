#pragma once
// An INI file held in memory as the ordered list of its lines (SIniEntry), so that values can
// be looked up and added and the file written back with its comments, blank lines and line
// order. The document owns its entries, which live in its own arena until the next Load or its
// destruction; it is used by one thread at a time.
//
// Files are ANSI (the calling thread's ANSI code page) or UTF-16 little-endian beginning with
// FF FE. Section and key names keep the letter case they were given and match without regard
// to ASCII letter case; duplicate sections and keys are kept as separate lines.
//
// Results are 1 for success and 0 for failure. The one exception is platform::CodePageError,
// raised by Load and Save when the thread's ANSI code page cannot be converted; the file is
// closed on that path.
#include <cstdint>
#include <list>
#include <memory_resource>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <corvane/ini/SIniEntry.h>
#include <corvane/ini/ini_arena.h>
#include <platform/base/export.h>
#include <platform/base/types.h>

namespace platform {
class CodePageConverter;
}
namespace corvane::ini {
class LineReader;
class FileWriter;
}  // namespace corvane::ini

class CORVANE_API CIniDocument {
    // Holds the entries and their text; declared first, so that it outlives them.
    corvane::ini::ChunkArena m_arena;

public:
    using EntryList = std::pmr::list<SIniEntry>;
    // A position in the entries; End() stands for none. Positions stay valid while lines are
    // added, until the next Load.
    using Position = EntryList::iterator;

    CIniDocument();
    // Discards the entries; writes nothing.
    virtual ~CIniDocument();
    CIniDocument(const CIniDocument&) = delete;
    CIniDocument& operator=(const CIniDocument&) = delete;

    // Replaces the content with the file at `path` (`mirrorPath`: a second file that Save keeps
    // as a copy, or null). 1 when the file was opened and read to its end (also when empty or
    // when a read failed part-way: the lines before it are kept), 0 when it could not be opened
    // or `path` is null; the document is then empty but keeps the paths, so that a later Save
    // creates the file.
    int Load(const wchar_t* path, const wchar_t* mirrorPath);
    // Stores the paths and learns the encoding from the file's first two bytes (FF FE: UTF-16);
    // 0 and nothing changed when `path` is null.
    int SetFilePaths(const wchar_t* path, const wchar_t* mirrorPath);

    // The header entry named `section`, searched from the section most recently found or added
    // to the end, then from the start; marks it used and current. End() when there is none.
    Position FindSection(std::wstring_view section);
    // The value of `key` in the block after the header FindSection finds; 1 and `value` filled,
    // or 0. Marks the key line used.
    int FindKey(std::wstring& value, std::wstring_view section, std::wstring_view key);
    // The stored value, or a copy of `defaultValue` (null: empty) after, with `create` set,
    // adding the key with that value and `comment`.
    std::wstring GetString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue,
                           const wchar_t* comment, int create);
    // The value read as a decimal number (saturating at the 32-bit range's ends); a missing key
    // gives `defaultValue`, added as its decimal text when `create` is set.
    std::int32_t GetInt(const wchar_t* section, const wchar_t* key, std::int32_t defaultValue,
                        const wchar_t* comment, int create);
    // Sets `key` in `section`, adding the key (and the section) when missing, and marks the
    // document modified. Nothing happens for an empty section or key.
    void SetString(const wchar_t* section, const wchar_t* key, const wchar_t* value,
                   const wchar_t* comment);

    // Writes the document, when modified, to `path` (null or empty: its own file) in the
    // encoding it was read in; with `usedOnly` 1, header and key lines that no lookup found are
    // left out. The old file is replaced only by a completely written new one. A save to its own
    // file then copies it to the mirror path, unless the file and the mirror both existed with
    // different sizes (answer 0, mirror untouched). 1 when written or nothing needed writing; 0
    // when nothing could be written (no entries, no path, the file cannot be created, a write
    // fails).
    int Save(int usedOnly, const wchar_t* path);

    const EntryList& Entries() const { return m_entries; }
    Position End() { return m_entries.end(); }
    Position CurrentSection() const { return m_currentSection; }
    int IsUnicode() const { return m_unicode; }
    int IsModified() const { return m_modified; }
    const std::wstring& FilePath() const { return m_path; }
    const std::wstring& MirrorPath() const { return m_mirrorPath; }
    wchar_t CommentChar() const { return m_commentChar; }

protected:
    // The next line of the open file (0: no further line), in the document's encoding.
    int ReadLine(std::wstring& line);
    int ReadAnsiLine(corvane::ini::LineReader& file, std::wstring& line);
    int ReadWideLine(corvane::ini::LineReader& file, std::wstring& line);
    // Writes text to the open file in the document's encoding; answers the bytes queued.
    std::size_t WriteText(std::wstring_view text);
    std::size_t WriteAnsiText(corvane::ini::FileWriter& file, std::wstring_view text);
    std::size_t WriteWideText(corvane::ini::FileWriter& file, std::wstring_view text);

    int m_unicode;
    std::wstring m_path;
    std::wstring m_mirrorPath;
    EntryList m_entries;
    Position m_currentSection;
    HANDLE m_file;
    int m_modified;
    wchar_t m_commentChar;

private:
    void Clear();
    // Appends an entry, indexing it when it is a header.
    Position Append(SIniEntry entry);
    // Records a header that has just joined the end of the list.
    void NoteHeader(Position header);
    // Builds m_headerIndex from m_headerList.
    void BuildHeaderIndex();
    // Writes one entry's line as the saved layout has it.
    void WriteEntry(const SIniEntry& entry);

    // Headers only ever join at the end of the list, so their place in m_headerList is their
    // order in the file. A game's few headers are searched in that list; past that many, a
    // name index is built on the first lookup, so that loads which look nothing up pay none of
    // it and large documents find a name's headers without walking them all.
    static constexpr std::size_t kHeadersScanned = 64;
    std::vector<Position> m_headerList;
    std::unordered_map<std::wstring, std::vector<std::uint32_t>> m_headerIndex;
    bool m_headerIndexBuilt = false;
    std::size_t m_currentOrder = 0;  // header order of m_currentSection (0 for the first entry)

    // Reused by Save for each line and its bytes, so that lines cost no allocation of their own.
    std::wstring m_lineText;
    std::string m_lineBytes;

    // Set only while Load or Save runs.
    platform::CodePageConverter* m_converter = nullptr;
    // Whether the converter's code page reads ASCII bytes as the same characters, so that pure
    // ASCII lines are widened without it.
    bool m_asciiDirect = false;
    corvane::ini::LineReader* m_reader = nullptr;
    corvane::ini::FileWriter* m_writer = nullptr;
};
