// Writing a CIniDocument back to a file.
#include <corvane/ini/CIniDocument.h>

#include <optional>

#include <corvane/ini/ini_paths.h>
#include <corvane/ini/internal/ini_codec.h>
#include <corvane/ini/internal/ini_file_io.h>
#include <corvane/ini/internal/ini_grammar.h>
#include <corvane/ini/internal/ini_lines.h>
#include <corvane/ini/internal/ini_path_fold.h>
#include <platform/base/utf16.h>
#include <platform/kernel/error.h>
#include <platform/kernel/file.h>
#include <platform/kernel/replace_file.h>

using corvane::ini::LineEnd;
using corvane::ini::LineStore;
using corvane::ini::TextCodec;

namespace {

// Tabs and two spaces that put the comments of header and key lines in one column (the comment
// character at column 50 for lines shorter than 48 units, with tab stops every 8 columns).
void AppendCommentAlignment(std::wstring_view section, std::wstring_view key,
                            std::wstring_view value, std::wstring& line) {
    auto units = [](std::wstring_view s) {
        return static_cast<long long>(platform::Utf16Units(s));
    };
    long long d = !section.empty() ? 46 - units(section) : 47 - units(key) - units(value);
    long long tabs = d / 8 + (d % 8 != 0 ? 1 : 0);
    if (tabs > 0) line.append(static_cast<std::size_t>(tabs), L'\t');
    line.append(L"  ");
}

const wchar_t* LineEndText(LineEnd end) {
    switch (end) {
        case LineEnd::kNone:
            return L"";
        case LineEnd::kLf:
            return L"\n";
        case LineEnd::kCr:
            return L"\r";
        case LineEnd::kCrLf:
            break;
    }
    return L"\r\n";
}

bool IsAsciiSpace(std::uint32_t unit) {
    return unit == 0x20 || (unit >= 0x09 && unit <= 0x0D);
}

// Writes the lines of one save: each unchanged line of the file as it was read, the others in
// the fixed layout, all in one encoding.
class LineWriter {
public:
    LineWriter(corvane::ini::FileWriter& out, LineStore& lines, TextCodec& codec, bool transcode,
               wchar_t commentChar)
        : m_out(out),
          m_lines(lines),
          m_codec(codec),
          m_transcode(transcode),
          m_commentChar(commentChar) {
        m_codec.Encode(LineEndText(lines.FileConvention()), m_newLine);
    }

    void Write(LineStore::Position p) {
        // A last line that had no line end gets one when another line follows it; the odd last
        // byte of a UTF-16 file, no part of any character, would then put every later unit out
        // of step, so it goes (it is still the end of the run being gathered).
        if (m_endMissing) {
            if (m_run.size() % m_codec.UnitSize() != 0) m_run.remove_suffix(1);
            Emit(m_newLine);
            m_afterCr = m_lines.FileConvention() == LineEnd::kCr;
        }
        if (m_lines.IsFileLine(p) && !m_transcode) {
            std::string_view text = m_lines.FileText(p);
            LineEnd end = Separate(m_lines.EndOf(p), text.empty());
            if (end != m_lines.EndOf(p)) {
                m_codec.Encode(LineEndText(end), m_bytes);
                EmitBytes();
                return;
            }
            AppendRun(text);
            AppendRun(m_lines.FileLineEnd(p));
        } else if (m_lines.IsFileLine(p)) {
            // Read in the other encoding (the paths were set to a file of the other kind).
            bool clean = true;
            std::wstring_view text = DecodedText(p, clean);
            if (!clean) {
                m_undecodable = true;
                return;
            }
            m_codec.Encode(text, m_bytes);
            m_codec.Encode(LineEndText(Separate(m_lines.EndOf(p), m_bytes.empty())), m_bytes);
            EmitBytes();
        } else if (const LineStore::Edit* edit = m_lines.EditOf(p)) {
            WriteEdited(p, *edit);
        } else {
            WriteAdded(m_lines.Added(p));
        }
    }

    // False when a write failed.
    bool Finish() {
        FlushRun();
        return m_out.Flush();
    }
    // Whether some line could only have been written with replacement characters for text that
    // did not decode (converting to the other encoding); it was left out.
    bool Undecodable() const { return m_undecodable; }

private:
    // Unchanged lines that follow each other in the file go out as one piece of it.
    void AppendRun(std::string_view bytes) {
        if (bytes.empty()) return;
        if (!m_run.empty() && m_run.data() + m_run.size() == bytes.data()) {
            m_run = std::string_view(m_run.data(), m_run.size() + bytes.size());
            return;
        }
        FlushRun();
        m_run = bytes;
    }
    void FlushRun() {
        if (!m_run.empty()) m_out.Write(m_run);
        m_run = {};
    }
    void Emit(std::string_view bytes) {
        FlushRun();
        m_out.Write(bytes);
    }
    void EmitBytes() {
        Emit(m_bytes);
        m_bytes.clear();
    }

