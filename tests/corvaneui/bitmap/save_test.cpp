// Saving BMP files: the layout at each display depth, an independent reader's view of the
// pixels, and replacing files without ever losing the old one.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <sstream>

#include <tests/corvaneui/bitmap/bitmap_fixture.h>
#include <tests/platform/kernel/temp_dir.h>

namespace {

using namespace bitmap_test;
namespace fs = std::filesystem;

// Six colours that every display depth from 8 bits up shows exactly.
COLORREF Pix3x2(int x, int y) {
    static const COLORREF colours[2][3] = {
        {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)},
        {RGB(255, 255, 255), RGB(51, 102, 153), RGB(0, 0, 0)},
    };
    return colours[y][x];
}

std::uint32_t LE(const std::string& bytes, std::size_t at, int size) {
    std::uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

// Each file's pixels, top row first, as "r,g,b" words, read by Pillow.
std::vector<std::string> ReadWithPillow(const std::vector<fs::path>& files) {
    std::string command = std::string(CORVANE_TEST_PYTHON) +
                          " -c 'import sys\nfrom PIL import Image\nfor f in sys.argv[1:]:\n"
                          "  im = Image.open(f).convert(\"RGB\")\n"
                          "  print(\" \".join(\"%d,%d,%d\" % im.getpixel((x, y)) "
                          "for y in range(im.height) for x in range(im.width)))'";
    for (const fs::path& f : files) command += " '" + f.string() + "'";
    std::vector<std::string> lines;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return lines;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        lines.emplace_back(buffer);
        if (!lines.back().empty() && lines.back().back() == '\n') lines.back().pop_back();
    }
    ::pclose(pipe);
    return lines;
}

std::string AsWords(const std::vector<COLORREF>& pixels) {
    std::ostringstream out;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        out << (i ? " " : "") << int(GetRValue(pixels[i])) << ',' << int(GetGValue(pixels[i]))
            << ',' << int(GetBValue(pixels[i]));
    }
    return out.str();
}

bool PillowPresent() {
    return std::system(
               (std::string(CORVANE_TEST_PYTHON) + " -c 'import PIL' >/dev/null 2>&1").c_str()) ==
           0;
}

class Save : public BitmapTest {
protected:
    TempDir dir;
    ProgramBitmaps resources{{{L"PIX3X2", PackedBitmap(3, 2, Pix3x2)}}};
};

TEST_F(Save, LayoutFollowsTheDisplayDepthAndPillowReadsThePixels) {
    const struct {
        int display, fileDepth;
        std::uint32_t pixelOffset, fileSize;
    } cases[] = {
        {32, 24, 54, 78},   {24, 24, 54, 78}, {16, 24, 54, 78},
        {8, 8, 1078, 1086}, {4, 4, 118, 126}, {1, 1, 62, 70},
    };
    std::vector<fs::path> files;
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.display);
        UseDepth(c.display);
        CBitmapEx b;
        ASSERT_TRUE(b.LoadBitmapW(L"PIX3X2"));
        files.push_back(dir / ("depth" + std::to_string(c.display) + ".bmp"));
        ASSERT_TRUE(b.SaveBmp(files.back().wstring().c_str()));
        expected.push_back(AsWords(DrawnPixels(b)));

        const std::string bytes = ReadBytes(files.back());
        ASSERT_EQ(bytes.size(), c.fileSize);
        EXPECT_EQ(bytes.substr(0, 2), "BM");
        const struct {
            std::size_t at;
            int size;
            std::uint32_t value;
        } fields[] = {
            {2, 4, c.fileSize},
            {6, 4, 0},
            {10, 4, c.pixelOffset},
            {14, 4, 40},
            {18, 4, 3},
            {22, 4, 2},
            {26, 2, 1},
            {28, 2, std::uint32_t(c.fileDepth)},
            {30, 4, 0},
            {34, 4, 0},
            {38, 4, 0},
            {42, 4, 0},
            {46, 4, 0},
            {50, 4, 0},
        };
        for (const auto& f : fields) EXPECT_EQ(LE(bytes, f.at, f.size), f.value) << "at " << f.at;
    }
    // 24 bits at 32: the first row in the file is the image's bottom row.
    const std::string bytes32 = ReadBytes(files[0]);
    EXPECT_EQ(bytes32.substr(54, 12), std::string("\xff\xff\xff\x99\x66\x33\0\0\0\0\0\0", 12));

    if (!PillowPresent()) GTEST_SKIP() << "Pillow missing: install python3-pil";
    EXPECT_EQ(ReadWithPillow(files), expected);
}

TEST_F(Save, RefusalsCreateNoFile) {
    CBitmapEx none, loaded;
    ASSERT_TRUE(loaded.LoadBitmapW(L"PIX3X2"));
    const std::wstring target = dir.Wide("never.bmp");
    EXPECT_FALSE(none.SaveBmp(target.c_str()));
    EXPECT_FALSE(loaded.SaveBmp(L""));
    EXPECT_FALSE(loaded.SaveBmp(nullptr));
    EXPECT_FALSE(loaded.SaveBmp(dir.Wide("missing/dir.bmp").c_str()));
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST_F(Save, ReplacesAFileThroughALinkKeepingItsMode) {
    CBitmapEx b;
    ASSERT_TRUE(b.LoadBitmapW(L"PIX3X2"));
    WriteBytes(dir / "real.bmp", "old contents");
    fs::permissions(dir / "real.bmp", fs::perms(0640));
    fs::create_symlink("real.bmp", dir / "link.bmp");

    ASSERT_TRUE(b.SaveBmp(dir.Wide("link.bmp").c_str()));
    EXPECT_TRUE(fs::is_symlink(dir / "link.bmp"));
    EXPECT_EQ(fs::status(dir / "real.bmp").permissions(), fs::perms(0640));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
    // The target holds what a save to a plain path writes.
    ASSERT_TRUE(b.SaveBmp(dir.Wide("plain.bmp").c_str()));
    EXPECT_EQ(ReadBytes(dir / "real.bmp"), ReadBytes(dir / "plain.bmp"));
}

// A write that fails half-way (here: the process may not grow a file past 1000 bytes) answers
// false and leaves the old file whole, with no temporary file beside it.
TEST_F(Save, FailedWriteLeavesTheOldFileWhole) {
    CBitmapEx b;
    ASSERT_TRUE(b.LoadBitmapW(6001u));  // 236 x 150: about 106 kB
    WriteBytes(dir / "keep.bmp", "the old file");

    ::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = b.SaveBmp(dir.Wide("keep.bmp").c_str());
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, SIG_DFL);

    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadBytes(dir / "keep.bmp"), "the old file");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

}  // namespace
