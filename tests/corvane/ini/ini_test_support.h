#pragma once
// A fresh directory under the system's temporary directory, removed with all it holds.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvane-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        m_path = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::wstring Wide(const std::string& name = "") const {
        return name.empty() ? m_path.wstring() : (m_path / name).wstring();
    }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

#include <vector>

#include <corvane/ini/CIniDocument.h>
#include <platform/kernel/wide_path.h>

// Wide text as UTF-8, for failure messages.
inline std::string Utf8(std::wstring_view text) {
    return platform::PathToBytes(text);
}

inline std::vector<SIniEntry> EntriesOf(const CIniDocument& doc) {
    return std::vector<SIniEntry>(doc.Entries().begin(), doc.Entries().end());
}

// Entries as "section|key|value|comment|used" lines, for readable comparisons.
inline std::string Describe(const std::vector<SIniEntry>& entries) {
    std::string out;
    for (const SIniEntry& e : entries) {
        out += Utf8(e.section) + "|" + Utf8(e.key) + "|" + Utf8(e.value) + "|" + Utf8(e.comment) +
               "|" + std::to_string(e.used) + "\n";
    }
    return out;
}

// Gives the calling thread an ANSI code page for the life of the object.
#include <platform/kernel/code_page.h>

class ScopedThreadLocale {
public:
    explicit ScopedThreadLocale(LCID lcid) { SetThreadLocale(lcid); }
    ~ScopedThreadLocale() { SetThreadLocale(LOCALE_USER_DEFAULT); }
};
