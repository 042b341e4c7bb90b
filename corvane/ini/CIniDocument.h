#pragma once
// An INI file held in memory as the ordered list of its lines, so that values can be looked up
// and added and the file written back with everything it held. It is used by one thread at a
// time.
//
// Files are ANSI (the ANSI code page of the thread that loads them) or UTF-16 little-endian
// beginning with FF FE. Section and key names keep the letter case they were given and match
// without regard to ASCII letter case; duplicate sections and keys are kept as separate lines.
//
// The document keeps the file's bytes as read and decodes a line when it is looked at, so it
// costs little more memory than the file. A save writes every line that nothing changed as it
// was read, byte for byte (its spacing, its line end, text that does not decode in the code
// page, lines the grammar does not recognise); changed and added lines are written in the fixed
// layout (key=value, comments lined up).
//
// Results are 1 for success and 0 for failure. The one exception is platform::CodePageError,
// raised by Load and Save when the thread's ANSI code page cannot be converted; the file is
// closed on that path.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <corvane/ini/SIniEntry.h>
#include <platform/base/export.h>
#include <platform/base/types.h>

namespace corvane::ini {
class LineStore;
class NameIndex;
}  // namespace corvane::ini

class CORVANE_API CIniDocument {
public:
    // A line of the document: its number and the content it belongs to. End() stands for
    // none. A position stays valid while lines are added, until the next Load replaces the
    // content; one that names no line of the content (End(), one from before that Load or from
    // another document) answers an empty entry from Entry and End() from NextEntry.
    using Position = std::uint64_t;

    CIniDocument();
    // Discards the lines; writes nothing.
    virtual ~CIniDocument();
    CIniDocument(const CIniDocument&) = delete;
    CIniDocument& operator=(const CIniDocument&) = delete;

    // Replaces the content with the file at `path` (`mirrorPath`: a second file that Save keeps
    // as a copy, or null). 1 when the file was opened and read to its end (also when empty). 0
    // when it could not be opened or `path` is null: the document is then empty but keeps the
    // paths (the new ones, unless `path` is null), so that a later Save creates the file. 0 as
    // well, with the document left as it was (content, paths and encoding), for a file it could
    // not read whole: a read that failed part-way (the read's last error; a cut-off document
    // would let a later Save write its part over the whole file), or a file it cannot hold: over
    // 2 GiB (ERROR_FILE_TOO_LARGE, found before anything is read) or more than memory allows
    // (ERROR_NOT_ENOUGH_MEMORY). "." and ".." in the path are folded by its text before it is
    // opened, as Save does, so that both find the same file.
    int Load(const wchar_t* path, const wchar_t* mirrorPath);
    // Stores the paths and learns the encoding from the file's first two bytes (FF FE: UTF-16),
    // opening it as Load does; a file that does not open leaves the encoding as it was. 0 and
    // nothing changed when `path` is null.
    int SetFilePaths(const wchar_t* path, const wchar_t* mirrorPath);

    // The header line named `section`, searched from the section most recently found or added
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
    // 0 when the value that the last FindKey, GetString or GetInt found held bytes that the
    // document's code page could not decode (they read as U+FFFD); 1 otherwise.
    int LastValueDecoded() const { return m_lastValueDecoded; }
    // Sets `key` in `section`, adding the key (and the section) when missing, and marks the
    // document modified. Nothing happens for an empty section or key.
    void SetString(const wchar_t* section, const wchar_t* key, const wchar_t* value,
                   const wchar_t* comment);

    // Writes the document, when modified, to `path` (null or empty: its own file) in the
    // encoding it was read in; with `usedOnly` 1, header and key lines that no lookup found are
    // left out. Lines are written as the class comment says. The old file is replaced only by a
    // completely written new one. A save to its own file then copies it to the mirror path,
    // unless the file and the mirror both existed with different sizes (answer 0, mirror
    // untouched). 1 when written or nothing needed writing; 0 when nothing could be written (no
    // lines, no path, the file cannot be created, a write fails) or when the paths were set to a
    // file of the other encoding and a line to be written holds text that did not decode (last
    // error ERROR_NO_UNICODE_TRANSLATION): a save never writes a replacement character of its
    // own making, and the old file stays whole.
    int Save(int usedOnly, const wchar_t* path);

    // The lines in order, each decoded afresh (for looking at a document: a tool, a test).
    std::size_t EntryCount() const;
    Position FirstEntry() const;
    Position NextEntry(Position position) const;
    Position End() const { return kNoPosition; }
    SIniEntry Entry(Position position) const;
    std::vector<SIniEntry> Entries() const;

    Position CurrentSection() const { return m_currentSection; }
    int IsUnicode() const { return m_unicode; }
    int IsModified() const { return m_modified; }
    const std::wstring& FilePath() const { return m_path; }
    const std::wstring& MirrorPath() const { return m_mirrorPath; }
    wchar_t CommentChar() const { return m_commentChar; }

protected:
    static constexpr Position kNoPosition = ~Position{0};

    int m_unicode;
    std::wstring m_path;
    std::wstring m_mirrorPath;
    Position m_currentSection;
    HANDLE m_file;
    int m_modified;
    wchar_t m_commentChar;

private:
    // Empties the document; its old positions name nothing from then on.
    void Clear();
    void StorePaths(const wchar_t* path, const wchar_t* mirrorPath);
    // The position of line `line` of the content (End() for none), and the line a position
    // names (LineStore::kEnd when it names none).
    Position PositionOf(std::uint32_t line) const;
    std::uint32_t LineOf(Position position) const;
    // FindSection's search, answering the header's line (LineStore::kEnd for none).
    std::uint32_t FindHeaderLine(std::wstring_view section);
    // The first key line named `key` in the block of the header line `header` of order `order`,
    // or LineStore::kEnd.
    std::uint32_t FindKeyLine(std::uint32_t header, std::size_t order, std::wstring_view key);
    // Writes the lines to the open m_file; false (last error set) when a write failed or a line
    // would have needed replacement characters for text that did not decode.
    bool WriteLines(int usedOnly);

    std::unique_ptr<corvane::ini::LineStore> m_lines;
    std::unique_ptr<corvane::ini::NameIndex> m_names;
    std::size_t m_currentOrder = 0;  // header order of m_currentSection (0 for the first line)
    std::uint32_t m_generation;      // which content positions belong to; new at every Clear
    int m_lastValueDecoded = 1;
};
