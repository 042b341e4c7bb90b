#pragma once
// Buffered reading and writing of an open file handle for the INI document, so that lines are
// split and written in blocks rather than with one system call per unit. Neither owns the
// handle. Internal to the INI code.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include <platform/base/types.h>

namespace corvane::ini {

class LineReader {
public:
    explicit LineReader(HANDLE file);

    // Sets `line` to the next line of single-byte units (false: the file holds no further
    // line); the view lasts until the next call. CR LF, CR alone and LF alone each end a line and
    // are not part of it; zero units are dropped; the end of the file, or a read that fails, ends
    // the last line.
    bool NextByteLine(std::string_view& line);
    // The same for 16-bit little-endian units; an odd last byte is ignored.
    bool NextUnitLine(std::u16string_view& line);
    // Passes over `count` bytes; false when the file ends first.
    bool Skip(std::size_t count);
    // Whether the file begins with the bytes FF FE; call before reading anything.
    bool StartsWithUtf16Mark();

private:
    // At least `count` bytes buffered unless the file ends (or fails) first.
    bool Ensure(std::size_t count);
    template <typename Unit, typename Line>
    bool NextLine(Line& line);

    HANDLE m_file;
    std::unique_ptr<unsigned char[]> m_buffer;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    bool m_atEnd = false;
    std::string m_bytes;
    std::u16string m_units;
};

class FileWriter {
public:
    explicit FileWriter(HANDLE file);

    // Queues `bytes`; false once any write to the file has failed.
    bool Write(std::string_view bytes);
    // Writes what is queued; false when this or any earlier write failed.
    bool Flush();

private:
    HANDLE m_file;
    std::string m_pending;
    bool m_failed = false;
};

}  // namespace corvane::ini
