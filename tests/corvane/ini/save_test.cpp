#include <corvane/ini/CIniDocument.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <platform/kernel/error.h>

#include "ini_test_support.h"

using namespace std::string_literals;

namespace {

class IniSave : public ::testing::Test {
protected:
    void Load(const std::string& text, const wchar_t* mirror = nullptr) {
        WriteBytes(m_dir / "f.ini", text);
        ASSERT_EQ(m_doc.Load(m_dir.Wide("f.ini").c_str(), mirror), 1);
    }
    std::string Saved() const { return ReadBytes(m_dir / "f.ini"); }

    ScopedThreadLocale m_locale{1033};
    TempDir m_dir;
    CIniDocument m_doc;
};

TEST_F(IniSave, CommentsOfHeadersAndKeysLineUp) {
    struct Case {
        int unitsBefore;
        int tabs;
    } cases[] = {{18, 4}, {47, 1}, {48, 0}, {49, 1}, {55, 1}, {56, 0}, {63, 0}, {64, 0}, {90, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unitsBefore);
        CIniDocument doc;
        doc.Load(m_dir.Wide("none.ini").c_str(), nullptr);
        std::wstring value(c.unitsBefore - 2, L'v');  // "k=" and the value
        doc.SetString(L"S", L"k", value.c_str(), L"c");
        ASSERT_EQ(doc.Save(0, m_dir.Wide("out.ini").c_str()), 1);
        std::string expected = "\r\n[S]\r\nk=" + std::string(value.begin(), value.end()) +
                               std::string(c.tabs, '\t') + "  ;c\r\n";
        EXPECT_EQ(ReadBytes(m_dir / "out.ini"), expected);
    }
}

TEST_F(IniSave, OnlyAChangedLineTakesTheFixedLayout) {
    Load("[Server] ;net\r\n  ServerPort = 0 ;port\r\n;   free text\r\n\r\nword\r\n=v\r\n");
    m_doc.SetString(L"Server", L"serverport", L"0", nullptr);
    ASSERT_EQ(m_doc.Save(0, nullptr), 1);
    EXPECT_EQ(
        Saved(),
        "[Server] ;net\r\nserverport=0\t\t\t\t\t  ;port\r\n;   free text\r\n\r\nword\r\n=v\r\n");
}

// Load, change a value, save, twice: the first save keeps every line it did not change byte for
// byte, and the second gives the same bytes, for lines of every shape the grammar takes.
TEST_F(IniSave, SavesAreIdempotentForEveryKindOfLine) {
    const std::string lines[] = {
        "Name[de]=x",  // a header and a key at once
        "[s]=v",
        "Icon[en_GB]=a;b",
        "k=[x]",
        "[a;b]",
        "=v",
        "word",
        "# a note",
        "[abc",
        "]x[y",
        "  [Net]  ;c",
        "  k = v ; c",
        "k=v;",
        "a=b=c",
        "\t",
        std::string("k\0=v", 5),
        "key: value",  // another dialect's key line
        "x\xFF\xFE\x81 not text",
    };
    for (const std::string& line : lines) {
        for (const char* end : {"\r\n", "\n", "\r"}) {
            SCOPED_TRACE(::testing::Message() << '"' << line << "\" ending " << (int)end[0]);
            const std::string before = line + end + "[Z]" + end + "z=1" + end;
            Load(before);
            m_doc.SetString(L"Z", L"z", L"2", nullptr);
            ASSERT_EQ(m_doc.Save(0, nullptr), 1);
            const std::string first = Saved();
            EXPECT_EQ(first, line + end + "[Z]" + end + "z=2" + end);

            ASSERT_EQ(m_doc.Load(m_dir.Wide("f.ini").c_str(), nullptr), 1);
            m_doc.SetString(L"Z", L"z", L"2", nullptr);
            ASSERT_EQ(m_doc.Save(0, nullptr), 1);
            EXPECT_EQ(Saved(), first);
        }
    }
}

// Lines the grammar does not recognise read as blank lines, as before, and come back as they were.
TEST_F(IniSave, UnrecognisedLinesAreWrittenBackAsTheyWere) {
    const std::string file =
        "; setup information file\r\n[Version]\r\nSignature=\"$Chicago$\"\r\n"
        "This text explains the section\r\n  and goes on here\r\n# hash comment\r\n"
        "[Strings]\r\nmsg: a colon value\r\n";
    Load(file);
    std::vector<SIniEntry> read = EntriesOf(m_doc);
    EXPECT_EQ(read[3], SIniEntry{});
    EXPECT_EQ(m_doc.GetString(L"Strings", L"msg", L"none", nullptr, 1), L"none");
    ASSERT_EQ(m_doc.Save(0, nullptr), 1);
    // The new key goes where keys go: after the (empty) run of keys under the header.
    EXPECT_EQ(Saved(),
              "; setup information file\r\n[Version]\r\nSignature=\"$Chicago$\"\r\n"
              "This text explains the section\r\n  and goes on here\r\n# hash comment\r\n"
              "[Strings]\r\nmsg=none\r\nmsg: a colon value\r\n");
}

// An LF-only file (a .desktop file) gets LF lines; a last line without a line end keeps lacking
// one unless a line is written after it.
TEST_F(IniSave, NewLinesFollowTheFilesLineEnds) {
    struct Case {
        const char* name;
        std::string file;
        const wchar_t *section, *key;
        std::string saved;
    } cases[] = {
        {"LF file", "[Desktop Entry]\nName=App\nName[de]=Anwendung\n# c\n", L"Desktop Entry",
         L"Exec", "[Desktop Entry]\nName=App\nExec=1\nName[de]=Anwendung\n# c\n"},
        {"LF file, new section", "a=1\n", L"S", L"k", "a=1\n\n[S]\nk=1\n"},
        {"no line end, changed", "[S]\r\nk=0", L"S", L"k", "[S]\r\nk=1"},
        {"no line end, followed", "[S]\r\nk=0", L"S", L"n", "[S]\r\nk=0\r\nn=1\r\n"},
        {"no line end at all", "k=0", L"T", L"n", "k=0\r\n\r\n[T]\r\nn=1\r\n"},
        // The added blank line must not join the CR before it into one CR LF.
        {"LF file ending in CR", "a=1\nb=2\r", L"S", L"k", "a=1\nb=2\r\r\n[S]\nk=1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.file);
        m_doc.SetString(c.section, c.key, L"1", nullptr);
        ASSERT_EQ(m_doc.Save(0, nullptr), 1);
        EXPECT_EQ(Saved(), c.saved);
    }
}

// Text that does not decode in the thread's code page (a GBK file read as UTF-8) is never
// written back as replacement characters: unchanged lines keep their bytes, and a changed line
// keeps the bytes of its comment and of a key that did not decode.
TEST_F(IniSave, BytesThatDoNotDecodeAreKept) {
    ScopedThreadLocale processLocale(LOCALE_USER_DEFAULT);
    ScopedEnvironment utf8("CORVANE_ANSI_CODE_PAGE", "65001");
    const std::string name = "\xB7\xFE\xCE\xF1";  // GBK for 服务
    Load("[" + name + "]\r\nPort=1 ;" + name + "\r\n" + name + " = 2\r\n");
    const std::wstring section = EntriesOf(m_doc)[0].section;
    const std::wstring key = EntriesOf(m_doc)[2].key;
    ASSERT_NE(section.find(L'\xFFFD'), std::wstring::npos);
    m_doc.SetString(section.c_str(), L"Port", L"8080", nullptr);
    m_doc.SetString(section.c_str(), key.c_str(), L"3", nullptr);
    m_doc.SetString(section.c_str(), L"New", L"\x540D", nullptr);
    ASSERT_EQ(m_doc.Save(0, nullptr), 1);
    EXPECT_EQ(Saved(), "[" + name + "]\r\nPort=8080\t\t\t\t\t  ;" + name + "\r\n" + name +
                           "=3\r\nNew=\xE5\x90\x8D\r\n");
}

TEST_F(IniSave, PathsSetToAFileOfTheOtherEncodingConvertEveryLine) {
    Load("[S]\r\nk = v ;c");
    WriteBytes(m_dir / "u.ini", "\xFF\xFE");
    ASSERT_EQ(m_doc.SetFilePaths(m_dir.Wide("u.ini").c_str(), nullptr), 1);
    ASSERT_EQ(m_doc.IsUnicode(), 1);
    m_doc.SetString(L"S", L"n", L"1", nullptr);
    ASSERT_EQ(m_doc.Save(0, nullptr), 1);
    std::string expected = "\xFF\xFE"s;
    for (char c : "[S]\r\nk = v ;c\r\nn=1\r\n"s) expected += std::string{c, '\0'};
    EXPECT_EQ(ReadBytes(m_dir / "u.ini"), expected);
    // A changed line keeps its comment.
    m_doc.SetString(L"S", L"k", L"2", nullptr);
    ASSERT_EQ(m_doc.Save(0, nullptr), 1);
    expected = "\xFF\xFE"s;
    for (char c : "[S]\r\nk=2\t\t\t\t\t\t  ;c\r\nn=1\r\n"s) expected += std::string{c, '\0'};
    EXPECT_EQ(ReadBytes(m_dir / "u.ini"), expected);
}

// Converting lines whose bytes did not decode would write replacement characters the save made
// itself: it answers 0 and the old file stays whole, unless the text that did not decode is a
// value being replaced.
TEST_F(IniSave, PathsSetToTheOtherEncodingRefuseTextThatDidNotDecode) {
    ScopedThreadLocale chinese(2052);  // 0x81 alone is half a GBK character
    struct Case {
        const char* name;
        std::string file;
        const wchar_t* key;
        int result;
        std::string saved;  // the UTF-16 file's text after the save
    } cases[] = {
        {"an unchanged line", "[S]\r\nbad=\x81\r\nk=v\r\n", L"k", 0, "old"},
        {"the comment of a changed line", "[S]\r\nk=v ;\x81\r\n", L"k", 0, "old"},
        {"a value replaced", "[S]\r\nk=\x81\r\n", L"k", 1, "[S]\r\nk=1\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.file);
        WriteBytes(m_dir / "u.ini", "\xFF\xFEo\0l\0d\0"s);
        ASSERT_EQ(m_doc.SetFilePaths(m_dir.Wide("u.ini").c_str(), nullptr), 1);
        m_doc.SetString(L"S", c.key, L"1", nullptr);
        EXPECT_EQ(m_doc.Save(0, nullptr), c.result);
        if (c.result == 0) {
            EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
        }
        std::string expected = "\xFF\xFE"s;
        for (char b : c.saved) expected += std::string{b, '\0'};
        EXPECT_EQ(ReadBytes(m_dir / "u.ini"), expected);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.path()), {}), 2);
    }
}

