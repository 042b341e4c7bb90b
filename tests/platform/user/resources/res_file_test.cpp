#include <platform/user/resources/internal/res_file.h>

#include <gtest/gtest.h>

#include <tests/platform/user/res_builder.h>

namespace {

using platform::ResId;
using platform::ResRecord;
using testing_res::BuildRes;

TEST(ResFile, ReadsIdsNamesLanguagesAndData) {
    const std::string bytes =
        BuildRes({{ResId::Id(2), ResId::Id(6001), 2052, "abc"},
                  {ResId::Id(2), ResId::Name(L"BTNU"), 2052, std::string(5, 'x')},
                  {ResId::Name(L"PNG"), ResId::Name(L"LOGO2"), 1033, ""}});
    std::vector<ResRecord> records;
    std::string error;
    ASSERT_TRUE(platform::ParseResFile(bytes.data(), bytes.size(), records, &error)) << error;
    ASSERT_EQ(records.size(), 3u);  // the empty opening record is not one of them
    EXPECT_EQ(records[0].type, ResId::Id(2));
    EXPECT_EQ(records[0].name, ResId::Id(6001));
    EXPECT_EQ(records[0].language, 2052);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(records[0].data), records[0].size), "abc");
    EXPECT_EQ(records[1].name, ResId::Name(L"BTNU"));
    EXPECT_EQ(records[1].size, 5u);
    EXPECT_EQ(records[2].type, ResId::Name(L"PNG"));
    EXPECT_EQ(records[2].language, 1033);
    EXPECT_EQ(records[2].size, 0u);
}

TEST(ResFile, RejectsEveryTruncationAndForgedSizes) {
    const std::string good = BuildRes({{ResId::Id(2), ResId::Name(L"LONGNAME"), 0, "pixels!"}});
    std::vector<ResRecord> records;
    // Any cut that ends inside a record is malformed (a cut right after one is a shorter file).
    for (std::size_t cut = 33; cut < good.size() - 1; ++cut) {
        EXPECT_FALSE(platform::ParseResFile(good.data(), cut, records)) << "cut at " << cut;
        EXPECT_TRUE(records.empty());
    }
    std::string forged = good;
    forged[32] = '\xFF';  // data size of the second record far beyond the end
    std::string error;
    EXPECT_FALSE(platform::ParseResFile(forged.data(), forged.size(), records, &error));
    EXPECT_NE(error.find("offset 32"), std::string::npos) << error;

    std::string shortHeader = good;
    shortHeader[36] = 8;  // header size smaller than its own fixed fields
    EXPECT_FALSE(platform::ParseResFile(shortHeader.data(), shortHeader.size(), records));
}

TEST(ResFile, NameRunningPastItsHeaderIsRejected) {
    std::string bytes =
        BuildRes({{ResId::Id(2), ResId::Name(L"ABCDEFGHIJ"), 0, std::string(40, 'z')}});
    // Shrink the header to 32 bytes (data grows to match), so that the name's terminator lies
    // outside it, in the data.
    const std::size_t record = 32;
    ASSERT_EQ(bytes[record + 4], 52);
    bytes[record + 4] = 32;
    bytes[record + 0] = static_cast<char>(bytes[record + 0] + 20);
    std::vector<ResRecord> records;
    EXPECT_FALSE(platform::ParseResFile(bytes.data(), bytes.size(), records));
}

TEST(ResFile, EmptyInputIsAnEmptyFile) {
    std::vector<ResRecord> records{ResRecord{}};
    EXPECT_TRUE(platform::ParseResFile(nullptr, 0, records));
    EXPECT_TRUE(records.empty());
}

}  // namespace
