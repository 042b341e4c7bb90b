// Writing a CIniDocument back to a file.
#include <corvane/ini/CIniDocument.h>

#include <optional>

#include <corvane/ini/ini_paths.h>
#include <corvane/ini/internal/ini_file_io.h>
#include <platform/base/utf16.h>
#include <platform/kernel/code_page.h>
#include <platform/kernel/file.h>
#include <platform/kernel/replace_file.h>

namespace {

// Tabs and two spaces that put the comments of header and key lines in one column (the comment
// character at column 50 for lines shorter than 48 units, with tab stops every 8 columns).
void AppendCommentAlignment(const SIniEntry& entry, std::wstring& line) {
    auto units = [](std::wstring_view s) {
        return static_cast<long long>(platform::Utf16Units(s));
    };
    long long d = !entry.section.empty() ? 46 - units(entry.section)
                                         : 47 - units(entry.key) - units(entry.value);
    long long tabs = d / 8 + (d % 8 != 0 ? 1 : 0);
    if (tabs > 0) line.append(static_cast<std::size_t>(tabs), L'\t');
    line.append(L"  ");
}

}  // namespace

std::size_t CIniDocument::WriteText(std::wstring_view text) {
    if (m_writer == nullptr) return 0;
    return m_unicode ? WriteWideText(*m_writer, text) : WriteAnsiText(*m_writer, text);
}

std::size_t CIniDocument::WriteWideText(corvane::ini::FileWriter& file, std::wstring_view text) {
    m_lineBytes.clear();
    platform::AppendUtf16LE(text, m_lineBytes);
    file.Write(m_lineBytes);
    return m_lineBytes.size();
}

std::size_t CIniDocument::WriteAnsiText(corvane::ini::FileWriter& file, std::wstring_view text) {
    m_lineBytes.clear();
    m_converter->Encode(text, m_lineBytes);
    file.Write(m_lineBytes);
    return m_lineBytes.size();
}

void CIniDocument::WriteEntry(const SIniEntry& entry) {
    std::wstring& line = m_lineText;
    line.clear();
    if (!entry.section.empty()) line.append(L"[").append(entry.section).append(L"]");
    if (!entry.key.empty()) line.append(entry.key).append(L"=").append(entry.value);
    if (!entry.comment.empty()) {
        if (!entry.section.empty() || !entry.key.empty()) AppendCommentAlignment(entry, line);
        line.push_back(m_commentChar);
        line.append(entry.comment);
    }
    line.append(L"\r\n");
    WriteText(line);
}

int CIniDocument::Save(int usedOnly, const wchar_t* path) {
    if (!m_modified) return 1;
    if (m_entries.empty()) return 0;
    bool ownFile = path == nullptr || *path == L'\0';
    std::wstring target = ownFile ? m_path : std::wstring(path);
    if (target.empty()) return 0;

    bool mirrorDiffered = false;
    if (ownFile && !m_mirrorPath.empty()) {
        mirrorDiffered = corvane::ini::CompareFileSizes(target.c_str(), m_mirrorPath.c_str()) == 0;
    }
    corvane::ini::CreateDirectoryPath(corvane::ini::GetDirectoryPart(target.c_str()).c_str(),
                                      nullptr);

    std::optional<platform::CodePageConverter> converter;
    if (!m_unicode) converter.emplace(CP_ACP);

    // The new content goes to a file beside the target that replaces it only once complete, so
    // a failed save leaves the old file whole.
    m_file = platform::CreateReplacementFileW(target.c_str());
    if (m_file == INVALID_HANDLE_VALUE) {
        m_file = nullptr;
        return 0;
    }
    corvane::ini::FileWriter writer(m_file);
    m_writer = &writer;
    m_converter = converter ? &*converter : nullptr;
    bool written = false;
    try {
        if (m_unicode) writer.Write("\xFF\xFE");
        for (const SIniEntry& entry : m_entries) {
            bool named = !entry.section.empty() || !entry.key.empty() || !entry.value.empty();
            if (usedOnly == 1 && entry.used == 0 && named) continue;
            WriteEntry(entry);
        }
        written = writer.Flush();
    } catch (...) {
        m_writer = nullptr;
        m_converter = nullptr;
        CloseHandle(m_file);  // discards the unfinished file
        m_file = nullptr;
        throw;
    }
    m_writer = nullptr;
    m_converter = nullptr;
    HANDLE file = m_file;
    m_file = nullptr;
    if (!written) {
        CloseHandle(file);
        return 0;
    }
    if (!platform::CommitReplacementFile(file)) return 0;

    if (ownFile && !m_mirrorPath.empty()) {
        if (mirrorDiffered) return 0;
        CopyFileW(target.c_str(), m_mirrorPath.c_str(), FALSE);
    }
    return 1;
}
