#include <platform/kernel/code_page.h>
#include <platform/kernel/error.h>

#include <clocale>
#include <thread>

#include <gtest/gtest.h>

namespace {

std::wstring Decode(UINT cp, const std::string& bytes) {
    platform::CodePageConverter converter(cp);
    std::wstring out;
    converter.Decode(bytes, out);
    return out;
}

std::string Encode(UINT cp, const std::wstring& text) {
    platform::CodePageConverter converter(cp);
    std::string out;
    converter.Encode(text, out);
    return out;
}

TEST(CodePages, ConvertBothWays) {
    struct Case {
        UINT cp;
        std::string bytes;
        std::wstring text;
    } cases[] = {
        {936, "\xB7\xFE\xCE\xF1\xC6\xF7=1", L"服务器=1"},
        {1252, "caf\xE9 \x80", L"café €"},
        {65001, "\xE6\x9C\x8D x", L"服 x"},
        {936, "plain ascii", L"plain ascii"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cp);
        EXPECT_EQ(Decode(c.cp, c.bytes), c.text);
        EXPECT_EQ(Encode(c.cp, c.text), c.bytes);
    }
}

TEST(CodePages, EachUndecodableByteGivesOneReplacementCharacter) {
    EXPECT_EQ(Decode(65001,
                     "a\xFF\xFE"
                     "b"),
              L"a\xFFFD\xFFFD"
              L"b");
    EXPECT_EQ(Decode(65001, "\xE6\x9C"), L"\xFFFD\xFFFD");  // cut short by the end
    EXPECT_EQ(Decode(936, "\x81"), L"\xFFFD");
}

TEST(CodePages, UnencodableCharactersBecomeTheDefaultCharacter) {
    EXPECT_EQ(Encode(1252, L"a服b"), "a?b");
    EXPECT_EQ(Encode(936, L"x\x1F600y"), "x?y");
    BOOL usedDefault = FALSE;
    char out[8];
    EXPECT_EQ(WideCharToMultiByte(1252, 0, L"服", 1, out, 8, "#", &usedDefault), 1);
    EXPECT_EQ(out[0], '#');
    EXPECT_TRUE(usedDefault);
}

TEST(CodePages, AnUnknownCodePageThrowsWithErrno) {
    try {
        platform::CodePageConverter converter(12345);
        FAIL() << "no exception";
    } catch (const platform::CodePageError& e) {
        EXPECT_EQ(e.CodePage(), 12345u);
        EXPECT_NE(e.Errno(), 0);
    }
    wchar_t out[4];
    EXPECT_EQ(MultiByteToWideChar(12345, 0, "a", 1, out, 4), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(CodePages, ThreadLocaleChoosesTheAnsiCodePage) {
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    EXPECT_EQ(GetACP(), 65001u);
    EXPECT_TRUE(SetThreadLocale(2052));
    EXPECT_EQ(GetACP(), 936u);
    EXPECT_EQ(GetThreadLocale(), 2052u);
    UINT otherThread = 0;
    std::thread([&] { otherThread = GetACP(); }).join();
    EXPECT_EQ(otherThread, 65001u);  // per thread
    EXPECT_TRUE(SetThreadLocale(1033));
    EXPECT_EQ(GetACP(), 1252u);
    EXPECT_FALSE(SetThreadLocale(9999));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GetACP(), 1252u);
    EXPECT_TRUE(SetThreadLocale(LOCALE_USER_DEFAULT));
    EXPECT_EQ(GetACP(), 65001u);
    std::setlocale(LC_CTYPE, "C");
}

TEST(MultiByteToWideChar, SizesBuffersAndRefusesInvalidInputOnRequest) {
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "ab\xC3\xA9", -1, nullptr, 0), 4);  // with the zero
    wchar_t out[4];
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 3, out, 2), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 3, out, 3), 3);
    EXPECT_EQ(std::wstring(out, 3), L"abc");
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xFF", 2, out, 4), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "a\xFF", 2, out, 4), 2);
    EXPECT_EQ(out[1], L'\xFFFD');
}

}  // namespace
