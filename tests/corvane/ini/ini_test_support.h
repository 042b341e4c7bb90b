#pragma once
// What the INI tests share: a temporary directory and file bytes, documents as readable text,
// and a scoped code page.
#include <tests/platform/kernel/temp_dir.h>

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>
#include <functional>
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

// Runs `body` in a child process (for limits and identities that must not reach the test
// itself) and answers what it answered: empty for success, else what went wrong.
inline std::string InChildProcess(const std::function<std::string()>& body) {
    int report[2];
    if (::pipe(report) != 0) return "pipe failed";
    pid_t child = ::fork();
    if (child < 0) return "fork failed";
    if (child == 0) {
        ::close(report[0]);
        std::string failure;
        try {
            failure = body();
        } catch (const std::exception& e) {
            failure = std::string("an exception escaped: ") + e.what();
        }
        bool sent = ::write(report[1], failure.data(), failure.size()) ==
                    static_cast<ssize_t>(failure.size());
        ::_exit(sent ? 0 : 1);
    }
    ::close(report[1]);
    std::string failure;
    char buffer[256];
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) failure.append(buffer, n);
    ::close(report[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) return "the child died of signal " + std::to_string(WTERMSIG(status));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child failed";
    return failure;
}

// For tests of what a user without privileges may do, when they run as root (as CI does): the
// tree at `path` is given to "nobody", and a child process becomes that user. As any other user
// nothing changes hands and the child stays who it is.
inline uid_t UnprivilegedUid() {
    const passwd* user = ::getpwnam("nobody");
    return user ? user->pw_uid : 65534;
}
inline void GiveToUnprivilegedUser(const std::filesystem::path& path) {
    if (::geteuid() != 0) return;
    const uid_t uid = UnprivilegedUid();
    ::lchown(path.c_str(), uid, uid);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
        ::lchown(entry.path().c_str(), uid, uid);
}
// In the child: empty when it now runs without privileges, else what failed.
inline std::string BecomeUnprivilegedUser() {
    if (::geteuid() != 0) return "";
    const uid_t uid = UnprivilegedUid();
    if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0)
        return "could not become an unprivileged user";
    return "";
}
