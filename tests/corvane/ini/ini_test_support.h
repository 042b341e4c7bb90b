#pragma once
// What the INI tests share: a temporary directory and file bytes, documents as readable text,
// and a scoped code page.
#include <tests/platform/kernel/temp_dir.h>

#include <vector>

#include <corvane/ini/CIniDocument.h>
#include <platform/kernel/internal/wide_path.h>

// Wide text as UTF-8, for failure messages.
inline std::string Utf8(std::wstring_view text) {
    return platform::PathToBytes(text);
}

inline std::vector<SIniEntry> EntriesOf(const CIniDocument& doc) {
    return doc.Entries();
}

// The position of the `index`-th line of `doc`.
inline CIniDocument::Position PositionOf(const CIniDocument& doc, std::size_t index) {
    CIniDocument::Position p = doc.FirstEntry();
    while (index-- > 0) p = doc.NextEntry(p);
    return p;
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

// Sets an environment variable for the life of the object.
#include <cstdlib>

class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        ::setenv(name, value, 1);
    }
    ~ScopedEnvironment() {
        if (m_old.empty())
            ::unsetenv(m_name);
        else
            ::setenv(m_name, m_old.c_str(), 1);
    }

private:
    const char* m_name;
    std::string m_old;
};
