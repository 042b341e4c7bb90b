#include <corvane/ini/internal/ini_file_io.h>

#include <cstring>

#include <platform/kernel/file.h>

namespace corvane::ini {
namespace {
constexpr std::size_t kBlock = 64 * 1024;
}

LineReader::LineReader(HANDLE file)
    : m_file(file), m_buffer(std::make_unique_for_overwrite<unsigned char[]>(kBlock)) {}

bool LineReader::Ensure(std::size_t count) {
    while (m_end - m_pos < count && !m_atEnd) {
        if (m_pos > 0) {
            std::memmove(m_buffer.get(), m_buffer.get() + m_pos, m_end - m_pos);
            m_end -= m_pos;
            m_pos = 0;
        }
        DWORD got = 0;
        if (!ReadFile(m_file, m_buffer.get() + m_end, static_cast<DWORD>(kBlock - m_end), &got,
                      nullptr) ||
            got == 0) {
            m_atEnd = true;  // a read that fails ends the input like the end of the file
            break;
        }
        m_end += got;
    }
    return m_end - m_pos >= count;
}

bool LineReader::Skip(std::size_t count) {
    if (!Ensure(count)) return false;
    m_pos += count;
    return true;
}

bool LineReader::StartsWithUtf16Mark() {
    return Ensure(2) && m_buffer[m_pos] == 0xFF && m_buffer[m_pos + 1] == 0xFE;
}

template <typename Unit, typename Line>
bool LineReader::NextLine(Line& line) {
    constexpr std::size_t kSize = sizeof(Unit);
    auto load = [](const unsigned char* p) -> Unit {
        if constexpr (kSize == 1)
            return *p;
        else
            return static_cast<Unit>(p[0] | (p[1] << 8));
    };
    line.clear();
    for (;;) {
        if (!Ensure(kSize)) return !line.empty();
        const unsigned char* p = m_buffer.get() + m_pos;
        std::size_t units = (m_end - m_pos) / kSize;
        std::size_t i = 0;
        while (i < units) {
            // Runs of ordinary units are appended at once; only units up to CR need a look.
            std::size_t run = i;
            while (run < units && load(p + run * kSize) > 0x0D) ++run;
            if constexpr (kSize == 1) {
                line.append(reinterpret_cast<const char*>(p + i), run - i);
            } else {
                for (std::size_t j = i; j < run; ++j)
                    line.push_back(static_cast<typename Line::value_type>(load(p + j * kSize)));
            }
            i = run;
            if (i == units) break;
            Unit u = load(p + i * kSize);
            if (u == 0x0D || u == 0x0A) break;
            if (u != 0) line.push_back(static_cast<typename Line::value_type>(u));
            ++i;
        }
        m_pos += i * kSize;
        if (i == units) continue;
        Unit end = load(p + i * kSize);
        m_pos += kSize;
        if (end == 0x0D && Ensure(kSize) && load(m_buffer.get() + m_pos) == 0x0A) m_pos += kSize;
        return true;
    }
}

bool LineReader::NextByteLine(std::string_view& line) {
    // A line that lies whole in the buffer, ended by LF or by CR with its next byte buffered,
    // and holds no unit that needs a look (tab aside) is handed out where it stands.
    const unsigned char* p = m_buffer.get() + m_pos;
    std::size_t left = m_end - m_pos;
    std::size_t i = 0;
    while (i < left && (p[i] > 0x0D || p[i] == 0x09)) ++i;
    if (i < left && (p[i] == 0x0A || (p[i] == 0x0D && i + 1 < left))) {
        line = std::string_view(reinterpret_cast<const char*>(p), i);
        m_pos += i + 1;
        if (p[i] == 0x0D && p[i + 1] == 0x0A) ++m_pos;
        return true;
    }
    bool more = NextLine<unsigned char>(m_bytes);
    line = m_bytes;
    return more;
}

bool LineReader::NextUnitLine(std::u16string_view& line) {
    bool more = NextLine<char16_t>(m_units);
    line = m_units;
    return more;
}

FileWriter::FileWriter(HANDLE file) : m_file(file) {
    m_pending.reserve(kBlock);
}

bool FileWriter::Write(std::string_view bytes) {
    m_pending.append(bytes);
    if (m_pending.size() >= kBlock) Flush();
    return !m_failed;
}

bool FileWriter::Flush() {
    if (!m_pending.empty() && !m_failed) {
        const char* p = m_pending.data();
        std::size_t left = m_pending.size();
        while (left > 0 && !m_failed) {
            auto chunk = static_cast<DWORD>(left > (1u << 30) ? (1u << 30) : left);
            if (!WriteFile(m_file, p, chunk, nullptr, nullptr)) m_failed = true;
            p += chunk;
            left -= chunk;
        }
    }
    m_pending.clear();
    return !m_failed;
}

}  // namespace corvane::ini
