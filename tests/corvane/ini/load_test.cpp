#include <corvane/ini/CIniDocument.h>

#include <fcntl.h>
#include <sys/resource.h>

#include <clocale>
#include <fstream>

#include <gtest/gtest.h>
#include <platform/kernel/error.h>
#include <tests/support/failing_read_mount.h>

#include "ini_test_support.h"

#if defined(__SANITIZE_ADDRESS__)
#define CORVANE_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVANE_TEST_ASAN 1
#endif
#endif

namespace {

std::string Utf16LE(std::u16string_view units) {
    std::string out;
    for (char16_t u : units) {
        out.push_back(static_cast<char>(u & 0xFF));
        out.push_back(static_cast<char>(u >> 8));
    }
    return out;
}

// The file's lines as "section|key|value|comment|used" after loading `bytes`.
std::string LoadBytes(const std::string& bytes, int* unicode = nullptr) {
    TempDir dir;
    WriteBytes(dir / "f.ini", bytes);
    CIniDocument doc;
    EXPECT_EQ(doc.Load(dir.Wide("f.ini").c_str(), nullptr), 1);
    if (unicode) *unicode = doc.IsUnicode();
    return Describe(EntriesOf(doc));
}

class IniLoad : public ::testing::Test {
protected:
    // Bytes above 0x7F mean the test's own code page, never the machine's.
    ScopedThreadLocale m_locale{1033};
};

TEST_F(IniLoad, EveryLineEndEndsOneLine) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string lines;
    } cases[] = {
        {"empty", "", ""},
        {"no line end", "k=v", "|k|v||0\n"},
        {"CR LF CR LF", "k=v\r\n\r\n", "|k|v||0\n||||0\n"},
        {"LF only", "[A]\nk=v\n", "A||||0\n|k|v||0\n"},
        {"CR only", "[A]\rk=v\r", "A||||0\n|k|v||0\n"},
        {"mixed", "a=1\r\nb=2\rc=3\nd=4", "|a|1||0\n|b|2||0\n|c|3||0\n|d|4||0\n"},
        {"CR CR LF", "a=1\r\r\nb=2", "|a|1||0\n||||0\n|b|2||0\n"},
        {"LF CR", "a=1\n\rb=2", "|a|1||0\n||||0\n|b|2||0\n"},
        {"zero units dropped", std::string("k\0=v\0\0\r\n", 8), "|k|v||0\n"},
        // Nothing of the text, yet bytes of the file: a blank line, so that a save keeps them.
        {"only zeros", std::string("\0\0", 2), "||||0\n"},
        {"comment only", "; a word\r\n", "||| a word|0\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(LoadBytes(c.bytes), c.lines) << c.name;
}

TEST_F(IniLoad, LinesLongerThan1023UnitsStayWhole) {
    std::string value(3000, 'x');
    EXPECT_EQ(LoadBytes("k=" + value + "\r\nn=1"), "|k|" + value + "||0\n|n|1||0\n");
    std::u16string wide = u"k=" + std::u16string(3000, u'\x4E2D') + u"\r\n";
    int unicode = 0;
    std::string lines = LoadBytes("\xFF\xFE" + Utf16LE(wide), &unicode);
    EXPECT_EQ(unicode, 1);
    EXPECT_EQ(lines.size(), std::string("|k|||0\n").size() + 3000 * 3);
}

// The file is read in blocks of 64 KB: a line end split across two blocks is still one line end.
TEST_F(IniLoad, LineEndsAtTheEdgeOfAReadBlock) {
    constexpr int kBlock = 64 * 1024;
    for (const char* end : {"\r\n", "\r", "\n"}) {
        for (int shift : {-1, 0, 1}) {
            SCOPED_TRACE(::testing::Message() << "end "
                                              << (end[0] == '\n' ? "LF"
                                                  : end[1]       ? "CR LF"
                                                                 : "CR")
                                              << " shift " << shift);
            // ANSI: the first byte of the line end at the block's last byte, give or take one.
            const std::string value(kBlock - 1 - 2 + shift, 'x');
            EXPECT_EQ(LoadBytes("k=" + value + end + "n=1"), "|k|" + value + "||0\n|n|1||0\n");
            // UTF-16 after its 2-byte mark: the line end's first unit in the block's last unit.
            const std::u16string wide(kBlock / 2 - 1 - 1 - 2 + shift, u'y');
            std::u16string line = u"k=" + wide;
            for (const char* c = end; *c; ++c) line.push_back(static_cast<char16_t>(*c));
            const std::string expected = "|k|" + std::string(wide.size(), 'y') + "||0\n|n|1||0\n";
            EXPECT_EQ(LoadBytes("\xFF\xFE" + Utf16LE(line + u"n=1")), expected);
        }
    }
}

TEST_F(IniLoad, Utf16WithItsMarkAndWithoutIt) {
    int unicode = 0;
    std::string bytes = "\xFF\xFE" + Utf16LE(u"[\x670D\x52A1]\r\nIP=1.2.3.4 ;\x6CE8\r\n");
    EXPECT_EQ(LoadBytes(bytes, &unicode), "服务||||0\n|IP|1.2.3.4|注|0\n");
    EXPECT_EQ(unicode, 1);
    EXPECT_EQ(LoadBytes("\xFF\xFE", &unicode), "");  // the mark alone
    EXPECT_EQ(unicode, 1);
    EXPECT_EQ(LoadBytes("\xFF\xFE" + Utf16LE(u"a=1") + "\x62", &unicode), "|a|1||0\n");  // odd byte
    EXPECT_EQ(LoadBytes("\xFF", &unicode), "||||0\n");  // one byte: ANSI, a word alone
    EXPECT_EQ(unicode, 0);
}

TEST_F(IniLoad, OtherMarksAreReadAsAnsiText) {
    // Under code page 1252 the marks' bytes are ordinary letters of the first line.
    EXPECT_EQ(LoadBytes("\xFE\xFFk=v"), "|\xC3\xBE\xC3\xBFk|v||0\n");
    EXPECT_EQ(LoadBytes("\xEF\xBB\xBF[A]"), "A||||0\n");
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    {
        ScopedThreadLocale processLocale(LOCALE_USER_DEFAULT);
        EXPECT_EQ(LoadBytes("\xEF\xBB\xBFk=v"),
                  "|\xEF\xBB\xBFk|v||0\n");  // U+FEFF is not white space
    }
    std::setlocale(LC_CTYPE, "C");
}

TEST_F(IniLoad, AnsiFilesUseTheThreadsCodePage) {
    {
        ScopedThreadLocale chinese(2052);
        EXPECT_EQ(LoadBytes("[\xB7\xFE\xCE\xF1\xC6\xF7]\r\n\xC3\xFB=\xD6\xB5\r\nbad=\x81\r\n"),
                  "服务器||||0\n|名|值||0\n|bad|\xEF\xBF\xBD||0\n");
    }
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    {
        ScopedThreadLocale processLocale(LOCALE_USER_DEFAULT);
        EXPECT_EQ(LoadBytes("[\xE6\x9C\x8D]\nk=\xE5\x80\xBC\xFF\n"),
                  "服||||0\n|k|值\xEF\xBF\xBD||0\n");
    }
    std::setlocale(LC_CTYPE, "C");
}

// A program can name its code page in the environment and keep its locale; SetThreadLocale
// still decides for a thread that chose one.
TEST_F(IniLoad, TheEnvironmentCanNameTheCodePage) {
    const std::string gbk = "[\xB7\xFE\xCE\xF1\xC6\xF7]\r\nPort=\xA3\xB8\xA3\xB0\r\n";
    const std::string lost = "\xEF\xBF\xBD";  // U+FFFD in the description's UTF-8
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    {
        ScopedThreadLocale processLocale(LOCALE_USER_DEFAULT);
        EXPECT_EQ(LoadBytes(gbk), lost + lost + lost + lost + lost + lost + "||||0\n|Port|" + lost +
                                      lost + lost + lost + "||0\n");
        for (const char* unknown : {"12345", "936x", ""}) {
            ScopedEnvironment ignored("CORVANE_ANSI_CODE_PAGE", unknown);
            EXPECT_EQ(GetACP(), 65001u) << unknown;  // the process locale's
        }
        ScopedEnvironment chinese("CORVANE_ANSI_CODE_PAGE", "936");
        EXPECT_EQ(GetACP(), 936u);
        EXPECT_EQ(LoadBytes(gbk), "服务器||||0\n|Port|８０||0\n");
        ScopedThreadLocale western(1033);
        EXPECT_EQ(GetACP(), 1252u);
    }
    std::setlocale(LC_CTYPE, "C");
}

TEST_F(IniLoad, MissingFileOrNullPath) {
    TempDir dir;
    CIniDocument doc;
    std::wstring missing = dir.Wide("missing.ini");
    EXPECT_EQ(doc.Load(missing.c_str(), L"/mirror.ini"), 0);
    EXPECT_EQ(doc.EntryCount(), 0u);
    EXPECT_EQ(doc.FilePath(), missing);
    EXPECT_EQ(doc.MirrorPath(), L"/mirror.ini");

    WriteBytes(dir / "f.ini", "k=v");
    ASSERT_EQ(doc.Load(dir.Wide("f.ini").c_str(), nullptr), 1);
    EXPECT_EQ(doc.Load(nullptr, nullptr), 0);
    EXPECT_EQ(doc.EntryCount(), 0u);
    EXPECT_EQ(doc.FilePath(), dir.Wide("f.ini"));
    EXPECT_EQ(doc.MirrorPath(), L"");
}

// The address space the process holds now, from /proc.
std::size_t AddressSpaceNow() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmSize:", 0) == 0) return std::stoul(line.substr(7)) * 1024;
    }
    return 0;
}

