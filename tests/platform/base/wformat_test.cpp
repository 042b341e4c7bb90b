#include <platform/base/wformat.h>

#include <gtest/gtest.h>

namespace {

using platform::FormatWide;

TEST(FormatWide, WideStringArgumentAsOnTheOriginalPlatform) {
    EXPECT_EQ(FormatWide(L"连接服务器 %s:%u", L"127.0.0.1", 8080u), L"连接服务器 127.0.0.1:8080");
}

TEST(FormatWide, Conversions) {
    struct Case {
        std::wstring got, want;
    };
    const Case cases[] = {
        {FormatWide(L"%d|%i|%u", -5, 7, 4000000000u), L"-5|7|4000000000"},
        {FormatWide(L"%x|%X|%#x|%o", 255u, 255u, 255u, 8u), L"ff|FF|0xff|10"},
        {FormatWide(L"%5d|%-5d|%05d|%+d|% d", 42, 42, -42, 3, 3), L"   42|42   |-0042|+3| 3"},
        {FormatWide(L"%.3d|%8.3d", 7, -7), L"007|    -007"},
        {FormatWide(L"%c%c%%", L'连', L'x'), L"连x%"},
        {FormatWide(L"%hc|%hs|%S", 'n', "narrow", "S连"), L"n|narrow|S连"},
        {FormatWide(L"%ls|%ws", L"long", L"w"), L"long|w"},
        {FormatWide(L"%.2s|%6s|%-4s|", L"abcdef", L"ab", L"ab"), L"ab|    ab|ab  |"},
        {FormatWide(L"%*d|%-*d|%.*s", 4, 1, 3, 2, 2, L"xyz"), L"   1|2  |xy"},
        {FormatWide(L"%hd|%hu|%hhu", 70000, 70000u, 300u), L"4464|4464|44"},
        {FormatWide(L"%ld|%lu", -1, 0xFFFFFFFFu), L"-1|4294967295"},
        {FormatWide(L"%lld|%I64u|%llx", -9000000000LL, 18446744073709551615ULL, 0x1234567890ULL),
         L"-9000000000|18446744073709551615|1234567890"},
        {FormatWide(L"%s", static_cast<const wchar_t*>(nullptr)), L"(null)"},
        {FormatWide(L"%.2f|%g", 3.14159, 0.5), L"3.14|0.5"},
        {FormatWide(L"%d%%|%q|end%", 1), L"1%|%q|end%"},
        {FormatWide(L"%d", -2147483647 - 1), L"-2147483648"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

int Buffered(wchar_t* buffer, std::size_t count, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    int n = platform::FormatWideToBuffer(buffer, count, format, args);
    va_end(args);
    return n;
}

TEST(FormatWide, BufferVariantReportsCutText) {
    wchar_t buffer[6];
    EXPECT_EQ(Buffered(buffer, 6, L"%d", 12345), 5);
    EXPECT_STREQ(buffer, L"12345");
    EXPECT_EQ(Buffered(buffer, 6, L"%d", 123456), -1);
    EXPECT_STREQ(buffer, L"12345");
}

}  // namespace
