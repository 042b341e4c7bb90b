// Saves killed with SIGKILL at random moments, over and over: the file is always the whole old
// or the whole new document, and no temporary file piles up beside it.
#include <corvane/ini/CIniDocument.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>

#include <gtest/gtest.h>
#include <platform/kernel/internal/replace_file.h>

#include "ini_test_support.h"

namespace {

// A document of about 300 KB whose key v holds `value`.
std::string Document(const std::string& value) {
    std::string text = "[S]\r\nv=" + value + "\r\n";
    for (int i = 0; text.size() < 300 * 1024; ++i)
        text += "key" + std::to_string(i) + " = some value of the key ; and a note\r\n";
    return text;
}

std::size_t EntriesIn(const std::filesystem::path& dir) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

// Saves the file at `path` for ever, its value alternating; says on `ready` when it starts.
[[noreturn]] void SaveUntilKilled(const std::wstring& path, int ready) {
    CIniDocument doc;
    doc.Load(path.c_str(), nullptr);
    char go = 1;
    if (::write(ready, &go, 1) != 1) ::_exit(1);
    for (unsigned round = 0;; ++round) {
        doc.SetString(L"S", L"v", round % 2 ? L"B" : L"A", nullptr);
        doc.Save(0, nullptr);
    }
}

// With the parameter set, the temporary files are named from the start, as on a file system
// without unnamed files: then a killed save does leave one, and the next save must sweep it.
class KilledSaves : public ::testing::TestWithParam<bool> {
protected:
    KilledSaves() { platform::detail::UseNamedReplacementFiles(GetParam()); }
    ~KilledSaves() override { platform::detail::UseNamedReplacementFiles(false); }
};

TEST_P(KilledSaves, LeaveTheWholeOldOrNewFileAndNothingElse) {
    TempDir dir;
    const std::string a = Document("A"), b = Document("B");
    WriteBytes(dir / "f.ini", a);
    const std::wstring path = dir.Wide("f.ini");
    std::mt19937 random(19);
    std::uniform_int_distribution<int> delayUs(0, 20000);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);

    std::size_t mostEntries = 0;
    int kills = 0;
    for (; kills < 40 && std::chrono::steady_clock::now() < deadline; ++kills) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) SaveUntilKilled(path, ready[1]);
        char go = 0;
        ASSERT_EQ(::read(ready[0], &go, 1), 1);
        ::close(ready[0]);
        ::close(ready[1]);
        ::usleep(static_cast<useconds_t>(delayUs(random)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);

        const std::string now = ReadBytes(dir / "f.ini");
        ASSERT_TRUE(now == a || now == b) << "kill " << kills << ": " << now.size() << " bytes";
        mostEntries = std::max(mostEntries, EntriesIn(dir.path()));
    }
    EXPECT_GT(kills, 10);
    // A killed save leaves at most its own temporary file (an unnamed one only in the moment it
    // is named for the rename); the next save removes it.
    EXPECT_LE(mostEntries, GetParam() ? 4u : 2u);

    CIniDocument doc;
    ASSERT_EQ(doc.Load(path.c_str(), nullptr), 1);
    doc.SetString(L"S", L"v", L"A", nullptr);
    ASSERT_EQ(doc.Save(0, nullptr), 1);
    EXPECT_EQ(EntriesIn(dir.path()), 1u);
    EXPECT_EQ(ReadBytes(dir / "f.ini"), a);
}

INSTANTIATE_TEST_SUITE_P(TemporaryFiles, KilledSaves, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Named" : "Unnamed";
                         });

}  // namespace
