// Choosing a driver that is a module: each way it can fail leaves the current backend and says
// why, naming the driver.
#include <tests/platform/user/window_test_support.h>

#include <cstdlib>
#include <optional>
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

// An environment variable set (or unset) for one scope, and put back after it.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnvironment() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// "auto" chooses as the first use would, but a driver CORVANE_DISPLAY names and that cannot be
// had is refused, naming the variable, where the first use falls back to headless.
TEST(DriverModules, AutoTakesTheEnvironmentsChoiceAndRefusesOneThatCannotBeHad) {
    ASSERT_TRUE(platform::display::SelectBackend("headless"));
    const ScopedEnvironment noX("DISPLAY", nullptr), noWayland("WAYLAND_DISPLAY", nullptr);
    {
        const ScopedEnvironment wanted("CORVANE_DISPLAY", "no-such-driver");
        EXPECT_FALSE(platform::display::SelectBackend("auto"));
        const std::string problem = platform::display::BackendProblem();
        EXPECT_NE(problem.find("CORVANE_DISPLAY=no-such-driver"), std::string::npos) << problem;
        EXPECT_NE(problem.find("display driver \"no-such-driver\""), std::string::npos) << problem;
        EXPECT_STREQ(platform::display::CurrentBackend().Name(), "headless");
    }
    const ScopedEnvironment unset("CORVANE_DISPLAY", nullptr);
    EXPECT_TRUE(platform::display::SelectBackend("auto"));  // no desktop: headless
    EXPECT_EQ(platform::display::BackendProblem(), "");
    EXPECT_STREQ(platform::display::CurrentBackend().Name(), "headless");
}

}  // namespace
}  // namespace windowing_test