// A file the document cannot hold answers 0 and leaves it as it was (content, paths, encoding):
// one over 2 GiB before anything is read, one whose lines need more memory than there is. Each
// load runs in a child process under an address-space limit. AddressSanitizer reserves far more
// address space than such a limit allows, so that build leaves this test to the default one.
TEST_F(IniLoad, AFileItCannotHoldLeavesTheDocumentAsItWas) {
#ifdef CORVANE_TEST_ASAN
    GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
#endif
    TempDir dir;
    WriteBytes(dir / "small.ini", "\xFF\xFE" + Utf16LE(u"[S]\r\nk=v\r\n"));
    {
        int fd = ::open((dir / "huge.ini").c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t{5} << 30), 0);  // 5 GB, sparse: nothing on the disk
        ::close(fd);
    }
    // 64 Mi line ends: 64 MB of file whose lines take 1 GiB to keep.
    WriteBytes(dir / "lines.ini", std::string(std::size_t{64} << 20, '\n'));

    struct Case {
        const char* file;
        std::size_t spare;  // address space allowed beyond what the child holds
        DWORD error;
    } cases[] = {
        {"huge.ini", std::size_t{3} << 30, ERROR_FILE_TOO_LARGE},
        {"lines.ini", std::size_t{384} << 20, ERROR_NOT_ENOUGH_MEMORY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string failure = InChildProcess([&]() -> std::string {
            CIniDocument doc;
            const std::wstring small = dir.Wide("small.ini");
            if (doc.Load(small.c_str(), nullptr) != 1) return "the small file did not load";
            doc.SetString(L"S", L"n", L"1", nullptr);
            const std::string before = Describe(EntriesOf(doc));
            struct rlimit limit = {AddressSpaceNow() + c.spare, RLIM_INFINITY};
            if (::setrlimit(RLIMIT_AS, &limit) != 0) return "setrlimit failed";
            int result = doc.Load(dir.Wide(c.file).c_str(), L"/mirror.ini");
            DWORD error = GetLastError();
            if (result != 0) return "Load answered " + std::to_string(result);
            if (error != c.error) return "last error " + std::to_string(error);
            if (Describe(EntriesOf(doc)) != before || doc.FilePath() != small ||
                doc.MirrorPath() != L"" || doc.IsUnicode() != 1)
                return "the document changed:\n" + Describe(EntriesOf(doc));
            if (doc.GetString(L"S", L"k", L"", nullptr, 0) != L"v") return "k lost";
            return "";
        });
        EXPECT_EQ(failure, "");
    }
}

