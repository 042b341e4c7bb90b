#include <corvane/ini/internal/ini_lines.h>

#include <array>
#include <new>

#include <corvane/ini/internal/ini_grammar.h>
#include <corvane/ini/internal/ini_text.h>

namespace corvane::ini {
namespace {

// Byte classes for reading ANSI lines: the bytes that end a line or are dropped, and those
// beyond ASCII, which need the code page.
enum ByteClass : std::uint8_t { kTextByte, kBreakByte, kZeroByte, kHighByte };
constexpr auto kByteClass = [] {
    std::array<ByteClass, 256> classes{};
    classes[0x0A] = classes[0x0D] = kBreakByte;
    classes[0x00] = kZeroByte;
    for (int b = 0x80; b < 0x100; ++b) classes[b] = kHighByte;
    return classes;
}();

std::uint8_t FlagsOf(const LineFields& f) {
    return (f.HasSection() ? LineStore::kSection : 0) | (f.HasKey() ? LineStore::kKey : 0) |
           (f.HasValue() ? LineStore::kValue : 0) | (f.HasComment() ? LineStore::kComment : 0);
}

template <typename Text>
std::uint32_t NameHashOf(Text line, const LineFields& f) {
    if (f.HasSection()) return HashName(line.substr(f.sectionBegin, f.sectionEnd - f.sectionBegin));
    if (f.HasKey()) return HashName(line.substr(f.keyBegin, f.keyEnd - f.keyBegin));
    return 0;
}

}  // namespace

LineStore::LineStore() = default;
LineStore::~LineStore() = default;

void LineStore::Clear() {
    m_bytes.reset();
    m_size = 0;
    m_records = {};
    m_fileLines = 0;
    m_next = {};
    m_last = kEnd;
    m_added = {};
    m_edits.clear();
    m_codec.reset();
    m_convention = LineEnd::kCrLf;
}

std::size_t LineStore::EndBytes(LineEnd end) const {
    std::size_t units = end == LineEnd::kNone ? 0 : end == LineEnd::kCrLf ? 2 : 1;
    return units * m_codec->UnitSize();
}

void LineStore::AssignFile(std::unique_ptr<char[]> bytes, std::size_t size, std::size_t textStart,
                           TextCodec codec, wchar_t commentChar) {
    Clear();
    m_bytes = std::move(bytes);
    m_size = size;
    m_codec.emplace(std::move(codec));
    m_commentChar = commentChar;
    if (m_codec->Unicode())
        ReadLines<2>(textStart);
    else
        ReadLines<1>(textStart);
    m_fileLines = m_records.size();
    if (!m_records.empty()) m_last = static_cast<Position>(m_records.size() - 1);
}

template <std::size_t kUnit>
void LineStore::ReadLines(std::size_t textStart) {
    const auto* data = reinterpret_cast<const unsigned char*>(m_bytes.get());
    const std::size_t units = (m_size - textStart) / kUnit;
    auto unit = [&](std::size_t i) -> std::uint32_t {
        const unsigned char* p = data + textStart + i * kUnit;
        if constexpr (kUnit == 1)
            return *p;
        else
            return p[0] | (p[1] << 8);
    };

    // Counted first, so that the records take their room once: growing them would hold the old
    // and the new array at once, more than the whole document otherwise needs.
    // Lines end at each LF and at each CR that no LF follows.
    std::size_t breaks = 1;
    std::uint32_t previous = 0;
    for (std::size_t i = 0; i < units; ++i) {
        std::uint32_t u = unit(i);
        breaks += (u == 0x0A) + (previous == 0x0D && u != 0x0A);
        previous = u;
    }
    breaks += previous == 0x0D;
    if (breaks >= kEnd) throw std::bad_alloc();  // more lines than positions
    m_records.reserve(breaks);

    bool conventionSeen = false;
    std::size_t i = 0;
    while (i < units) {
        const std::size_t begin = i;
        bool plain = kUnit == 1;
        for (; i < units; ++i) {
            std::uint32_t u = unit(i);
            if constexpr (kUnit == 1) {
                ByteClass cls = kByteClass[u];
                if (cls == kTextByte) continue;
                if (cls == kBreakByte) break;
                plain = false;
            } else {
                if (u == 0x0A || u == 0x0D) break;
            }
        }
        std::string_view text(reinterpret_cast<const char*>(data + textStart + begin * kUnit),
                              (i - begin) * kUnit);
        LineEnd end = LineEnd::kNone;
        if (i < units) {
            if (unit(i) == 0x0A) {
                end = LineEnd::kLf;
            } else if (i + 1 < units && unit(i + 1) == 0x0A) {
                end = LineEnd::kCrLf;
                ++i;
            } else {
                end = LineEnd::kCr;
            }
            ++i;
            if (!conventionSeen) m_convention = end;
            conventionSeen = true;
        }
        AddFileLine(textStart + begin * kUnit, text, end, plain);
    }
    // An odd last byte of UTF-16 belongs to no unit; it stays with the last line, or is one.
    if (textStart + units * kUnit < m_size) {
        if (!m_records.empty() && m_records.back().end == LineEnd::kNone) return;
        AddFileLine(textStart + units * kUnit, std::string_view(), LineEnd::kNone, true);
    }
}

void LineStore::AddFileLine(std::size_t start, std::string_view text, LineEnd end,
                            bool plainAscii) {
    Record record{start, 0, 0, end};
    if (plainAscii && m_codec->AsciiIsItself()) {
        LineFields f = SplitLine(text, static_cast<char>(m_commentChar));
        record.flags = FlagsOf(f) | kPlain;
        record.nameHash = NameHashOf(text, f);
    } else {
        m_decoded.clear();
        m_codec->Decode(text, m_decoded);
        std::wstring_view line = m_decoded;
        LineFields f = SplitLine(line, m_commentChar);
        record.flags = FlagsOf(f);
        record.nameHash = NameHashOf(line, f);
    }
    m_records.push_back(record);
}

std::string_view LineStore::FileText(Position p) const {
    const Record& r = m_records[p];
    std::size_t next = p + 1 < m_fileLines ? m_records[p + 1].start : m_size;
    return std::string_view(m_bytes.get() + r.start, next - r.start - EndBytes(r.end));
}

std::string_view LineStore::FileLineEnd(Position p) const {
    const Record& r = m_records[p];
    std::size_t next = p + 1 < m_fileLines ? m_records[p + 1].start : m_size;
    std::size_t endBytes = EndBytes(r.end);
    return std::string_view(m_bytes.get() + next - endBytes, endBytes);
}

const LineStore::Edit* LineStore::EditOf(Position p) const {
    auto found = m_edits.find(p);
    return found == m_edits.end() ? nullptr : &found->second;
}

SIniEntry LineStore::Entry(Position p, bool* clean) const {
    const Record& r = m_records[p];
    SIniEntry entry;
    bool decoded = true;
    if (r.flags & kAdded) {
        entry = m_added[r.start];
    } else {
        m_decoded.clear();
        decoded = m_codec->Decode(FileText(p), m_decoded);
        entry = ParseLine(m_decoded, m_commentChar);
        if (const Edit* edit = EditOf(p)) {
            if (!edit->fileKey) entry.key = edit->key;
            entry.value = edit->value;
        }
    }
    entry.used = (r.flags & kUsed) ? 1 : 0;
    if (clean) *clean = decoded;
    return entry;
}

bool LineStore::NameIs(Position p, std::wstring_view name) const {
    const Record& r = m_records[p];
    const bool header = (r.flags & kSection) != 0;
    if (r.flags & kAdded) {
        const SIniEntry& added = m_added[r.start];
        return NamesEqual(header ? added.section : added.key, name);
    }
    if (!header && (r.flags & kEdited)) {
        const Edit& edit = m_edits.at(p);
        if (!edit.fileKey) return NamesEqual(edit.key, name);
    }
    auto nameOf = [header](const LineFields& f) {
        return header ? std::pair(f.sectionBegin, f.sectionEnd) : std::pair(f.keyBegin, f.keyEnd);
    };
    std::string_view text = FileText(p);
    if (r.flags & kPlain) {
        auto [begin, end] = nameOf(SplitLine(text, static_cast<char>(m_commentChar)));
        return NamesEqual(text.substr(begin, end - begin), name);
    }
    m_decoded.clear();
    m_codec->Decode(text, m_decoded);
    std::wstring_view line = m_decoded;
    auto [begin, end] = nameOf(SplitLine(line, m_commentChar));
    return NamesEqual(line.substr(begin, end - begin), name);
}

std::wstring LineStore::Value(Position p, bool& clean) const {
    const Record& r = m_records[p];
    clean = true;
    if (r.flags & kAdded) return m_added[r.start].value;
    if (r.flags & kEdited) return m_edits.at(p).value;
    std::string_view text = FileText(p);
    if (r.flags & kPlain) {
        LineFields f = SplitLine(text, static_cast<char>(m_commentChar));
        return std::wstring(text.begin() + f.valueBegin, text.begin() + f.valueEnd);
    }
    m_decoded.clear();
    bool decoded = m_codec->Decode(text, m_decoded);
    std::wstring_view line = m_decoded;
    LineFields f = SplitLine(line, m_commentChar);
    std::wstring value(line.substr(f.valueBegin, f.valueEnd - f.valueBegin));
    // Only a value that holds what did not decode is unclean, not one beside a bad comment.
    clean = decoded || value.find(L'\xFFFD') == std::wstring::npos;
    return value;
}

LineStore::Position LineStore::Insert(Position previous, SIniEntry fields) {
    if (m_records.size() + 1 >= kEnd) throw std::bad_alloc();
    const auto position = static_cast<Position>(m_records.size());
    std::wstring_view name = !fields.section.empty() ? fields.section : fields.key;
    Record record{m_added.size(), name.empty() ? 0 : HashName(name),
                  static_cast<std::uint8_t>(
                      (fields.section.empty() ? 0 : kSection) | (fields.key.empty() ? 0 : kKey) |
                      (fields.value.empty() ? 0 : kValue) |
                      (fields.comment.empty() ? 0 : kComment) | (fields.used ? kUsed : 0) | kAdded),
                  LineEnd::kCrLf};
    if (previous == kEnd) previous = m_last;
    // A line that does not join the end breaks the order of the records: from then on the
    // order is kept in m_next.
    bool atEnd = previous == m_last;
    if (!atEnd && m_next.empty()) {
        m_next.resize(m_records.size());
        for (Position q = 0; q < m_records.size(); ++q) m_next[q] = q + 1;
        m_next.back() = kEnd;
    }
    m_added.push_back(std::move(fields));
    m_records.push_back(record);
    if (!m_next.empty()) {
        m_next.push_back(kEnd);
        if (previous != kEnd) {
            m_next[position] = m_next[previous];
            m_next[previous] = position;
        }
    }
    if (atEnd) m_last = position;
    return position;
}

void LineStore::SetKeyValue(Position p, std::wstring_view key, std::wstring_view value) {
    Record& r = m_records[p];
    r.flags = static_cast<std::uint8_t>((r.flags & ~kValue) | (value.empty() ? 0 : kValue));
    if (r.flags & kAdded) {
        m_added[r.start].key = key;
        m_added[r.start].value = value;
        return;
    }
    r.flags |= kEdited;
    Edit& edit = m_edits[p];
    edit.key = key;
    edit.value = value;
    edit.fileKey = key.find(L'\xFFFD') != std::wstring_view::npos;
}

}  // namespace corvane::ini
