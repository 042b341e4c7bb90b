#include <platform/base/utf8.h>

#include <gtest/gtest.h>

namespace {

TEST(Utf8, EncodesEveryLengthAndReplacesNonScalars) {
    EXPECT_EQ(platform::ToUtf8(L"a\u00e9\u8fde\U0001F600"),
              "a\xC3\xA9\xE8\xBF\x9E\xF0\x9F\x98\x80");
    EXPECT_EQ(platform::ToUtf8(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xEF\xBF\xBD");
}

TEST(Utf8, EachBadByteDecodesAsOneReplacementAndDecodingGoesOn) {
    struct Case {
        const char* bytes;
        std::wstring text;
    };
    const Case cases[] = {
        {"a\xC3\xA9\xE8\xBF\x9E", L"a\u00e9\u8fde"},
        {"\xF0\x9F\x98\x80", L"\U0001F600"},
        {"\xC3", L"\xFFFD"},                                // cut sequence
        {"\xC0\xAFx", L"\xFFFD\xFFFDx"},                    // overlong
        {"\xED\xA0\x80", L"\xFFFD\xFFFD\xFFFD"},            // a surrogate
        {"\xE8\xBFz", L"\xFFFD\xFFFDz"},                    // bad continuation
        {"\xF4\x90\x80\x80", L"\xFFFD\xFFFD\xFFFD\xFFFD"},  // above U+10FFFF
    };
    for (const Case& c : cases) EXPECT_EQ(platform::FromUtf8(c.bytes), c.text) << c.bytes;
}

}  // namespace
