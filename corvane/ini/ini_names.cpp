#include <corvane/ini/internal/ini_names.h>

namespace corvane::ini {

void NameIndex::Clear() {
    m_headers = {};
    m_byHash = {};
    m_byHashBuilt = false;
    m_keys = {};
    m_runEnds = {};
}

void NameIndex::AddHeader(Position header, std::uint32_t hash) {
    if (m_byHashBuilt) m_byHash[hash].push_back(static_cast<std::uint32_t>(m_headers.size()));
    m_headers.push_back({header, hash});
}

const std::vector<std::uint32_t>* NameIndex::OrdersOf(std::uint32_t hash) {
    if (!m_byHashBuilt) {
        // Built on the first lookup, so that loads which look nothing up pay none of it.
        if (m_headers.size() <= kScanned) return nullptr;
        for (std::size_t order = 0; order < m_headers.size(); ++order)
            m_byHash[m_headers[order].hash].push_back(static_cast<std::uint32_t>(order));
        m_byHashBuilt = true;
    }
    static const std::vector<std::uint32_t> kNone;
    auto found = m_byHash.find(hash);
    return found == m_byHash.end() ? &kNone : &found->second;
}

const NameIndex::KeyMap* NameIndex::KeysOf(std::size_t order) const {
    auto found = m_keys.find(order);
    return found == m_keys.end() ? nullptr : &found->second;
}

void NameIndex::BuildKeys(std::size_t order, const LineStore& lines) {
    KeyMap& keys = m_keys[order];
    for (Position p = lines.Next(m_headers[order].position);
         p != LineStore::kEnd && !lines.Has(p, LineStore::kSection); p = lines.Next(p)) {
        if (lines.Has(p, LineStore::kKey)) keys.emplace(lines.NameHash(p), p);  // the first stays
    }
}

void NameIndex::AddKey(std::size_t order, std::uint32_t hash, Position key) {
    auto found = m_keys.find(order);
    if (found != m_keys.end()) found->second.emplace(hash, key);
}

NameIndex::Position NameIndex::RunEnd(std::size_t order, const LineStore& lines) {
    auto [known, added] = m_runEnds.try_emplace(order, m_headers[order].position);
    if (added) {
        for (Position p = lines.Next(known->second);
             p != LineStore::kEnd && lines.Has(p, LineStore::kKey) &&
             !lines.Has(p, LineStore::kSection);
             p = lines.Next(p))
            known->second = p;
    }
    return known->second;
}

void NameIndex::SetRunEnd(std::size_t order, Position last) {
    m_runEnds[order] = last;
}

}  // namespace corvane::ini