    // The file line's text in the file's own encoding; `clean` false when some did not decode.
    std::wstring_view DecodedText(LineStore::Position p, bool& clean) {
        m_decoded.clear();
        clean = m_lines.Codec()->Decode(m_lines.FileText(p), m_decoded);
        return m_decoded;
    }

    // The line end to write for a line that ends in `end`. An empty line ended by LF right after
    // a line ended by CR alone would join that CR into one line end (lines dropped by a
    // used-only save, or added, can bring the two together), so it is ended by CR LF instead.
    LineEnd Separate(LineEnd end, bool emptyText) {
        if (end == LineEnd::kLf && emptyText && m_afterCr) end = LineEnd::kCrLf;
        m_afterCr = end == LineEnd::kCr;
        m_endMissing = end == LineEnd::kNone;
        return end;
    }

    // Whether the raw text of a file line can be cut at its ";" or "=" units.
    bool CanSplice() const { return !m_transcode && m_codec.AsciiIsItself(); }

    // The byte offset of the first unit `unit` in `raw`, or npos.
    std::size_t FindUnit(std::string_view raw, std::uint32_t unit) const {
        std::size_t size = m_codec.UnitSize();
        for (std::size_t i = 0; i < raw.size() / size; ++i) {
            if (m_codec.UnitAt(raw, i) == unit) return i * size;
        }
        return std::string_view::npos;
    }

    // key=value in the fixed layout with the comment the line had (a ";" with nothing after it
    // included). A changed line never writes back text that could not be read: the comment, and
    // a key that did not decode, keep the file's bytes; where they cannot (converting to the
    // other encoding), such a line is not written at all.
    void WriteEdited(LineStore::Position p, const LineStore::Edit& edit) {
        if (CanSplice()) {
            WriteEditedSpliced(p, edit);
        } else if (!WriteEditedDecoded(p, edit)) {
            m_undecodable = true;
            return;
        }
        m_codec.Encode(LineEndText(Separate(m_lines.EndOf(p), false)), m_bytes);
        EmitBytes();
    }

    // The key that did not decode and the comment, as the file's bytes around the new text.
    void WriteEditedSpliced(LineStore::Position p, const LineStore::Edit& edit) {
        SIniEntry old = m_lines.Entry(p);
        std::string_view raw = m_lines.FileText(p);
        raw.remove_suffix(raw.size() % m_codec.UnitSize());  // whole units only
        m_text.clear();
        if (edit.fileKey) {
            std::string_view key = raw.substr(0, FindUnit(raw, '='));
            std::size_t size = m_codec.UnitSize(), begin = 0, end = key.size() / size;
            while (begin < end && IsAsciiSpace(m_codec.UnitAt(key, begin))) ++begin;
            while (end > begin && IsAsciiSpace(m_codec.UnitAt(key, end - 1))) --end;
            m_bytes.append(key.substr(begin * size, (end - begin) * size));
        } else {
            m_text.append(edit.key);
        }
        m_text.append(L"=").append(edit.value);
        std::size_t comment = FindUnit(raw, m_commentChar);
        if (comment != std::string_view::npos && !old.comment.empty())
            AppendCommentAlignment({}, old.key, edit.value, m_text);
        m_codec.Encode(m_text, m_bytes);
        if (comment != std::string_view::npos) m_bytes.append(raw.substr(comment));
    }

    // The whole line from its decoded fields, in the encoding written; false (nothing written)
    // when a field it would write did not decode.
    bool WriteEditedDecoded(LineStore::Position p, const LineStore::Edit& edit) {
        bool clean = true;
        const bool hasComment =
            corvane::ini::SplitLine(DecodedText(p, clean), m_commentChar).hasCommentChar;
        SIniEntry old = m_lines.Entry(p);
        if (!clean &&
            (edit.fileKey || old.comment.find(platform::kReplacementChar) != std::wstring::npos))
            return false;
        m_text.assign(edit.fileKey ? old.key : edit.key).append(L"=").append(edit.value);
        if (hasComment) {
            if (!old.comment.empty()) AppendCommentAlignment({}, old.key, edit.value, m_text);
            m_text.append(1, m_commentChar).append(old.comment);
        }
        m_codec.Encode(m_text, m_bytes);
        return true;
    }

