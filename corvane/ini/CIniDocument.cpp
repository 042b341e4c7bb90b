#include <corvane/ini/CIniDocument.h>

#include <memory>
#include <optional>

#include <corvane/ini/internal/ini_file_io.h>
#include <corvane/ini/internal/ini_grammar.h>
#include <corvane/ini/internal/ini_text.h>
#include <platform/base/utf16.h>
#include <platform/kernel/code_page.h>
#include <platform/kernel/file.h>

namespace {

// Closes the document's file on every way out of Load and Save, the exception included.
class FileCloser {
public:
    explicit FileCloser(HANDLE& file) : m_file(file) {}
    ~FileCloser() {
        if (m_file != nullptr) CloseHandle(m_file);
        m_file = nullptr;
    }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;

private:
    HANDLE& m_file;
};

bool IsAscii(std::string_view bytes) {
    unsigned char any = 0;
    for (char b : bytes) any |= static_cast<unsigned char>(b);
    return any < 0x80;
}

// Asked of the converter once per load rather than assumed from the code page's number.
bool DecodesAsciiAsItself(platform::CodePageConverter& converter) {
    char ascii[128];
    for (int i = 0; i < 128; ++i) ascii[i] = static_cast<char>(i);
    std::wstring decoded;
    if (!converter.Decode(std::string_view(ascii, sizeof ascii), decoded)) return false;
    if (decoded.size() != sizeof ascii) return false;
    for (int i = 0; i < 128; ++i) {
        if (decoded[i] != static_cast<wchar_t>(i)) return false;
    }
    return true;
}

}  // namespace

CIniDocument::CIniDocument()
    : m_unicode(0),
      m_entries(&m_arena),
      m_currentSection(m_entries.end()),
      m_file(nullptr),
      m_modified(0),
      m_commentChar(L';') {}

CIniDocument::~CIniDocument() = default;

void CIniDocument::Clear() {
    m_entries.clear();
    m_arena.Release();
    m_headerList.clear();
    m_headerIndex.clear();
    m_headerIndexBuilt = false;
    m_currentOrder = 0;
    m_currentSection = m_entries.end();
}

CIniDocument::Position CIniDocument::Append(SIniEntry entry) {
    Position position = m_entries.insert(m_entries.end(), std::move(entry));
    if (!position->section.empty()) NoteHeader(position);
    return position;
}

void CIniDocument::NoteHeader(Position header) {
    if (m_headerIndexBuilt) {
        m_headerIndex[corvane::ini::FoldName(header->section)].push_back(
            static_cast<std::uint32_t>(m_headerList.size()));
    }
    m_headerList.push_back(header);
}

int CIniDocument::SetFilePaths(const wchar_t* path, const wchar_t* mirrorPath) {
    if (path == nullptr) return 0;
    m_path = path;
    m_mirrorPath = mirrorPath ? mirrorPath : L"";
    HANDLE file = CreateFileW(m_path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        unsigned char mark[2] = {0, 0};
        DWORD got = 0;
        // A short read (a file of fewer than two bytes) is ANSI.
        if (!ReadFile(file, mark, 2, &got, nullptr)) got = 0;
        m_unicode = got == 2 && mark[0] == 0xFF && mark[1] == 0xFE ? 1 : 0;
        CloseHandle(file);
    }
    return 1;
}

int CIniDocument::Load(const wchar_t* path, const wchar_t* mirrorPath) {
    Clear();
    m_file = nullptr;
    if (path == nullptr) return 0;
    // The paths as SetFilePaths stores them; the encoding is learnt from the same open below,
    // which saves opening the file twice.
    m_path = path;
    m_mirrorPath = mirrorPath ? mirrorPath : L"";
    HANDLE file = CreateFileW(m_path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    m_file = file;
    FileCloser closer(m_file);

    corvane::ini::LineReader reader(m_file);
    m_unicode = reader.StartsWithUtf16Mark() ? 1 : 0;
    std::optional<platform::CodePageConverter> converter;
    if (m_unicode) {
        reader.Skip(2);
    } else {
        converter.emplace(CP_ACP);
    }
    m_reader = &reader;
    m_converter = converter ? &*converter : nullptr;
    struct Detach {
        CIniDocument* doc;
        ~Detach() {
            doc->m_reader = nullptr;
            doc->m_converter = nullptr;
            doc->m_asciiDirect = false;
        }
    } detach{this};
    m_asciiDirect = converter && DecodesAsciiAsItself(*converter);

    std::wstring line;
    while (ReadLine(line)) {
        // Parsed in place in its list node, so that its text is copied once, into the arena.
        Position entry = m_entries.emplace(m_entries.end());
        corvane::ini::ParseLineInto(line, m_commentChar, *entry);
        if (!entry->section.empty()) NoteHeader(entry);
    }
    m_currentSection = m_entries.begin();
    m_currentOrder = 0;
    return 1;
}

int CIniDocument::ReadLine(std::wstring& line) {
    if (m_reader == nullptr) return 0;
    return m_unicode ? ReadWideLine(*m_reader, line) : ReadAnsiLine(*m_reader, line);
}

int CIniDocument::ReadAnsiLine(corvane::ini::LineReader& file, std::wstring& line) {
    std::string_view bytes;
    line.clear();
    if (!file.NextByteLine(bytes)) return 0;
    if (m_asciiDirect && IsAscii(bytes)) {
        line.resize(bytes.size());
        wchar_t* out = line.data();
        for (char b : bytes) *out++ = static_cast<wchar_t>(b);
    } else {
        m_converter->Decode(bytes, line);
    }
    return 1;
}

int CIniDocument::ReadWideLine(corvane::ini::LineReader& file, std::wstring& line) {
    std::u16string_view units;
    line.clear();
    if (!file.NextUnitLine(units)) return 0;
    line = platform::FromUtf16(units);
    return 1;
}