// A file whose reading fails part-way (as on a failing disk: here a file system whose file fails
// its reads past the first 4 KiB) answers 0 with the read's error and leaves the document as it
// was, so that a later Save cannot write the part read over the whole file. The file system is
// mounted in a child process of its own mount namespace.
TEST_F(IniLoad, AReadThatFailsPartWayLeavesTheDocumentAsItWas) {
    if (::geteuid() != 0 || ::access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "needs root and /dev/fuse to mount a file system whose reads fail";
    TempDir dir;
    WriteBytes(dir / "small.ini", "[S]\r\nk=v\r\n");
    std::filesystem::create_directory(dir / "failing");
    std::string whole = "[Far]\r\n";
    for (int i = 0; whole.size() < 12000; ++i) whole += "key" + std::to_string(i) + "=value\r\n";

    const std::string failure = InChildProcess([&]() -> std::string {
        if (std::string problem = test_support::EnterPrivateMountNamespace(); !problem.empty())
            return "skip: " + problem;
        test_support::FailingReadMount mount((dir / "failing").string(), "f.ini", whole, 4096);
        if (!mount.Problem().empty()) return mount.Problem();
        const std::wstring failing = dir.Wide("failing/f.ini");

        CIniDocument doc;
        const std::wstring small = dir.Wide("small.ini");
        if (doc.Load(small.c_str(), nullptr) != 1) return "the small file did not load";
        doc.SetString(L"S", L"n", L"1", nullptr);
        const std::string before = Describe(EntriesOf(doc));
        SetLastError(ERROR_SUCCESS);
        const int result = doc.Load(failing.c_str(), L"/mirror.ini");
        const DWORD error = GetLastError();
        if (result != 0) return "Load answered " + std::to_string(result);
        if (error != platform::ErrorFromErrno(EIO)) return "last error " + std::to_string(error);
        if (Describe(EntriesOf(doc)) != before || doc.FilePath() != small ||
            doc.MirrorPath() != L"")
            return "the document changed:\n" + Describe(EntriesOf(doc));
        return "";
    });
    if (failure.rfind("skip: ", 0) == 0) GTEST_SKIP() << failure;
    EXPECT_EQ(failure, "");
}

TEST_F(IniLoad, ReloadReplacesContentAndEncoding) {
    TempDir dir;
    WriteBytes(dir / "u.ini", "\xFF\xFE" + Utf16LE(u"a=1\r\nb=2"));
    WriteBytes(dir / "a.ini", "c=3");
    CIniDocument doc;
    ASSERT_EQ(doc.Load(dir.Wide("u.ini").c_str(), nullptr), 1);
    EXPECT_EQ(doc.IsUnicode(), 1);
    ASSERT_EQ(doc.Load(dir.Wide("a.ini").c_str(), nullptr), 1);
    EXPECT_EQ(doc.IsUnicode(), 0);
    EXPECT_EQ(Describe(EntriesOf(doc)), "|c|3||0\n");
    EXPECT_EQ(doc.CurrentSection(), doc.FirstEntry());
}

TEST_F(IniLoad, SetFilePathsLearnsTheEncodingAndKeepsItForAMissingFile) {
    TempDir dir;
    WriteBytes(dir / "u.ini", "\xFF\xFE");
    CIniDocument doc;
    EXPECT_EQ(doc.SetFilePaths(nullptr, nullptr), 0);
    EXPECT_EQ(doc.SetFilePaths(dir.Wide("u.ini").c_str(), L"/m.ini"), 1);
    EXPECT_EQ(doc.IsUnicode(), 1);
    EXPECT_EQ(doc.SetFilePaths(dir.Wide("missing.ini").c_str(), nullptr), 1);
    EXPECT_EQ(doc.IsUnicode(), 1);  // nothing to look at: the encoding stays
    EXPECT_EQ(doc.FilePath(), dir.Wide("missing.ini"));
    EXPECT_EQ(doc.MirrorPath(), L"");
}

}  // namespace