TEST_F(IniSave, AnUnchangedDocumentIsNotWritten) {
    Load("k = v\n");
    struct stat before;
    ::stat((m_dir / "f.ini").c_str(), &before);
    EXPECT_EQ(m_doc.GetString(L"A", L"b", L"c", nullptr, 0), L"c");
    EXPECT_EQ(m_doc.Save(0, nullptr), 1);
    struct stat after;
    ::stat((m_dir / "f.ini").c_str(), &after);
    EXPECT_EQ(Saved(), "k = v\n");
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
}

TEST_F(IniSave, NothingToWriteOrNowhereToWriteIt) {
    CIniDocument empty;
    empty.SetString(L"", L"k", L"v", nullptr);
    EXPECT_EQ(empty.Save(0, m_dir.Wide("x.ini").c_str()), 1);  // never modified

    CIniDocument pathless;
    pathless.SetString(L"S", L"k", L"v", nullptr);
    EXPECT_EQ(pathless.Save(0, nullptr), 0);
    EXPECT_EQ(pathless.Save(0, L""), 0);

    Load("");
    m_doc.SetString(L"S", L"k", L"v", nullptr);
    ASSERT_EQ(m_doc.Load(m_dir.Wide("f.ini").c_str(), nullptr), 1);  // modified, but no entries
    EXPECT_EQ(m_doc.Save(0, nullptr), 0);
}

