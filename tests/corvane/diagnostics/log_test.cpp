// The log switch: CORVANE_LOG is read when the library loads, so each case runs log_scenario in
// a process of its own with the setting in its environment and reads its standard error.
#include <gtest/gtest.h>
#include <tests/support/child_process.h>

#include <algorithm>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using test_support::ChildRun;

// log_scenario with CORVANE_LOG set to `setting`, or unset.
ChildRun RunScenario(const std::optional<std::string>& setting) {
    return test_support::RunWithVariable(LOG_SCENARIO_PROGRAM, "CORVANE_LOG", setting);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

const std::regex kLine(R"(corvane (\d+)\.(\d{6}) (link|peer)#(\d+): (.+))");

// The events of each log line that names `channel`, in order.
std::vector<std::string> EventsOf(const std::vector<std::string>& lines,
                                  const std::string& channel) {
    std::vector<std::string> events;
    for (const std::string& line : lines) {
        std::smatch m;
        if (std::regex_match(line, m, kLine) && m[3] == channel) events.push_back(m[5]);
    }
    return events;
}

bool Has(const std::vector<std::string>& events, const std::string& event) {
    for (const std::string& e : events)
        if (e == event) return true;
    return false;
}

struct SettingCase {
    const char* name;
    std::optional<std::string> setting;
    bool link, peer;
};

class LogSetting : public ::testing::TestWithParam<SettingCase> {};

TEST_P(LogSetting, LogsExactlyTheChannelsItNames) {
    const SettingCase& c = GetParam();
    const ChildRun run = RunScenario(c.setting);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.out, "done\n");
    const auto lines = Lines(run.err);
    EXPECT_EQ(!EventsOf(lines, "link").empty(), c.link) << run.err;
    EXPECT_EQ(!EventsOf(lines, "peer").empty(), c.peer) << run.err;
    if (!c.link && !c.peer) {
        EXPECT_EQ(run.err, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, LogSetting,
                         ::testing::Values(SettingCase{"unset", std::nullopt, false, false},
                                           SettingCase{"empty", "", false, false},
                                           SettingCase{"zero", "0", false, false},
                                           SettingCase{"one", "1", true, true},
                                           SettingCase{"all", "all", true, true},
                                           SettingCase{"link", "link", true, false},
                                           SettingCase{"peer", "peer", false, true},
                                           SettingCase{"both", "link,peer", true, true},
                                           SettingCase{"spaced", " peer  LINK ", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every line has its time, object and event; the events are the scenario's, in English, and
// nothing of the session (its id and tag) or of the data (its bytes, "S") shows.
TEST(Log, LinesNameTheEventsAndNoSecret) {
    const ChildRun run = RunScenario("link,peer");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto lines = Lines(run.err);
    double last = 0;
    for (const std::string& line : lines) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, kLine)) << line;
        const double at = std::stod(m[1].str() + "." + m[2].str());
        EXPECT_GE(at, last) << line;
        last = at;
        EXPECT_EQ(m[4], "1") << "the first object of its class: " << line;
        // In the event: the time before it is the clock's, whose digits may be any.
        const std::string event = m[5];
        for (const char* secret : {"99422951", "5ec12e7", "5EC12E7", "1958", "7a6", "SSS"})
            EXPECT_EQ(event.find(secret), std::string::npos) << line;
    }
    const auto link = EventsOf(lines, "link");
    for (const char* event :
         {"connecting to 10.0.0.1:7000", "connected", "hello sent, core version 20111028",
          "session given; datagram numbers restart",
          "datagram dropped, of another session: 14 bytes from 10.0.0.1:7000",
          "the server closed the connection"}) {
        EXPECT_TRUE(Has(link, event)) << event << "\n" << run.err;
    }
    EXPECT_TRUE(std::any_of(link.begin(), link.end(), [](const std::string& e) {
        return std::regex_match(e, std::regex(R"(accepted by the server \(round trip \d+ us\))"));
    })) << run.err;
    const auto peer = EventsOf(lines, "peer");
    for (const char* event :
         {"created: server 10.0.0.1:7000, own id 1001",
          "peer 1002 introduced at 10.0.1.2:9002 (session opens, the server offers its relay)",
          "datagram dropped, data from no peer: 3 bytes from 10.0.0.66:9002",
          "asked the server for peer 1003", "keep-alive burst: the server and 1 peer(s)",
          "keep-alive to peer 1002 through the relay (not heard straight)",
          "peer 1002 timed out, never heard from in its session", "destroyed, 0 peers dropped"}) {
        EXPECT_TRUE(Has(peer, event)) << event << "\n" << run.err;
    }
}

TEST(Log, AnUnknownWordIsSaidOnceAndTheKnownOnesStillCount) {
    const ChildRun run = RunScenario("link,chatty");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto lines = Lines(run.err);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(),
              "corvane: CORVANE_LOG: unknown word(s) 'chatty' (known: link, peer, all, 1, 0)");
    EXPECT_FALSE(EventsOf(lines, "link").empty());
    EXPECT_TRUE(EventsOf(lines, "peer").empty());
}

}  // namespace
