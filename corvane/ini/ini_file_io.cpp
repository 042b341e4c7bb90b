#include <corvane/ini/internal/ini_file_io.h>

#include <algorithm>
#include <cstring>

#include <platform/kernel/error.h>
#include <platform/kernel/file.h>

namespace corvane::ini {
namespace {
constexpr std::size_t kBlock = 64 * 1024;
constexpr std::size_t kMaxCall = std::size_t{1} << 30;  // bytes for one ReadFile or WriteFile call

FileBytes Failed(DWORD error) {
    FileBytes bytes;
    bytes.error = error;
    return bytes;
}
}  // namespace

FileBytes ReadWholeFile(HANDLE file, std::size_t limit) {
    DWORD high = 0;
    DWORD low = GetFileSize(file, &high);
    std::size_t expected = low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR
                               ? 0
                               : (static_cast<std::size_t>(high) << 32) | low;
    if (expected > limit) return Failed(ERROR_FILE_TOO_LARGE);
    FileBytes bytes;
    std::size_t capacity = expected;
    bytes.data = std::make_unique_for_overwrite<char[]>(capacity);
    for (;;) {
        if (bytes.size == capacity) {
            // Full: either the end, or a file that grew. A small read tells them apart before
            // the buffer is doubled.
            char probe[4096];
            DWORD got = 0;
            if (!ReadFile(file, probe, sizeof probe, &got, nullptr)) return Failed(GetLastError());
            if (got == 0) break;
            if (bytes.size + got > limit) return Failed(ERROR_FILE_TOO_LARGE);
            std::size_t larger = std::min(capacity + capacity / 2 + sizeof probe, limit);
            auto grown = std::make_unique_for_overwrite<char[]>(larger);
            std::memcpy(grown.get(), bytes.data.get(), bytes.size);
            std::memcpy(grown.get() + bytes.size, probe, got);
            bytes.data = std::move(grown);
            bytes.size += got;
            capacity = larger;
            continue;
        }
        std::size_t want = capacity - bytes.size;
        if (want > kMaxCall) want = kMaxCall;
        DWORD got = 0;
        if (!ReadFile(file, bytes.data.get() + bytes.size, static_cast<DWORD>(want), &got, nullptr))
            return Failed(GetLastError());
        if (got == 0) break;
        bytes.size += got;
    }
    return bytes;
}

FileWriter::FileWriter(HANDLE file) : m_file(file) {
    m_pending.reserve(kBlock);
}

bool FileWriter::Write(std::string_view bytes) {
    if (m_pending.size() + bytes.size() > kBlock) {
        Flush();
        if (bytes.size() >= kBlock) {
            WriteThrough(bytes);
            return !m_failed;
        }
    }
    m_pending.append(bytes);
    return !m_failed;
}

void FileWriter::WriteThrough(std::string_view bytes) {
    while (!bytes.empty() && !m_failed) {
        std::size_t chunk = bytes.size() > kMaxCall ? kMaxCall : bytes.size();
        if (!WriteFile(m_file, bytes.data(), static_cast<DWORD>(chunk), nullptr, nullptr))
            m_failed = true;
        bytes.remove_prefix(chunk);
    }
}

bool FileWriter::Flush() {
    if (!m_failed) WriteThrough(m_pending);
    m_pending.clear();
    return !m_failed;
}

}  // namespace corvane::ini
