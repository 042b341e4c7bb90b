// Lookups and additions of CIniDocument.
#include <corvane/ini/CIniDocument.h>

#include <algorithm>

#include <corvane/ini/internal/ini_text.h>

namespace {
std::wstring_view OrEmpty(const wchar_t* text) {
    return text ? std::wstring_view(text) : std::wstring_view();
}
}  // namespace

void CIniDocument::BuildHeaderIndex() {
    for (std::size_t order = 0; order < m_headerList.size(); ++order) {
        m_headerIndex[corvane::ini::FoldName(m_headerList[order]->section)].push_back(
            static_cast<std::uint32_t>(order));
    }
    m_headerIndexBuilt = true;
}

CIniDocument::Position CIniDocument::FindSection(std::wstring_view section) {
    // No header has an empty name, and an empty name must not match the other lines.
    if (m_entries.empty() || section.empty()) return m_entries.end();
    // First pass: from the current section to the end; second: from the start up to it.
    std::size_t hit = m_headerList.size();
    if (!m_headerIndexBuilt && m_headerList.size() > kHeadersScanned) BuildHeaderIndex();
    if (m_headerIndexBuilt) {
        auto found = m_headerIndex.find(corvane::ini::FoldName(section));
        if (found == m_headerIndex.end()) return m_entries.end();
        const std::vector<std::uint32_t>& orders = found->second;
        auto next = std::lower_bound(orders.begin(), orders.end(), m_currentOrder);
        hit = next != orders.end() ? *next : orders.front();
    } else {
        auto matches = [&](std::size_t order) {
            return corvane::ini::NamesEqual(m_headerList[order]->section, section);
        };
        std::size_t start = std::min(m_currentOrder, m_headerList.size());
        for (std::size_t order = start; order < m_headerList.size() && hit == m_headerList.size();
             ++order) {
            if (matches(order)) hit = order;
        }
        for (std::size_t order = 0; order < start && hit == m_headerList.size(); ++order) {
            if (matches(order)) hit = order;
        }
        if (hit == m_headerList.size()) return m_entries.end();
    }
    m_currentSection = m_headerList[hit];
    m_currentOrder = hit;
    m_currentSection->used = 1;
    return m_currentSection;
}

int CIniDocument::FindKey(std::wstring& value, std::wstring_view section, std::wstring_view key) {
    if (key.empty()) return 0;  // an empty key would match every blank line
    Position header = FindSection(section);
    if (header == m_entries.end()) return 0;
    for (Position it = std::next(header); it != m_entries.end(); ++it) {
        if (!it->section.empty()) return 0;
        if (corvane::ini::NamesEqual(it->key, key)) {
            value.assign(it->value.data(), it->value.size());
            it->used = 1;
            return 1;
        }
    }
    return 0;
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
    SIniEntry added(m_entries.get_allocator());
    added.used = 1;
    added.key = key;
    added.value = OrEmpty(valueText);
    added.comment = OrEmpty(commentText);

    Position header = FindSection(section);
    if (header == m_entries.end()) {
        SIniEntry blank(m_entries.get_allocator());
        blank.used = 1;
        Append(std::move(blank));
        SIniEntry newHeader(m_entries.get_allocator());
        newHeader.used = 1;
        newHeader.section = section;
        m_currentSection = Append(std::move(newHeader));
        m_currentOrder = m_headerList.size() - 1;
        Append(std::move(added));
        return;
    }
    Position it = std::next(header);
    for (; it != m_entries.end() && it->section.empty(); ++it) {
        if (corvane::ini::NamesEqual(it->key, key)) {
            it->key = key;
            it->value = added.value;
            return;
        }
    }
    // After the last key of the unbroken run under the header: before the first blank line,
    // comment line or header that follows it.
    it = std::next(header);
    while (it != m_entries.end() && !it->key.empty() && it->section.empty()) ++it;
    m_entries.insert(it, std::move(added));
}
