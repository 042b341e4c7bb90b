// Lookups and additions of CIniDocument.
#include <corvane/ini/CIniDocument.h>

#include <algorithm>

#include <corvane/ini/internal/ini_lines.h>
#include <corvane/ini/internal/ini_names.h>
#include <corvane/ini/internal/ini_text.h>

using corvane::ini::LineStore;

namespace {
std::wstring_view OrEmpty(const wchar_t* text) {
    return text ? std::wstring_view(text) : std::wstring_view();
}
}  // namespace

CIniDocument::Position CIniDocument::FindSection(std::wstring_view section) {
    return PositionOf(FindHeaderLine(section));
}

std::uint32_t CIniDocument::FindHeaderLine(std::wstring_view section) {
    // No header has an empty name, and an empty name must not match the other lines.
    if (m_lines->Empty() || section.empty()) return LineStore::kEnd;
    const auto& headers = m_names->Headers();
    const std::uint32_t hash = corvane::ini::HashName(section);
    auto matches = [&](std::size_t order) {
        return headers[order].hash == hash && m_lines->NameIs(headers[order].position, section);
    };
    // First pass: from the current section to the end; second: from the start up to it.
    const std::size_t count = headers.size();
    const std::size_t start = std::min(m_currentOrder, count);
    std::size_t hit = count;
    if (const std::vector<std::uint32_t>* orders = m_names->OrdersOf(hash)) {
        auto from = std::lower_bound(orders->begin(), orders->end(), start);
        for (auto it = from; it != orders->end() && hit == count; ++it) {
            if (matches(*it)) hit = *it;
        }
        for (auto it = orders->begin(); it != from && hit == count; ++it) {
            if (matches(*it)) hit = *it;
        }
    } else {
        for (std::size_t order = start; order < count && hit == count; ++order) {
            if (matches(order)) hit = order;
        }
        for (std::size_t order = 0; order < start && hit == count; ++order) {
            if (matches(order)) hit = order;
        }
    }
    if (hit == count) return LineStore::kEnd;
    const std::uint32_t header = headers[hit].position;
    m_currentSection = PositionOf(header);
    m_currentOrder = hit;
    m_lines->MarkUsed(header);
    return header;
}

std::uint32_t CIniDocument::FindKeyLine(std::uint32_t header, std::size_t order,
                                        std::wstring_view key) {
    const std::uint32_t hash = corvane::ini::HashName(key);
    auto matches = [&](std::uint32_t p) {
        return m_lines->NameHash(p) == hash && m_lines->Has(p, LineStore::kKey) &&
               !m_lines->Has(p, LineStore::kSection) && m_lines->NameIs(p, key);
    };
    if (const corvane::ini::NameIndex::KeyMap* keys = m_names->KeysOf(order)) {
        auto found = keys->find(hash);
        if (found == keys->end()) return LineStore::kEnd;  // every key of the block is indexed
        if (matches(found->second)) return found->second;
        // Another name with the same hash comes first: the block is walked.
    }
    // Blank and comment lines inside a section do not end it; only the next header does.
    std::size_t walked = 0;
    std::uint32_t hit = LineStore::kEnd;
    for (std::uint32_t p = m_lines->Next(header);
         p != LineStore::kEnd && !m_lines->Has(p, LineStore::kSection); p = m_lines->Next(p)) {
        ++walked;
        if (matches(p)) {
            hit = p;
            break;
        }
    }
    if (walked > corvane::ini::NameIndex::kScanned && m_names->KeysOf(order) == nullptr)
        m_names->BuildKeys(order, *m_lines);
    return hit;
}

int CIniDocument::FindKey(std::wstring& value, std::wstring_view section, std::wstring_view key) {
    m_lastValueDecoded = 1;
    if (key.empty()) return 0;  // an empty key would match every blank line
    const std::uint32_t header = FindHeaderLine(section);
    if (header == LineStore::kEnd) return 0;
    const std::uint32_t hit = FindKeyLine(header, m_currentOrder, key);
    if (hit == LineStore::kEnd) return 0;
    bool clean = true;
    value = m_lines->Value(hit, clean);
    m_lastValueDecoded = clean ? 1 : 0;
    m_lines->MarkUsed(hit);
    return 1;
}

std::wstring CIniDocument::GetString(const wchar_t* section, const wchar_t* key,
                                     const wchar_t* defaultValue, const wchar_t* comment,
                                     int create) {
    std::wstring value;
    if (FindKey(value, OrEmpty(section), OrEmpty(key))) return value;
    if (create) SetString(section, key, defaultValue, comment);
    return std::wstring(OrEmpty(defaultValue));
}

std::int32_t CIniDocument::GetInt(const wchar_t* section, const wchar_t* key,
                                  std::int32_t defaultValue, const wchar_t* comment, int create) {
    std::wstring text = std::to_wstring(defaultValue);
    return corvane::ini::ParseInt(GetString(section, key, text.c_str(), comment, create));
}

void CIniDocument::SetString(const wchar_t* sectionText, const wchar_t* keyText,
                             const wchar_t* valueText, const wchar_t* commentText) {
    std::wstring_view section = OrEmpty(sectionText), key = OrEmpty(keyText);
    // An entry with an empty key would be written as a blank line and lost on the next load.
    if (section.empty() || key.empty()) return;
    m_modified = 1;
    SIniEntry added{1, L"", std::wstring(key), std::wstring(OrEmpty(valueText)),
                    std::wstring(OrEmpty(commentText))};

    const std::uint32_t header = FindHeaderLine(section);
    if (header == LineStore::kEnd) {
        m_lines->Insert(LineStore::kEnd, SIniEntry{1, L"", L"", L"", L""});
        const std::uint32_t addedHeader =
            m_lines->Insert(LineStore::kEnd, SIniEntry{1, std::wstring(section), L"", L"", L""});
        m_names->AddHeader(addedHeader, corvane::ini::HashName(section));
        m_currentSection = PositionOf(addedHeader);
        m_currentOrder = m_names->Headers().size() - 1;
        m_names->SetRunEnd(m_currentOrder, m_lines->Insert(LineStore::kEnd, std::move(added)));
        return;
    }
    const std::uint32_t existing = FindKeyLine(header, m_currentOrder, key);
    if (existing != LineStore::kEnd) {
        m_lines->SetKeyValue(existing, key, added.value);
        return;
    }
    // After the last key of the unbroken run under the header: before the first blank line,
    // comment line or header that follows it.
    const std::uint32_t inserted =
        m_lines->Insert(m_names->RunEnd(m_currentOrder, *m_lines), std::move(added));
    m_names->SetRunEnd(m_currentOrder, inserted);
    m_names->AddKey(m_currentOrder, corvane::ini::HashName(key), inserted);
}
