#include <platform/base/types.h>
#include <platform/base/utf16.h>

#include <gtest/gtest.h>

namespace {

static_assert(sizeof(DWORD) == 4 && sizeof(UINT) == 4 && sizeof(BOOL) == 4 && sizeof(LONG) == 4);
static_assert(sizeof(WORD) == 2 && sizeof(BYTE) == 1 && sizeof(SHORT) == 2);
static_assert(static_cast<DWORD>(-1) > 0 && static_cast<LONG>(-1) < 0);

TEST(Utf16, CountsUnitsPerCodePoint) {
    EXPECT_EQ(platform::Utf16Units(L""), 0u);
    EXPECT_EQ(platform::Utf16Units(L"a连"), 2u);
    EXPECT_EQ(platform::Utf16Units(L"\U0001F600x"), 3u);
}

TEST(Utf16, RoundTripsThroughLittleEndianBytes) {
    const std::wstring text = L"Aé连\U0001F600";
    std::string bytes;
    platform::AppendUtf16LE(text, bytes);
    const std::string expected("A\0\xE9\0\xDE\x8F\x3D\xD8\x00\xDE", 10);
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(platform::DecodeUtf16LE(bytes.data(), bytes.size()), text);
    // An odd trailing byte is not half a unit.
    EXPECT_EQ(platform::DecodeUtf16LE(bytes.data(), 3), L"A");
}

TEST(Utf16, InvalidInputBecomesReplacementCharacter) {
    EXPECT_EQ(platform::FromUtf16(u"a\xD800"
                                  u"b"),
              L"a\xFFFD"
              L"b");
    EXPECT_EQ(platform::FromUtf16(u"\xDC00"), L"\xFFFD");
    EXPECT_EQ(platform::ToUtf16(std::wstring(1, static_cast<wchar_t>(0x110000))), u"\xFFFD");
}

TEST(Utf16, FixedFieldKeepsRoomForTheTerminatorAndWholePairs) {
    unsigned char field[8];  // four units
    EXPECT_EQ(platform::WriteUtf16LEField(L"abcdef", field, 4), 3u);
    EXPECT_EQ(platform::ReadUtf16LEField(field, 4), L"abc");
    // The pair would need units 2 and 3, but unit 3 is the terminator's.
    EXPECT_EQ(platform::WriteUtf16LEField(L"ab\U0001F600", field, 4), 2u);
    EXPECT_EQ(platform::ReadUtf16LEField(field, 4), L"ab");
    EXPECT_EQ(field[4], 0);
    EXPECT_EQ(field[6], 0);
}

TEST(Utf16, CopyTruncatedAlwaysTerminates) {
    wchar_t buffer[4] = {L'x', L'x', L'x', L'x'};
    EXPECT_FALSE(platform::CopyTruncated(buffer, 4, L"12345"));
    EXPECT_STREQ(buffer, L"123");
    EXPECT_TRUE(platform::CopyTruncated(buffer, 4, L"12"));
    EXPECT_STREQ(buffer, L"12");
    EXPECT_FALSE(platform::CopyTruncated(buffer, 0, L"1"));
}

}  // namespace