TEST_F(IniSave, UsedOnlyKeepsFoundLinesBlankLinesAndComments) {
    Load(";top\r\n[A]\r\na=1\r\nb=2\r\n\r\n[B] ;sec\r\nc=3\r\n;inner\r\n=orphan\r\n");
    EXPECT_EQ(m_doc.GetString(L"A", L"b", L"", nullptr, 0), L"2");
    m_doc.SetString(L"C", L"new", L"n", nullptr);
    ASSERT_EQ(m_doc.Save(1, nullptr), 1);
    EXPECT_EQ(Saved(), ";top\r\n[A]\r\nb=2\r\n\r\n;inner\r\n\r\n[C]\r\nnew=n\r\n");
}

TEST_F(IniSave, Utf16DocumentsAreWrittenInUtf16) {
    std::string marked = "\xFF\xFE[\0S\0]\0\r\0\n\0"s;
    Load(marked);
    m_doc.SetString(L"S", L"\x540D", L"\x1F600", nullptr);
    ASSERT_EQ(m_doc.Save(0, nullptr), 1);
    EXPECT_EQ(Saved(), "\xFF\xFE[\0S\0]\0\r\0\n\0\x0D\x54=\0\x3D\xD8\x00\xDE\r\0\n\0"s);
}

// UTF-16 text is kept unit for unit: a surrogate without its other half reads as that unit, a
// lookup finds it, and a changed or added line writes it back as it was.
TEST_F(IniSave, LoneSurrogatesAreKeptUnitForUnit) {
    auto utf16 = [](std::u16string_view units) {
        std::string out;
        for (char16_t u : units) out += {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
        return out;
    };
    Load("\xFF\xFE" + utf16(u"[S]\r\nk\xD800=v\xDC00 ;c\xDBFF\r\nz=\xDFFF\r\n"));
    EXPECT_EQ(EntriesOf(m_doc)[1], (SIniEntry{0, L"", L"k\xD800", L"v\xDC00", L"c\xDBFF"}));
    EXPECT_EQ(m_doc.GetString(L"S", L"k\xD800", L"", nullptr, 0), L"v\xDC00");
    EXPECT_EQ(m_doc.LastValueDecoded(), 1);
    EXPECT_EQ(m_doc.GetString(L"S", L"z", L"", nullptr, 0), L"\xDFFF");
    m_doc.SetString(L"S", L"K\xD800", L"w\xDBFF", nullptr);
    m_doc.SetString(L"S", L"n\xDC00", L"x", nullptr);
    ASSERT_EQ(m_doc.Save(0, nullptr), 1);
    EXPECT_EQ(Saved(), "\xFF\xFE" + utf16(u"[S]\r\nK\xD800=w\xDBFF\t\t\t\t\t\t  ;c\xDBFF\r\n"
                                          u"z=\xDFFF\r\nn\xDC00=x\r\n"));
}

TEST_F(IniSave, LongTextIsWrittenWhole) {
    Load("");
    std::string value(10000, 'x');
    m_doc.SetString(L"S", L"k", std::wstring(value.begin(), value.end()).c_str(), nullptr);
    ASSERT_EQ(m_doc.Save(0, nullptr), 1);
    EXPECT_EQ(Saved(), "\r\n[S]\r\nk=" + value + "\r\n");
}

TEST_F(IniSave, MissingDirectoriesAreCreated) {
    CIniDocument doc;
    std::wstring path = m_dir.Wide("a/b/c/client.ini");
    EXPECT_EQ(doc.Load(path.c_str(), nullptr), 0);
    doc.GetString(L"Server", L"ServerIP", L"127.0.0.1", nullptr, 1);
    ASSERT_EQ(doc.Save(0, nullptr), 1);
    EXPECT_EQ(ReadBytes(m_dir / "a/b/c/client.ini"), "\r\n[Server]\r\nServerIP=127.0.0.1\r\n");
}

TEST_F(IniSave, AFileThatCannotBeCreatedGivesZero) {
    WriteBytes(m_dir / "plain", "x");
    m_doc.SetString(L"S", L"k", L"v", nullptr);
    EXPECT_EQ(m_doc.Save(0, m_dir.Wide("plain/sub/f.ini").c_str()), 0);
    EXPECT_EQ(ReadBytes(m_dir / "plain"), "x");
}

// A folder the user may not write, as an unprivileged user: a writable file in it is written in
// place, also through a symbolic link from elsewhere; a file that is not writable, or one that
// would have to be made, is not, and the folder gets nothing new.
TEST_F(IniSave, AReadOnlyFolderTakesSavesOfItsWritableFilesInPlace) {
    std::filesystem::create_directory(m_dir / "ro");
    for (const char* name : {"ro/w.ini", "ro/l.ini", "ro/r.ini"})
        WriteBytes(m_dir / name, "[S]\r\nk=old\r\n");
    ::chmod((m_dir / "ro/r.ini").c_str(), 0444);
    std::filesystem::create_symlink("ro/l.ini", m_dir / "link.ini");
    GiveToUnprivilegedUser(m_dir.path());
    ::chmod((m_dir / "ro").c_str(), 0555);

    struct Case {
        const char* name;
        const char* path;
        int result;
        const char* file;  // the file the path leads to, and its bytes after the save
        std::string after;
    } cases[] = {
        {"a writable file", "ro/w.ini", 1, "ro/w.ini", "[S]\r\nk=1\r\n"},
        {"through a link", "link.ini", 1, "ro/l.ini", "[S]\r\nk=2\r\n"},
        {"a read-only file", "ro/r.ini", 0, "ro/r.ini", "[S]\r\nk=old\r\n"},
        {"a new file", "ro/new.ini", 0, "ro/new.ini", ""},
    };
    std::string failure = InChildProcess([&]() -> std::string {
        if (std::string dropped = BecomeUnprivilegedUser(); !dropped.empty()) return dropped;
        std::string failures;
        int round = 0;
        for (const Case& c : cases) {
            CIniDocument doc;
            doc.Load(m_dir.Wide(c.path).c_str(), nullptr);
            doc.SetString(L"S", L"k", std::to_wstring(++round).c_str(), nullptr);
            int result = doc.Save(0, nullptr);
            if (result != c.result)
                failures +=
                    std::string(c.name) + ": Save answered " + std::to_string(result) + "\n";
        }
        return failures;
    });
    ::chmod((m_dir / "ro").c_str(), 0755);
    EXPECT_EQ(failure, "");
    for (const Case& c : cases) EXPECT_EQ(ReadBytes(m_dir / c.file), c.after) << c.name;
    EXPECT_TRUE(std::filesystem::is_symlink(m_dir / "link.ini"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir / "ro"), {}), 3);
}

