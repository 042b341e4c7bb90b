// Choosing a driver that is a module: each way it can fail leaves the current backend and says
// why, naming the driver.
#include <tests/platform/user/window_test_support.h>

#include <string>

namespace windowing_test {
namespace {

TEST(DriverModules, AChoiceThatFailsNamesTheDriverAndWhy) {
    ASSERT_TRUE(platform::display::SelectBackend("headless"));
    EXPECT_EQ(platform::display::BackendProblem(), "");
    struct Case {
        const char* name;
        const char* why;
    };
    const Case cases[] = {
        {"no-such-driver", "no module"},
        {"../headless", "not a driver's name"},
        {"", "not a driver's name"},
        {"test-old-interface", "is not a display driver of this version"},
        {"test-not-a-library", "does not load"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(platform::display::SelectBackend(c.name));
        const std::string problem = platform::display::BackendProblem();
        EXPECT_NE(problem.find(std::string("display driver \"") + c.name + "\""), std::string::npos)
            << problem;
        EXPECT_NE(problem.find(c.why), std::string::npos) << problem;
        EXPECT_STREQ(platform::display::CurrentBackend().Name(), "headless");
    }
    EXPECT_TRUE(platform::display::SelectBackend("headless"));
    EXPECT_EQ(platform::display::BackendProblem(), "");
}

}  // namespace
}  // namespace windowing_test
