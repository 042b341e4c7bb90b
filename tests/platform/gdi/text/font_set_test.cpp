// The font set against what else is installed, and against fonts that are missing: the sample
// is drawn again by text_sample_dump in a process of its own, with another font folder.
#include "text_fixture.h"
#include "text_sample.h"

#include <platform/gdi/text/font_testing.h>
#include <tests/platform/kernel/temp_dir.h>
#include <tests/support/child_process.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace text_test {
namespace {

namespace fs = std::filesystem;

using test_support::ChildRun;

// text_sample_dump with CORVANE_FONT_DIR set to `folder`.
ChildRun RunSample(const fs::path& folder) {
    return test_support::RunWithVariable(TEXT_SAMPLE_PROGRAM, "CORVANE_FONT_DIR", folder.string());
}

// A link to each file in `folder`, under its own name.
void LinkInto(const fs::path& folder, const std::vector<std::string>& files) {
    for (const std::string& file : files)
        fs::create_symlink(file, folder / fs::path(file).filename());
}

// Font files under `folder`, other than ours, that have CJK characters.
std::vector<std::string> OtherCjkFonts(const std::string& folder) {
    std::error_code ec;
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) return {};
    std::vector<std::string> others;
    for (fs::recursive_directory_iterator
             it(folder, fs::directory_options::skip_permission_denied, ec),
         end;
         !ec && it != end; it.increment(ec)) {
        const std::string extension = it->path().extension().string();
        if (!it->is_regular_file(ec) || OurFontFiles().count(it->path().filename().string()) ||
            (extension != ".ttf" && extension != ".ttc" && extension != ".otf")) {
            continue;
        }
        FT_Face face;
        if (FT_New_Face(library, it->path().c_str(), 0, &face) != 0) continue;
        if (FT_Get_Char_Index(face, U'确') != 0) others.push_back(it->path().string());
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return others;
}

// Installed fonts change nothing: the sample drawn here, with every font the folder holds,
// is the sample drawn by a process that sees only links to the font set's own files. The
// machines the suite runs on have other CJK fonts installed (scripts/bootstrap adds
// fonts-wqy-zenhei and fonts-droid-fallback); where they have none, this proves less, and says so.
TEST(FontSet, OtherInstalledFontsChangeNothing) {
    const platform::FontSetForTesting set = platform::GetFontSetForTesting();
    ASSERT_FALSE(set.files.empty());
    TempDir ours;
    std::vector<std::string> ourFiles;
    for (const std::string& file : set.files) {
        if (OurFontFiles().count(fs::path(file).filename().string())) ourFiles.push_back(file);
    }
    LinkInto(ours.path(), ourFiles);
    const ChildRun there = RunSample(ours.path());
    EXPECT_EQ(there.status, 0) << there.err;
    EXPECT_EQ(there.err, "");
    const std::string here = DescribeSample();
    EXPECT_EQ(here.find("no text"), std::string::npos) << here;
    EXPECT_EQ(there.out, here);

    const std::vector<std::string> others = OtherCjkFonts(set.folder);
    if (others.empty()) {
        GTEST_SKIP() << "no CJK font other than ours is installed in " << set.folder
                     << ", so nothing competed; scripts/bootstrap installs fonts-wqy-zenhei and "
                        "fonts-droid-fallback";
    }
}

// Missing fonts are one line on standard error, written once, that names them and the packages
// that install them; with none at all, text calls fail instead of drawing nothing.
TEST(FontSet, MissingFontsAreOneLineOnStandardError) {
    const platform::FontSetForTesting set = platform::GetFontSetForTesting();
    std::vector<std::string> song;
    for (const std::string& file : set.files) {
        if (fs::path(file).filename() == "uming.ttc") song.push_back(file);
    }
    ASSERT_EQ(song.size(), 1u);
    struct Case {
        const char* name;
        std::vector<std::string> files;
        const char* says;
        const char* packages;
        bool text;
    } cases[] = {
        {"no font",
         {},
         "no font to draw text with: uming.ttc, DejaVuSansCondensed.ttf",
         "apt-get install fonts-arphic-uming fonts-dejavu-extra fonts-dejavu-core",
         false},
        {"only the Song face", song,
         "some text is drawn in other faces or as boxes: DejaVuSansCondensed.ttf",
         "apt-get install fonts-dejavu-extra fonts-dejavu-core", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        LinkInto(folder.path(), c.files);
        const ChildRun run = RunSample(folder.path());
        EXPECT_EQ(run.status, 0);
        ASSERT_FALSE(run.err.empty());
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.packages), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(folder.path().string()), std::string::npos) << run.err;
        if (c.text) {
            EXPECT_EQ(run.err.find("uming.ttc"), std::string::npos) << "it was there";
        }
        // Every line of the sample drew, or none did.
        const std::size_t lines =
            static_cast<std::size_t>(std::count(run.out.begin(), run.out.end(), '\n'));
        std::size_t failed = 0;
        for (std::size_t at = 0; (at = run.out.find(": no text\n", at)) != std::string::npos; ++at)
            ++failed;
        EXPECT_GT(lines, 0u);
        EXPECT_EQ(failed, c.text ? 0 : lines) << run.out;
    }
}

}  // namespace
}  // namespace text_test