// Hard links are one file under several names: a save through one name reaches every name, for
// the document and for its mirror, whether the file grows or shrinks.
TEST_F(IniSave, ASaveReachesEveryNameOfAHardLinkedFile) {
    WriteBytes(m_dir / "b.ini", "junk");
    WriteBytes(m_dir / "m.ini", "[S]\r\nk=a long old value\r\n");  // the mirror, same size
    std::filesystem::create_hard_link(m_dir / "m.ini", m_dir / "m2.ini");
    Load("[S]\r\nk=a long old value\r\n", m_dir.Wide("m.ini").c_str());
    std::filesystem::remove(m_dir / "b.ini");
    std::filesystem::create_hard_link(m_dir / "f.ini", m_dir / "b.ini");
    for (const wchar_t* value : {L"v", L"a value longer than the old one"}) {
        m_doc.SetString(L"S", L"k", value, nullptr);
        ASSERT_EQ(m_doc.Save(0, nullptr), 1);
        std::string expected = "[S]\r\nk=" + Utf8(value) + "\r\n";
        EXPECT_EQ(ReadBytes(m_dir / "b.ini"), expected);
        EXPECT_EQ(ReadBytes(m_dir / "m2.ini"), expected);
        EXPECT_TRUE(std::filesystem::equivalent(m_dir / "f.ini", m_dir / "b.ini"));
        EXPECT_TRUE(std::filesystem::equivalent(m_dir / "m.ini", m_dir / "m2.ini"));
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.path()), {}), 4);
}

