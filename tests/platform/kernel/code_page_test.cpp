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

TEST(MultiByteToWideChar, RefusesFlagsAsTheOriginal) {
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    struct Case {
        UINT codePage;
        DWORD flags;
        DWORD error;  // 0: converts
    } cases[] = {
        {CP_UTF8, 0x10, ERROR_INVALID_FLAGS},
        {CP_UTF8, MB_PRECOMPOSED, ERROR_INVALID_FLAGS},  // UTF-8 takes no other flag
        {54936, MB_PRECOMPOSED, ERROR_INVALID_FLAGS},
        {CP_UTF8, MB_ERR_INVALID_CHARS, 0},
        {936, MB_PRECOMPOSED | MB_ERR_INVALID_CHARS, 0},
        {936, MB_PRECOMPOSED | MB_COMPOSITE, ERROR_INVALID_FLAGS},
        {1252, MB_COMPOSITE, ERROR_INVALID_FLAGS},      // a form not made here
        {1252, MB_USEGLYPHCHARS, ERROR_INVALID_FLAGS},  // nor this one
        {CP_ACP, MB_PRECOMPOSED, 0},                    // the ANSI code page, UTF-8 here, takes it
        {936, 0x80000000u, ERROR_INVALID_FLAGS},
    };
    for (const Case& c : cases) {
        wchar_t out[4] = {};
        SetLastError(0);
        const int n = MultiByteToWideChar(c.codePage, c.flags, "ab", 2, out, 4);
        EXPECT_EQ(n, c.error ? 0 : 2) << c.codePage << " " << c.flags;
        EXPECT_EQ(GetLastError(), c.error) << c.codePage << " " << c.flags;
    }
    std::setlocale(LC_CTYPE, "C");
}

TEST(CodePages, OemCodePageGoesWithTheLocale) {
    struct Case {
        LCID locale;
        UINT ansi, oem;
    } cases[] = {
        {2052, 936, 936},  {1033, 1252, 437}, {1031, 1252, 850},
        {1049, 1251, 866}, {1041, 932, 932},  {1029, 1250, 852},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(SetThreadLocale(c.locale));
        EXPECT_EQ(GetACP(), c.ansi) << c.locale;
        EXPECT_EQ(GetOEMCP(), c.oem) << c.locale;
    }
    // CP_OEMCP converts with the OEM code page: 0x82 is "é" in 437, a low quote in 1252.
    ASSERT_TRUE(SetThreadLocale(1033));
    wchar_t out[2] = {};
    ASSERT_EQ(MultiByteToWideChar(CP_OEMCP, 0, "\x82", 1, out, 2), 1);
    EXPECT_EQ(out[0], L'\u00E9');
    ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, "\x82", 1, out, 2), 1);
    EXPECT_EQ(out[0], L'\u201A');
    SetThreadLocale(LOCALE_USER_DEFAULT);

    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    EXPECT_EQ(GetOEMCP(), 65001u);  // UTF-8 serves as both
    std::setlocale(LC_CTYPE, "C");
}

