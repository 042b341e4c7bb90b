#include <platform/kernel/version.h>

#include <gtest/gtest.h>

TEST(GetVersion, ReportsTheFamilyATestAsksFor) {
    EXPECT_EQ(GetVersion() & 0x80000000u, 0u);
    platform::SetVersionFamilyForTesting(platform::VersionFamily::Win9x);
    EXPECT_NE(GetVersion() & 0x80000000u, 0u);
    EXPECT_EQ(LOBYTE(LOWORD(GetVersion())), 4);
    platform::SetVersionFamilyForTesting(platform::VersionFamily::NT);
    EXPECT_EQ(GetVersion() & 0x80000000u, 0u);
    EXPECT_EQ(LOBYTE(LOWORD(GetVersion())), 5);
}
