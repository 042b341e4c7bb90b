// Bitmap resources above 8 bits per pixel with a colour table load with the pixels their files
// hold: the resources are the files of colour_tables/, compiled into this program.
#include <tests/corvaneui/bitmap/bitmap_fixture.h>

#include <cwctype>
#include <string>

#include <platform/base/utf8.h>
#include <platform/user/resources/image.h>

namespace {

using namespace bitmap_test;

constexpr int kWidth = 31, kHeight = 9;

// Pixel (x, y), y from the top, of every fixture: channels all or nothing, which every depth
// holds exactly, varying along rows and down columns so that rows read from the wrong place show.
COLORREF Picture(int x, int y) {
    const auto on = [](bool b) { return static_cast<BYTE>(b ? 255 : 0); };
    return RGB(on(x % 2), on((x + y) % 3 == 0), on((x / 2 + y) % 2));
}

// The file on disk, loaded and drawn as the display shows it.
std::vector<COLORREF> FilePixels(const std::wstring& path) {
    const HBITMAP file = static_cast<HBITMAP>(
        ::LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    EXPECT_NE(file, nullptr) << platform::ToUtf8(path);
    Canvas canvas(kWidth, kHeight);
    const HDC dc = ::CreateCompatibleDC(nullptr);
    const HGDIOBJ old = ::SelectObject(dc, file);
    ::BitBlt(canvas.dc()->m_hDC, 0, 0, kWidth, kHeight, dc, 0, 0, SRCCOPY);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::DeleteObject(file);
    return canvas.Pixels();
}

using ColourTableResources = BitmapTest;

TEST_F(ColourTableResources, LoadAsTheirFilesDo) {
    const std::wstring folder = platform::FromUtf8(CORVANE_COLOUR_TABLES_DIR "/");
    ShownColours shown;
    std::vector<COLORREF> picture;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) picture.push_back(shown(Picture(x, y)));
    }
    for (const wchar_t* name : {L"TABLE16", L"TABLE24", L"TABLE32", L"FIELDS16", L"FIELDS32"}) {
        SCOPED_TRACE(platform::ToUtf8(name));
        TestBitmap bitmap;
        ASSERT_TRUE(bitmap.LoadBitmapW(name));
        ASSERT_EQ(bitmap.GetWidth(), kWidth);
        ASSERT_EQ(bitmap.GetHeight(), kHeight);
        EXPECT_EQ(DrawnPixels(bitmap), picture);
        std::wstring file = name;
        for (wchar_t& c : file) c = static_cast<wchar_t>(std::towlower(c));
        EXPECT_EQ(FilePixels(folder + file + L".bmp"), picture);
    }
}

}  // namespace
