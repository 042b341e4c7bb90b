#include <corvane/ini/CIniDocument.h>

#include <gtest/gtest.h>

#include "ini_test_support.h"

namespace {

class IniAccess : public ::testing::Test {
protected:
    void Load(const std::string& text) {
        WriteBytes(m_dir / "f.ini", text);
        ASSERT_EQ(m_doc.Load(m_dir.Wide("f.ini").c_str(), nullptr), 1);
    }
    std::string Lines() const { return Describe(EntriesOf(m_doc)); }

    ScopedThreadLocale m_locale{1033};
    TempDir m_dir;
    CIniDocument m_doc;
};

TEST_F(IniAccess, ClientConfigSequenceBuildsAnEmptyDocument) {
    EXPECT_EQ(m_doc.GetString(L"Server", L"ServerIP", L"127.0.0.1", nullptr, 1), L"127.0.0.1");
    EXPECT_EQ(m_doc.GetInt(L"Server", L"ServerPort", 0, nullptr, 1), 0);
    EXPECT_EQ(Lines(), "||||1\nServer||||1\n|ServerIP|127.0.0.1||1\n|ServerPort|0||1\n");
    EXPECT_EQ(m_doc.IsModified(), 1);
    EXPECT_EQ(m_doc.CurrentSection(), PositionOf(m_doc, 1));
}

TEST_F(IniAccess, GetStringFindsStoredValuesWithoutAddingAnything) {
    Load("[Server]\r\nEmpty=\r\nServerIP=10.0.0.1\r\n");
    EXPECT_EQ(m_doc.GetString(L"Server", L"Empty", L"dflt", nullptr, 1), L"");
    EXPECT_EQ(m_doc.GetString(L"SERVER", L"serverip", L"dflt", nullptr, 1), L"10.0.0.1");
    EXPECT_EQ(m_doc.GetString(L"Server", L"Missing", L"dflt", nullptr, 0), L"dflt");
    EXPECT_EQ(m_doc.GetString(L"Server", L"Missing", nullptr, nullptr, 0), L"");
    EXPECT_EQ(m_doc.GetString(L"", L"ServerIP", L"dflt", nullptr, 1), L"dflt");
    EXPECT_EQ(m_doc.GetString(L"Server", L"", L"dflt", nullptr, 1), L"dflt");
    EXPECT_EQ(m_doc.IsModified(), 0);
    // Found lines are marked used, their spelling kept.
    EXPECT_EQ(Lines(), "Server||||1\n|Empty|||1\n|ServerIP|10.0.0.1||1\n");
}

TEST_F(IniAccess, DuplicateSectionsAreSearchedFromTheCurrentOne) {
    Load("[A]\r\nk=1\r\n[B]\r\n[A]\r\nk=2\r\n");
    EXPECT_EQ(m_doc.GetString(L"A", L"k", L"", nullptr, 0), L"1");
    EXPECT_EQ(m_doc.GetString(L"A", L"k", L"", nullptr, 0), L"1");
    EXPECT_EQ(m_doc.GetString(L"B", L"none", L"", nullptr, 0), L"");
    EXPECT_EQ(m_doc.GetString(L"A", L"k", L"", nullptr, 0), L"2");
    EXPECT_EQ(m_doc.GetString(L"A", L"k", L"", nullptr, 0), L"2");
    // The second pass wraps to the start: from the second [A], B is found before the end.
    EXPECT_EQ(m_doc.FindSection(L"b"), PositionOf(m_doc, 2));
    EXPECT_EQ(m_doc.FindSection(L"C"), m_doc.End());
    EXPECT_EQ(m_doc.FindSection(L""), m_doc.End());
}

// Past 64 headers lookups go through an index of headers by name; the search from the current
// section, its wrap to the start and added headers must come out as with a few.
TEST_F(IniAccess, ManySectionsAreSearchedFromTheCurrentOneToo) {
    std::string file;
    for (int i = 0; i < 70; ++i) file += "[F" + std::to_string(i) + "]\r\n";
    Load(file + "[A]\r\nk=1\r\n[B]\r\n[A]\r\nk=2\r\n");
    EXPECT_EQ(m_doc.GetString(L"A", L"k", L"", nullptr, 0), L"1");
    EXPECT_EQ(m_doc.GetString(L"B", L"none", L"", nullptr, 0), L"");
    EXPECT_EQ(m_doc.GetString(L"a", L"K", L"", nullptr, 0), L"2");
    EXPECT_EQ(m_doc.FindSection(L"b"), PositionOf(m_doc, 72));
    EXPECT_EQ(m_doc.FindSection(L"f3"), PositionOf(m_doc, 3));

    m_doc.SetString(L"New", L"x", L"5", nullptr);
    ASSERT_NE(m_doc.FindSection(L"NEW"), m_doc.End());
    EXPECT_EQ(m_doc.GetString(L"F0", L"none", L"d", nullptr, 0), L"d");
    EXPECT_EQ(m_doc.GetString(L"new", L"X", L"", nullptr, 0), L"5");
}

// Past 64 keys a section's keys are looked up through an index of key hashes, built by the first
// lookup that walks that far; it must answer as the walk does: the first of duplicate keys, keys
// added later, names that share a hash (key583084 and key1092000 do), and the block's end.
TEST_F(IniAccess, ManyKeysAreFoundAsInAShortSection) {
    std::string file = "[Big]\r\nkey583084=a\r\n";
    for (int i = 0; i < 100; ++i)
        file += "k" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
    file += "key1092000=b\r\nK7=duplicate\r\n\r\n[Next]\r\nafter=1\r\n";
    Load(file);
    EXPECT_EQ(m_doc.GetString(L"Big", L"k99", L"", nullptr, 0), L"99");  // walks, then indexes
    EXPECT_EQ(m_doc.GetString(L"Big", L"k7", L"", nullptr, 0), L"7");
    EXPECT_EQ(m_doc.GetString(L"BIG", L"K42", L"", nullptr, 0), L"42");
    EXPECT_EQ(m_doc.GetString(L"Big", L"key583084", L"", nullptr, 0), L"a");
    EXPECT_EQ(m_doc.GetString(L"Big", L"key1092000", L"", nullptr, 0), L"b");
    EXPECT_EQ(m_doc.GetString(L"Big", L"after", L"none", nullptr, 0), L"none");
    EXPECT_EQ(m_doc.GetString(L"Big", L"added", L"x", nullptr, 1), L"x");
    EXPECT_EQ(m_doc.GetString(L"Big", L"ADDED", L"", nullptr, 0), L"x");
    m_doc.SetString(L"Big", L"k5", L"five", nullptr);
    EXPECT_EQ(m_doc.GetString(L"Big", L"k5", L"", nullptr, 0), L"five");
    std::vector<SIniEntry> lines = EntriesOf(m_doc);
    EXPECT_EQ(lines[104].key, L"added");  // after the last key of the run, before the blank line
    EXPECT_EQ(lines[7].value, L"five");
}

// A position that names no line of the document (none, one from before a Load, a number past
// the last line) answers an empty entry and no next line, and reads nothing outside the document.
TEST_F(IniAccess, PositionsThatNameNoLineAnswerAnEmptyEntry) {
    CIniDocument fresh;
    EXPECT_EQ(fresh.Entry(fresh.End()), SIniEntry{});
    EXPECT_EQ(fresh.Entry(fresh.CurrentSection()), SIniEntry{});
    EXPECT_EQ(fresh.NextEntry(fresh.End()), fresh.End());

    Load("[A]\r\na=1\r\nb=2\r\n");
    const CIniDocument::Position last = PositionOf(m_doc, 2), first = m_doc.FirstEntry();
    ASSERT_EQ(m_doc.Entry(last).key, L"b");
    EXPECT_EQ(m_doc.Entry(m_doc.End()), SIniEntry{});
    // Fewer lines after the reload: the old position lies past the end.
    Load("[B]\r\n");
    EXPECT_EQ(m_doc.Entry(last), SIniEntry{});
    EXPECT_EQ(m_doc.NextEntry(last), m_doc.End());
    // As many lines again: the old positions still name nothing.
    Load("[C]\r\nc=3\r\nd=4\r\n");
    EXPECT_EQ(m_doc.Entry(first), SIniEntry{});
    EXPECT_EQ(m_doc.Entry(last), SIniEntry{});
    EXPECT_EQ(m_doc.NextEntry(first), m_doc.End());
    EXPECT_EQ(m_doc.Entry(m_doc.NextEntry(m_doc.FirstEntry())).key, L"c");
    EXPECT_EQ(m_doc.Entry(m_doc.CurrentSection()).section, L"C");
}

TEST_F(IniAccess, KeysUnderALaterHeaderOfTheSameNameAreNotFound) {
    Load("[A]\r\nx=1\r\n[A]\r\nk=2\r\n");
    EXPECT_EQ(m_doc.GetString(L"A", L"k", L"none", nullptr, 0), L"none");
}

TEST_F(IniAccess, SetStringUpdatesOrInserts) {
    struct Case {
        const char* name;
        std::string file;
        const wchar_t *section, *key, *value, *comment;
        std::string lines;
    } cases[] = {
        {"update keeps the comment and mark", "[S]\r\nKEY=old;c\r\n\r\n", L"S", L"key", L"new",
         L"ignored", "S||||1\n|key|new|c|0\n||||0\n"},
        {"insert after the run of keys", "[S]\r\na=1\r\nb=2\r\n\r\n[T]\r\n", L"s", L"c", L"3", L"n",
         "S||||1\n|a|1||0\n|b|2||0\n|c|3|n|1\n||||0\nT||||0\n"},
        {"insert before a comment line", "[S]\r\na=1\r\n;x\r\nb=2\r\n", L"S", L"c", L"3", nullptr,
         "S||||1\n|a|1||0\n|c|3||1\n|||x|0\n|b|2||0\n"},
        {"insert right after a bare header", "[S]\r\n[T]\r\n", L"S", L"c", L"3", nullptr,
         "S||||1\n|c|3||1\nT||||0\n"},
        {"a header with a key ends the run", "[S]\r\na=1\r\n[T]=x\r\nm=2\r\n", L"S", L"c", L"3",
         nullptr, "S||||1\n|a|1||0\n|c|3||1\nT|[T]|x||0\n|m|2||0\n"},
        {"new section at the end", "[S]\r\na=1", L"New", L"k", nullptr, nullptr,
         "S||||0\n|a|1||0\n||||1\nNew||||1\n|k|||1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.file);
        m_doc.SetString(c.section, c.key, c.value, c.comment);
        EXPECT_EQ(Lines(), c.lines);
        EXPECT_EQ(m_doc.IsModified(), 1);
    }
}

TEST_F(IniAccess, SetStringWithAnEmptyNameChangesNothing) {
    Load("[S]\r\na=1\r\n");
    m_doc.SetString(L"", L"a", L"2", nullptr);
    m_doc.SetString(L"S", L"", L"2", nullptr);
    EXPECT_EQ(Lines(), "S||||0\n|a|1||0\n");
    EXPECT_EQ(m_doc.IsModified(), 0);
    m_doc.SetString(L"S", L"a", L"1", nullptr);  // the same value still marks the document
    EXPECT_EQ(m_doc.IsModified(), 1);
}

TEST_F(IniAccess, LaterKeysForANewSectionGoAfterItsFirstKey) {
    m_doc.SetString(L"S", L"a", L"1", nullptr);
    m_doc.SetString(L"S", L"b", L"2", nullptr);
    m_doc.SetString(L"T", L"c", L"3", nullptr);
    m_doc.SetString(L"S", L"d", L"4", nullptr);
    EXPECT_EQ(Lines(), "||||1\nS||||1\n|a|1||1\n|b|2||1\n|d|4||1\n||||1\nT||||1\n|c|3||1\n");
}

// Where each section's keys end is kept from one addition to the next: additions to other
// sections, and a section appended after the last run, leave every run where it is.
TEST_F(IniAccess, KeysAddedInTurnToSeveralSectionsEachFollowTheirRun) {
    Load("[S]\r\na=1\r\n[T]\r\nb=1\r\n");
    m_doc.SetString(L"S", L"x", L"1", nullptr);
    m_doc.SetString(L"T", L"y", L"1", nullptr);
    m_doc.SetString(L"New", L"n", L"1", nullptr);
    m_doc.SetString(L"T", L"z", L"1", nullptr);
    m_doc.SetString(L"S", L"w", L"1", nullptr);
    m_doc.SetString(L"New", L"m", L"1", nullptr);
    std::string keys;
    for (const SIniEntry& e : EntriesOf(m_doc))
        keys += Utf8(e.section.empty() ? e.key : e.section) + " ";
    EXPECT_EQ(keys, "S a x w T b y z  New n m ");
}

TEST_F(IniAccess, GetIntReadsNumbersAndAddsItsDefaultAsText) {
    Load("[N]\r\na= -5\r\nb=12abc\r\nc=\r\nbig=5000000000\r\n");
    EXPECT_EQ(m_doc.GetInt(L"N", L"a", 9, nullptr, 0), -5);
    EXPECT_EQ(m_doc.GetInt(L"N", L"b", 9, nullptr, 0), 12);
    EXPECT_EQ(m_doc.GetInt(L"N", L"c", 9, nullptr, 0), 0);
    EXPECT_EQ(m_doc.GetInt(L"N", L"big", 9, nullptr, 0), INT32_MAX);
    EXPECT_EQ(m_doc.GetInt(L"N", L"missing", -42, L"note", 1), -42);
    EXPECT_EQ(m_doc.GetString(L"N", L"missing", L"", nullptr, 0), L"-42");
}

TEST_F(IniAccess, GetIntReadsFullWidthDigits) {
    m_doc.SetString(L"Server", L"ServerPort", L"\xFF18\xFF10\xFF18\xFF10", nullptr);
    EXPECT_EQ(m_doc.GetInt(L"Server", L"ServerPort", 0, nullptr, 0), 8080);
}

}  // namespace