    void WriteAdded(const SIniEntry& entry) {
        m_text.clear();
        if (!entry.section.empty()) m_text.append(L"[").append(entry.section).append(L"]");
        if (!entry.key.empty()) m_text.append(entry.key).append(L"=").append(entry.value);
        if (!entry.comment.empty()) {
            if (!entry.section.empty() || !entry.key.empty())
                AppendCommentAlignment(entry.section, entry.key, entry.value, m_text);
            m_text.push_back(m_commentChar);
            m_text.append(entry.comment);
        }
        m_codec.Encode(m_text, m_bytes);
        m_codec.Encode(LineEndText(Separate(m_lines.FileConvention(), m_text.empty())), m_bytes);
        EmitBytes();
    }

    corvane::ini::FileWriter& m_out;
    LineStore& m_lines;
    TextCodec& m_codec;
    const bool m_transcode;
    const wchar_t m_commentChar;
    std::string m_newLine;
    std::string_view m_run;
    bool m_endMissing = false;  // the last line written had no line end
    bool m_afterCr = false;     // the last line written ended in CR alone
    bool m_undecodable = false;
    std::wstring m_text;
    std::wstring m_decoded;
    std::string m_bytes;
};

}  // namespace

bool CIniDocument::WriteLines(int usedOnly) {
    // Lines read from the file are written in the encoding they were read in, unless the
    // paths have since been set to a file of the other kind; new documents in the thread's.
    TextCodec* fileCodec = m_lines->Codec();
    const bool transcode = fileCodec != nullptr && fileCodec->Unicode() != (m_unicode != 0);
    std::optional<TextCodec> ownCodec;
    if (fileCodec == nullptr || transcode) ownCodec.emplace(m_unicode != 0);
    TextCodec& codec = ownCodec ? *ownCodec : *fileCodec;

    corvane::ini::FileWriter out(m_file);
    if (m_unicode) out.Write("\xFF\xFE");
    LineWriter writer(out, *m_lines, codec, transcode, m_commentChar);
    for (std::uint32_t p = m_lines->First(); p != LineStore::kEnd; p = m_lines->Next(p)) {
        bool named =
            (m_lines->Flags(p) & (LineStore::kSection | LineStore::kKey | LineStore::kValue)) != 0;
        if (usedOnly == 1 && !m_lines->Has(p, LineStore::kUsed) && named) continue;
        writer.Write(p);
    }
    const bool written = writer.Finish();
    if (writer.Undecodable()) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return false;
    }
    return written;
}

int CIniDocument::Save(int usedOnly, const wchar_t* path) {
    if (!m_modified) return 1;
    if (m_lines->Empty()) return 0;
    bool ownFile = path == nullptr || *path == L'\0';
    // One form of the path for the directories made and the file written.
    std::wstring target = corvane::ini::FoldedPath(ownFile ? m_path.c_str() : path);
    if (target.empty()) return 0;

    bool mirrorDiffered = false;
    if (ownFile && !m_mirrorPath.empty()) {
        mirrorDiffered = corvane::ini::CompareFileSizes(target.c_str(), m_mirrorPath.c_str()) == 0;
    }
    corvane::ini::CreateDirectoryPath(corvane::ini::GetDirectoryPart(target.c_str()).c_str(),
                                      nullptr);

    // The new content goes to a temporary file that replaces the target only once complete, so
    // a failed save leaves the old file whole.
    m_file = platform::CreateReplacementFileW(target.c_str());
    if (m_file == INVALID_HANDLE_VALUE) {
        m_file = nullptr;
        return 0;
    }
    bool written = false;
    try {
        written = WriteLines(usedOnly);
    } catch (...) {
        CloseHandle(m_file);  // discards the unfinished file
        m_file = nullptr;
        throw;
    }
    HANDLE file = m_file;
    m_file = nullptr;
    if (!written) {
        DWORD error = GetLastError();
        CloseHandle(file);  // discards the new file
        SetLastError(error);
        return 0;
    }
    if (!platform::CommitReplacementFile(file)) return 0;

    if (ownFile && !m_mirrorPath.empty()) {
        if (mirrorDiffered) return 0;
        CopyFileW(target.c_str(), m_mirrorPath.c_str(), FALSE);
    }
    return 1;
}