TEST(GetCPInfoExW, DescribesTheCodePagesConvertedHere) {
    struct Case {
        UINT asked;
        LCID threadLocale;
        UINT codePage, maxCharSize;
        std::string leadBytes;
        std::wstring name;
    } cases[] = {
        {936, 0, 936, 2, "\x81\xFE", L"936 (GBK)"},
        {932, 0, 932, 2, "\x81\x9F\xE0\xFC", L"932 (CP932)"},
        {950, 0, 950, 2, "\x81\xFE", L"950 (BIG5)"},
        {65001, 0, 65001, 4, "", L"65001 (UTF-8)"},
        {1252, 0, 1252, 1, "", L"1252 (CP1252)"},
        {CP_ACP, 2052, 936, 2, "\x81\xFE", L"936 (GBK)"},
        {CP_OEMCP, 1033, 437, 1, "", L"437 (CP437)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        SetThreadLocale(c.threadLocale ? c.threadLocale : LOCALE_USER_DEFAULT);
        CPINFOEXW info;
        ASSERT_TRUE(GetCPInfoExW(c.asked, 0, &info));
        EXPECT_EQ(info.CodePage, c.codePage);
        EXPECT_EQ(info.MaxCharSize, c.maxCharSize);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.LeadByte)), c.leadBytes);
        EXPECT_EQ(info.DefaultChar[0], '?');
        EXPECT_EQ(info.UnicodeDefaultChar, L'\xFFFD');
        EXPECT_EQ(std::wstring(info.CodePageName), c.name);
        CPINFO plain;
        ASSERT_TRUE(GetCPInfo(c.asked, &plain));
        EXPECT_EQ(plain.MaxCharSize, c.maxCharSize);
    }
    SetThreadLocale(LOCALE_USER_DEFAULT);
    CPINFOEXW info;
    EXPECT_FALSE(GetCPInfoExW(12345, 0, &info));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(GetCPInfoExW(936, 1, &info));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
    EXPECT_FALSE(GetCPInfo(936, nullptr));
}

}  // namespace

