#include <corvane/ini/internal/ini_grammar.h>
#include <corvane/ini/internal/ini_text.h>

#include <tuple>

#include <gtest/gtest.h>

#include "ini_test_support.h"

namespace {

using corvane::ini::ParseLine;

struct GrammarCase {
    const wchar_t* line;
    SIniEntry expected;  // used stays 0
};

TEST(IniGrammar, SplitsLinesIntoFields) {
    const GrammarCase cases[] = {
        {L"[Server]", {0, L"Server", L"", L"", L""}},
        {L"  [Net]", {0, L"Net", L"", L"", L""}},
        {L"[ Net ]", {0, L" Net ", L"", L"", L""}},
        {L"ServerPort = 8080 ; port", {0, L"", L"ServerPort", L"8080", L" port"}},
        {L"Path=a;b", {0, L"", L"Path", L"a", L"b"}},
        {L"; a word", {0, L"", L"", L"", L" a word"}},
        {L"k=[x]", {0, L"", L"k", L"[x]", L""}},
        {L"[s]=v", {0, L"s", L"[s]", L"v", L""}},
        {L"=v", {0, L"", L"", L"v", L""}},
        {L"word", {0, L"", L"", L"", L""}},
        {L"[abc", {0, L"", L"", L"", L""}},
        {L"]x[y", {0, L"", L"", L"", L""}},
        {L"", {0, L"", L"", L"", L""}},
        {L"[a;b]", {0, L"a;b", L"", L"", L"b]"}},  // the "]" may stand in the comment
        {L";[x]=y", {0, L"", L"", L"", L"[x]=y"}},
        {L"k = \x3000v\xA0\t", {0, L"", L"k", L"v", L""}},  // ideographic and no-break spaces trim
        {L"a=b=c", {0, L"", L"a", L"b=c", L""}},
        {L"k=", {0, L"", L"k", L"", L""}},
    };
    for (const GrammarCase& c : cases) {
        EXPECT_EQ(Describe({ParseLine(c.line, L';')}), Describe({c.expected})) << Utf8(c.line);
        // ASCII lines are split as bytes when a file is read: the same fields must come out.
        std::wstring_view wide = c.line;
        if (wide.find_first_of(L"\x3000\xA0") != std::wstring_view::npos) continue;
        std::string ascii(wide.begin(), wide.end());
        corvane::ini::LineFields w = corvane::ini::SplitLine(wide, L';');
        corvane::ini::LineFields a = corvane::ini::SplitLine(std::string_view(ascii), ';');
        EXPECT_EQ(std::tie(a.sectionBegin, a.sectionEnd, a.keyBegin, a.keyEnd, a.valueBegin,
                           a.valueEnd, a.hasCommentChar, a.commentBegin),
                  std::tie(w.sectionBegin, w.sectionEnd, w.keyBegin, w.keyEnd, w.valueBegin,
                           w.valueEnd, w.hasCommentChar, w.commentBegin))
            << ascii;
    }
}

TEST(IniGrammar, LongLinesAreKeptWhole) {
    std::wstring value(5000, L'v');
    std::wstring line = L"key=" + value + L";tail";
    SIniEntry entry = ParseLine(line, L';');
    EXPECT_EQ(std::wstring_view(entry.value), value);
    EXPECT_EQ(entry.comment, L"tail");
    // The "=" beyond the first 1024 units still makes a key line.
    SIniEntry far = ParseLine(std::wstring(1500, L'k') + L"=v", L';');
    EXPECT_EQ(far.key.size(), 1500u);
    EXPECT_EQ(far.value, L"v");
}

TEST(IniText, ParseIntReadsDigitsOfEveryListedScript) {
    struct Case {
        const wchar_t* text;
        std::int32_t value;
    } cases[] = {
        {L" -5", -5},
        {L"12abc", 12},
        {L"", 0},
        {L"+7", 7},
        {L"0x10", 0},
        {L"\xFF18\xFF10\xFF18\xFF10", 8080},  // full-width
        {L"\x0661\x0662", 12},                // Arabic-Indic
        {L"\x0E55\x0966\x1819", 509},         // Thai, Devanagari, Mongolian mixed
        {L"\x3000\t42", 42},
        {L"- 5", 0},
        {L"2147483647", 2147483647},
        {L"2147483648", 2147483647},
        {L"99999999999999999999", 2147483647},
        {L"-2147483648", INT32_MIN},
        {L"-2147483649", INT32_MIN},
        {L"-99999999999999999999", INT32_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(corvane::ini::ParseInt(c.text), c.value) << Utf8(c.text);
}

TEST(IniText, NamesCompareWithoutAsciiCase) {
    EXPECT_TRUE(corvane::ini::NamesEqual(L"ServerIP", L"serverip"));
    EXPECT_EQ(corvane::ini::HashName(std::wstring_view(L"ServerIP")),
              corvane::ini::HashName(std::string_view("serverip")));
    EXPECT_FALSE(
        corvane::ini::NamesEqual(L"\xC9", L"\xE9"));  // non-ASCII letters must be identical
    EXPECT_FALSE(corvane::ini::NamesEqual(L"a", L"ab"));
}

}  // namespace
