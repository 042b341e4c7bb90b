// The version a program compiles against and the one the library answers are the project's.
#include <gtest/gtest.h>
#include <platform/base/corvane_version.h>

#include <string>

TEST(CorvaneVersion, HeaderAndLibraryCarryTheProjectsVersion) {
    const std::string project = CORVANE_PROJECT_VERSION;  // from the build, not the header
    EXPECT_EQ(CorvaneVersion(), project);
    EXPECT_EQ(CORVANE_VERSION_STRING, project);
    EXPECT_EQ(std::to_string(CORVANE_VERSION_MAJOR) + "." + std::to_string(CORVANE_VERSION_MINOR) +
                  "." + std::to_string(CORVANE_VERSION_PATCH),
              project);
}
