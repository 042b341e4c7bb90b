#include <corvane/ini/CIniDocument.h>

#include <atomic>
#include <new>

#include <corvane/ini/internal/ini_codec.h>
#include <corvane/ini/internal/ini_file_io.h>
#include <corvane/ini/internal/ini_lines.h>
#include <corvane/ini/internal/ini_names.h>
#include <corvane/ini/internal/ini_path_fold.h>
#include <platform/kernel/error.h>
#include <platform/kernel/file.h>

using corvane::ini::LineStore;

namespace {

// The largest file a document takes: positions count lines in 32 bits, and a file larger than
// this is refused before any of it is read.
constexpr std::size_t kMaxFileBytes = std::size_t{1} << 31;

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

// The one way the document's file is opened for reading (by Load and SetFilePaths alike), by
// the same form of its path that a save writes.
HANDLE OpenForReading(const wchar_t* path) {
    std::wstring folded = corvane::ini::FoldedPath(path);
    return CreateFileW(folded.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Whether a file's first bytes are the UTF-16 little-endian mark FF FE (a file of fewer than two
// bytes is ANSI).
bool BeginsWithUtf16Mark(const char* bytes, std::size_t size) {
    return size >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xFE;
}

// Every content of every document gets its own number, so that a position from another one
// names nothing.
std::uint32_t NextGeneration() {
    static std::atomic<std::uint32_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

static_assert(LineStore::kEnd == 0xFFFFFFFFu);

CIniDocument::CIniDocument()
    : m_unicode(0),
      m_currentSection(kNoPosition),
      m_file(nullptr),
      m_modified(0),
      m_commentChar(L';'),
      m_lines(std::make_unique<LineStore>()),
      m_names(std::make_unique<corvane::ini::NameIndex>()),
      m_generation(NextGeneration()) {}

CIniDocument::~CIniDocument() = default;

void CIniDocument::Clear() {
    m_lines->Clear();
    m_names->Clear();
    m_currentOrder = 0;
    m_currentSection = kNoPosition;
    m_generation = NextGeneration();
}

void CIniDocument::StorePaths(const wchar_t* path, const wchar_t* mirrorPath) {
    m_path = path;
    m_mirrorPath = mirrorPath ? mirrorPath : L"";
}

CIniDocument::Position CIniDocument::PositionOf(std::uint32_t line) const {
    return line == LineStore::kEnd ? kNoPosition : (Position{m_generation} << 32) | line;
}

std::uint32_t CIniDocument::LineOf(Position position) const {
    const auto line = static_cast<std::uint32_t>(position);
    if (position >> 32 != m_generation || line >= m_lines->Count()) return LineStore::kEnd;
    return line;
}

int CIniDocument::SetFilePaths(const wchar_t* path, const wchar_t* mirrorPath) {
    if (path == nullptr) return 0;
    StorePaths(path, mirrorPath);
    HANDLE file = OpenForReading(m_path.c_str());
    if (file != INVALID_HANDLE_VALUE) {
        char mark[2] = {0, 0};
        DWORD got = 0;
        if (!ReadFile(file, mark, 2, &got, nullptr)) got = 0;
        m_unicode = BeginsWithUtf16Mark(mark, got) ? 1 : 0;
        CloseHandle(file);
    }
    return 1;
}

int CIniDocument::Load(const wchar_t* path, const wchar_t* mirrorPath) {
    m_file = nullptr;
    if (path == nullptr) {
        Clear();
        return 0;
    }
    // One opening: the encoding is learnt from the bytes read, not from a second open.
    HANDLE file = OpenForReading(path);
    if (file == INVALID_HANDLE_VALUE) {
        Clear();
        StorePaths(path, mirrorPath);
        return 0;
    }
    m_file = file;
    FileCloser closer(m_file);

    // The new content is built beside the old one, which stays until the new one is whole.
    std::unique_ptr<LineStore> lines;
    std::unique_ptr<corvane::ini::NameIndex> names;
    bool unicode = false;
    try {
        corvane::ini::FileBytes bytes = corvane::ini::ReadWholeFile(m_file, kMaxFileBytes);
        if (bytes.error != ERROR_SUCCESS) {
            SetLastError(bytes.error);
            return 0;
        }
        unicode = BeginsWithUtf16Mark(bytes.data.get(), bytes.size);
        corvane::ini::TextCodec codec(unicode);
        lines = std::make_unique<LineStore>();
        names = std::make_unique<corvane::ini::NameIndex>();
        lines->AssignFile(std::move(bytes.data), bytes.size, unicode ? 2 : 0, std::move(codec),
                          m_commentChar);
        for (std::uint32_t p = lines->First(); p != LineStore::kEnd; p = lines->Next(p)) {
            if (lines->Has(p, LineStore::kSection)) names->AddHeader(p, lines->NameHash(p));
        }
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    Clear();
    m_lines = std::move(lines);
    m_names = std::move(names);
    StorePaths(path, mirrorPath);
    m_unicode = unicode ? 1 : 0;
    m_currentSection = PositionOf(m_lines->First());
    m_currentOrder = 0;
    return 1;
}

std::size_t CIniDocument::EntryCount() const {
    return m_lines->Count();
}

CIniDocument::Position CIniDocument::FirstEntry() const {
    return PositionOf(m_lines->First());
}

CIniDocument::Position CIniDocument::NextEntry(Position position) const {
    const std::uint32_t line = LineOf(position);
    return line == LineStore::kEnd ? kNoPosition : PositionOf(m_lines->Next(line));
}

SIniEntry CIniDocument::Entry(Position position) const {
    const std::uint32_t line = LineOf(position);
    return line == LineStore::kEnd ? SIniEntry{} : m_lines->Entry(line);
}

std::vector<SIniEntry> CIniDocument::Entries() const {
    std::vector<SIniEntry> entries;
    entries.reserve(m_lines->Count());
    for (std::uint32_t p = m_lines->First(); p != LineStore::kEnd; p = m_lines->Next(p))
        entries.push_back(m_lines->Entry(p));
    return entries;
}
