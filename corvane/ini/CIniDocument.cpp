#include <corvane/ini/CIniDocument.h>

#include <corvane/ini/internal/ini_codec.h>
#include <corvane/ini/internal/ini_file_io.h>
#include <corvane/ini/internal/ini_lines.h>
#include <corvane/ini/internal/ini_names.h>
#include <corvane/ini/internal/ini_path_fold.h>
#include <platform/kernel/file.h>

namespace {

// Closes the document's file on every way out of Load, the exception included.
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

}  // namespace

static_assert(corvane::ini::LineStore::kEnd == 0xFFFFFFFFu);

CIniDocument::CIniDocument()
    : m_unicode(0),
      m_currentSection(kNoPosition),
      m_file(nullptr),
      m_modified(0),
      m_commentChar(L';'),
      m_lines(std::make_unique<corvane::ini::LineStore>()),
      m_names(std::make_unique<corvane::ini::NameIndex>()) {}

CIniDocument::~CIniDocument() = default;

void CIniDocument::Clear() {
    m_lines->Clear();
    m_names->Clear();
    m_currentOrder = 0;
    m_currentSection = kNoPosition;
}

int CIniDocument::SetFilePaths(const wchar_t* path, const wchar_t* mirrorPath) {
    if (path == nullptr) return 0;
    m_path = path;
    m_mirrorPath = mirrorPath ? mirrorPath : L"";
    std::wstring folded = corvane::ini::FoldedPath(m_path.c_str());
    HANDLE file = CreateFileW(folded.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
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
    std::wstring folded = corvane::ini::FoldedPath(m_path.c_str());
    HANDLE file = CreateFileW(folded.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    m_file = file;
    FileCloser closer(m_file);

    corvane::ini::FileBytes bytes = corvane::ini::ReadWholeFile(m_file);
    const bool unicode = bytes.size >= 2 && static_cast<unsigned char>(bytes.data[0]) == 0xFF &&
                         static_cast<unsigned char>(bytes.data[1]) == 0xFE;
    m_unicode = unicode ? 1 : 0;
    corvane::ini::TextCodec codec(unicode);
    m_lines->AssignFile(std::move(bytes.data), bytes.size, unicode ? 2 : 0, std::move(codec),
                        m_commentChar);
    for (Position p = m_lines->First(); p != kNoPosition; p = m_lines->Next(p)) {
        if (m_lines->Has(p, corvane::ini::LineStore::kSection))
            m_names->AddHeader(p, m_lines->NameHash(p));
    }
    m_currentSection = m_lines->First();
    m_currentOrder = 0;
    return 1;
}

std::size_t CIniDocument::EntryCount() const {
    return m_lines->Count();
}

CIniDocument::Position CIniDocument::FirstEntry() const {
    return m_lines->First();
}

CIniDocument::Position CIniDocument::NextEntry(Position position) const {
    return m_lines->Next(position);
}

SIniEntry CIniDocument::Entry(Position position) const {
    return m_lines->Entry(position);
}

std::vector<SIniEntry> CIniDocument::Entries() const {
    std::vector<SIniEntry> entries;
    entries.reserve(m_lines->Count());
    for (Position p = m_lines->First(); p != kNoPosition; p = m_lines->Next(p))
        entries.push_back(m_lines->Entry(p));
    return entries;
}