TEST_F(IniSave, AWriteThatFailsKeepsTheOldFileAndLeavesNothingBehind) {
    Load("[S]\r\nk=old\r\n");
    m_doc.SetString(L"S", L"k", std::wstring(200000, L'n').c_str(), nullptr);
    // A file size limit makes the write fail for every user, root included.
    struct rlimit saved;
    ::getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
    int result = m_doc.Save(0, nullptr);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Saved(), "[S]\r\nk=old\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.path()), {}), 1);
}

TEST_F(IniSave, ASymbolicLinkKeepsPointingAtTheSavedFile) {
    std::filesystem::create_directory(m_dir / "real");
    WriteBytes(m_dir / "real/c.ini", "k=1\r\n");
    ::chmod((m_dir / "real/c.ini").c_str(), 0600);
    std::filesystem::create_symlink("real/c.ini", m_dir / "link.ini");
    CIniDocument doc;
    ASSERT_EQ(doc.Load(m_dir.Wide("link.ini").c_str(), nullptr), 1);
    doc.SetString(L"S", L"k", L"2", nullptr);
    ASSERT_EQ(doc.Save(0, nullptr), 1);
    EXPECT_TRUE(std::filesystem::is_symlink(m_dir / "link.ini"));
    EXPECT_EQ(ReadBytes(m_dir / "real/c.ini"), "k=1\r\n\r\n[S]\r\nk=2\r\n");
    struct stat st;
    ::stat((m_dir / "real/c.ini").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(IniSave, TheMirrorFollowsOwnFileSaves) {
    struct Case {
        const char* name;
        const char* mirrorBefore;  // null: no mirror file
        bool explicitPath;
        int result;
        std::string mirrorAfter;
    } cases[] = {
        {"missing mirror is created", nullptr, false, 1, "k=1\r\n\r\n[S]\r\nk=2\r\n"},
        {"same size is replaced", "12345", false, 1, "k=1\r\n\r\n[S]\r\nk=2\r\n"},
        {"different size is left alone", "123", false, 0, "123"},
        {"explicit path leaves the mirror", "12345", true, 1, "12345"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(m_dir / "m.ini");
        if (c.mirrorBefore) WriteBytes(m_dir / "m.ini", c.mirrorBefore);
        std::wstring mirror = m_dir.Wide("m.ini");
        Load("k=1\r\n", mirror.c_str());
        m_doc.SetString(L"S", L"k", L"2", nullptr);
        std::wstring other = m_dir.Wide("other.ini");
        EXPECT_EQ(m_doc.Save(0, c.explicitPath ? other.c_str() : nullptr), c.result);
        EXPECT_EQ(ReadBytes(m_dir / "m.ini"), c.mirrorAfter);
        EXPECT_EQ(ReadBytes(m_dir / (c.explicitPath ? "other.ini" : "f.ini")),
                  "k=1\r\n\r\n[S]\r\nk=2\r\n");
        EXPECT_EQ(m_doc.FilePath(), m_dir.Wide("f.ini"));
    }
}

// A user's file with notes the grammar does not know ("#" lines, prose): one changed value, and
// every other byte stays.
TEST_F(IniSave, ARealFileRoundTripsToItsGoldenForm) {
    std::filesystem::path data = CORVANE_INI_TEST_DATA;
    std::filesystem::copy_file(data / "client.ini", m_dir / "f.ini");
    ASSERT_EQ(m_doc.Load(m_dir.Wide("f.ini").c_str(), nullptr), 1);
    std::vector<SIniEntry> loaded = EntriesOf(m_doc);
    m_doc.SetString(L"Server", L"ServerIP", L"10.0.0.7", nullptr);
    ASSERT_EQ(m_doc.Save(0, nullptr), 1);
    EXPECT_EQ(Saved(), ReadBytes(data / "client.expected.ini"));

    CIniDocument again;
    ASSERT_EQ(again.Load(m_dir.Wide("f.ini").c_str(), nullptr), 1);
    for (SIniEntry& e : loaded) {
        e.used = 0;
        if (e.key == L"ServerIP") e.value = L"10.0.0.7";
    }
    EXPECT_EQ(Describe(EntriesOf(again)), Describe(loaded));
}

}  // namespace