namespace {

constexpr DWORD kUntouched = 0xDEADBEEF;  // the last error a success leaves as it was

TEST(WideCharToMultiByte, AnswersAsTheOriginal) {
    struct Case {
        const char* what;
        UINT codePage;
        DWORD flags;
        std::wstring text;
        int count;  // of `text`; negative: up to the zero
        int room;
        const char* defaultChar;
        int answer;
        std::string written;  // the rest of the buffer stays untouched
        DWORD error;
        BOOL usedDefault;  // -1: not asked for
    } cases[] = {
        {"best fit", 1252, 0, L"\u0100", 1, 4, nullptr, 1, "A", kUntouched, FALSE},
        {"best fit in a text", 1252, 0, L"Z\u0142oty", 5, 8, nullptr, 5, "Zloty", kUntouched,
         FALSE},
        {"best fit refused", 1252, WC_NO_BEST_FIT_CHARS, L"\u0100", 1, 4, nullptr, 1, "?",
         kUntouched, TRUE},
        {"best fit refused, own default", 1252, WC_NO_BEST_FIT_CHARS, L"\u0100", 1, 4, "#", 1, "#",
         kUntouched, TRUE},
        {"1252 has it", 1252, 0, L"\u00C0", 1, 4, nullptr, 1, "\xC0", kUntouched, FALSE},
        {"437 lacks it", 437, 0, L"\u00C0", 1, 4, nullptr, 1, "A", kUntouched, FALSE},
        {"no best fit known", 1252, 0, L"\u670D", 1, 4, nullptr, 1, "?", kUntouched, TRUE},
        {"double-byte default", 936, 0, L"\u0E01x", 2, 4, "\xA1\xA1", 3, "\xA1\xA1x", kUntouched,
         TRUE},
        {"composed", 1252, WC_COMPOSITECHECK, L"e\u0301t\u00E9", 4, 4, nullptr, 3, "\xE9t\xE9",
         kUntouched, FALSE},
        {"not composed unasked", 1252, WC_NO_BEST_FIT_CHARS, L"e\u0301", 2, 4, nullptr, 2, "e?",
         kUntouched, TRUE},
        {"no such letter, apart", 1252, WC_COMPOSITECHECK | WC_NO_BEST_FIT_CHARS, L"Q\u0301", 2, 4,
         nullptr, 2, "Q?", kUntouched, TRUE},
        {"no such letter, mark dropped", 1252, WC_COMPOSITECHECK | WC_DISCARDNS, L"Q\u0301", 2, 4,
         nullptr, 1, "Q", kUntouched, FALSE},
        {"no such letter, default", 1252, WC_COMPOSITECHECK | WC_DEFAULTCHAR, L"Q\u0301x", 3, 4,
         nullptr, 2, "?x", kUntouched, TRUE},
        {"negative count", 1252, 0, L"foobar", -2002, 10, nullptr, 7, std::string("foobar\0", 7),
         kUntouched, -1},
        {"length only", 1252, 0, L"foobar", 6, 0, nullptr, 6, "", kUntouched, -1},
        {"too small", 1252, 0, L"foobar", 6, 3, nullptr, 0, "foo", ERROR_INSUFFICIENT_BUFFER, -1},
        {"too small, whole characters", 936, 0, L"a\u670D\u52A1", 3, 4, nullptr, 0, "a\xB7\xFE",
         ERROR_INSUFFICIENT_BUFFER, -1},
        {"too small, whole UTF-8", CP_UTF8, 0, L"a\u670D\u52A1", 3, 6, nullptr, 0, "a\xE6\x9C\x8D",
         ERROR_INSUFFICIENT_BUFFER, -1},
        {"lone surrogate", CP_UTF8, 0, L"a\xD800", 2, 8, nullptr, 4, "a\xEF\xBF\xBD", kUntouched,
         -1},
        {"lone surrogate refused", CP_UTF8, WC_ERR_INVALID_CHARS, L"a\xD800", 2, 8, nullptr, 0, "",
         ERROR_NO_UNICODE_TRANSLATION, -1},
        {"UTF-8 takes no default", CP_UTF8, 0, L"a", 1, 8, "?", 0, "", ERROR_INVALID_PARAMETER, -1},
        {"UTF-8 tells no default", CP_UTF8, 0, L"a", 1, 8, nullptr, 0, "", ERROR_INVALID_PARAMETER,
         FALSE},
        {"UTF-8 flags", CP_UTF8, WC_NO_BEST_FIT_CHARS, L"a", 1, 8, nullptr, 0, "",
         ERROR_INVALID_FLAGS, -1},
        {"unknown flag", 1252, 0x1, L"a", 1, 8, nullptr, 0, "", ERROR_INVALID_FLAGS, -1},
        {"UTF-8's flag elsewhere", 1252, WC_ERR_INVALID_CHARS, L"a", 1, 8, nullptr, 0, "",
         ERROR_INVALID_FLAGS, -1},
        {"UTF-7 not offered", 65000, 0, L"a", 1, 8, nullptr, 0, "", ERROR_INVALID_PARAMETER, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string buffer(16, 'x');
        BOOL used = 7;
        SetLastError(kUntouched);
        const int answer = WideCharToMultiByte(
            c.codePage, c.flags, c.text.c_str(), c.count, c.room ? buffer.data() : nullptr, c.room,
            c.defaultChar, c.usedDefault == -1 ? nullptr : &used);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(buffer, c.written + std::string(16 - c.written.size(), 'x'));
        if (c.usedDefault != -1 && c.error == kUntouched) {
            EXPECT_EQ(used, c.usedDefault);
        }
    }
}

TEST(MultiByteToWideChar, AnswersAsTheOriginal) {
    struct Case {
        const char* what;
        UINT codePage;
        std::string bytes;
        int count;
        int room;
        int answer;
        std::wstring written;
        DWORD error;
    } cases[] = {
        {"negative count", 1252, "foobar", -2002, 10, 7, std::wstring(L"foobar\0", 7), kUntouched},
        {"too small", 1252, "foobar", -1, 6, 0, L"foobar", ERROR_INSUFFICIENT_BUFFER},
        {"UTF-7 not offered", 65000, "a", 1, 8, 0, L"", ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::wstring buffer(16, L'x');
        SetLastError(kUntouched);
        EXPECT_EQ(
            MultiByteToWideChar(c.codePage, 0, c.bytes.c_str(), c.count, buffer.data(), c.room),
            c.answer);
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(buffer, c.written + std::wstring(16 - c.written.size(), L'x'));
    }
    CPINFO info;
    EXPECT_FALSE(GetCPInfo(65000, &info));
}

}  // namespace
