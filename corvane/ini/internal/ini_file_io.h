#pragma once
// Reading and writing an open file handle for the INI document: the whole file into one buffer,
// and writes gathered into blocks rather than one system call per line. Neither owns the
// handle. Internal to the INI code.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include <platform/base/types.h>

namespace corvane::ini {

// The file's bytes from its current position to its end, in a buffer of just that size (it
// grows only when the file does while it is read). No bytes and an `error` instead when the
// input is not whole: ERROR_FILE_TOO_LARGE for a file of more than `limit` bytes (found before
// reading, or once it grows past it), or the last error of a read that failed part-way, so that
// a cut-off file is never taken for the whole one. Throws std::bad_alloc when the buffer
// cannot be had.
struct FileBytes {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
    DWORD error = 0;  // ERROR_SUCCESS when the bytes are the whole file
};
FileBytes ReadWholeFile(HANDLE file, std::size_t limit);

class FileWriter {
public:
    explicit FileWriter(HANDLE file);

    // Queues `bytes` (a long run goes to the file at once); false once any write has failed.
    bool Write(std::string_view bytes);
    // Writes what is queued; false when this or any earlier write failed.
    bool Flush();

private:
    void WriteThrough(std::string_view bytes);

    HANDLE m_file;
    std::string m_pending;
    bool m_failed = false;
};

}  // namespace corvane::ini
