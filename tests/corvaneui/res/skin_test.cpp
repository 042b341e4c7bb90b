// CorvaneUI's own resources: dialog template 6000 and the skin bitmaps, as the library carries
// them (looked up in its module directly, past the program's override of 6001).
#include <gtest/gtest.h>

#include <platform/user/dialogs/internal/dialog_template.h>
#include <platform/user/resources/packed_dib.h>
#include <platform/user/resources/resource.h>
#include <platform/user/windows/styles.h>
#include <tests/corvaneui/res/ui_module.h>

namespace {

using platform::DibColor;
using platform::DibView;

constexpr WORD kChinesePrc = 2052;

struct Bytes {
    const void* data = nullptr;
    std::size_t size = 0;
};

Bytes UiResource(LPCWSTR type, LPCWSTR name) {
    const HMODULE ui = CorvaneUiModule();
    const HRSRC res = FindResourceExW(ui, type, name, kChinesePrc);
    if (!res) return {};
    return {LockResource(LoadResource(ui, res)), SizeofResource(ui, res)};
}

DibView UiBitmap(LPCWSTR name) {
    const Bytes b = UiResource(RT_BITMAP, name);
    DibView dib;
    EXPECT_TRUE(platform::DecodePackedDib(b.data, b.size, dib)) << "bitmap missing or malformed";
    return dib;
}

::testing::AssertionResult ColourIs(const DibView& dib, int x, int y, DibColor rgbExpected) {
    const DibColor got = platform::DibPixel(dib, x, y);
    if (got == rgbExpected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << x << "," << y << ") is " << int(got.red) << "," << int(got.green) << ","
           << int(got.blue) << ", expected " << int(rgbExpected.red) << ","
           << int(rgbExpected.green) << "," << int(rgbExpected.blue);
}

DibColor Rgb(BYTE r, BYTE g, BYTE b) {
    return DibColor{b, g, r, 0};
}

TEST(CorvaneUiResources, MessageDialogTemplate) {
    ASSERT_NE(CorvaneUiModule(), nullptr);
    const Bytes b = UiResource(RT_DIALOG, MAKEINTRESOURCEW(6000));
    ASSERT_NE(b.data, nullptr);
    platform::DialogTemplate t;
    std::string error;
    ASSERT_TRUE(platform::ReadDialogTemplate(b.data, b.size, t, &error)) << error;
    EXPECT_TRUE(t.extended);
    EXPECT_EQ(t.style, static_cast<DWORD>(WS_POPUP | WS_SYSMENU | DS_SETFONT));
    EXPECT_EQ(t.exStyle, 0u);
    EXPECT_EQ(t.x, 0);
    EXPECT_EQ(t.y, 0);
    EXPECT_EQ(t.cx, 186);
    EXPECT_EQ(t.cy, 95);
    EXPECT_EQ(t.menu, platform::ResId::Id(0));
    EXPECT_EQ(t.windowClass, platform::ResId::Id(0));
    EXPECT_EQ(t.title, L"");
    EXPECT_TRUE(t.hasFont);
    EXPECT_EQ(t.typeface, L"MS Sans Serif");
    EXPECT_EQ(t.pointSize, 8);
    EXPECT_EQ(t.weight, 400);
    EXPECT_FALSE(t.italic);

    ASSERT_EQ(t.items.size(), 2u);
    const struct {
        DWORD id;
        const wchar_t* text;
        SHORT x, y;
        DWORD type;
    } expected[] = {{IDOK, L"确  定", 14, 61, BS_DEFPUSHBUTTON},
                    {IDCANCEL, L"取  消", 87, 61, BS_PUSHBUTTON}};
    for (std::size_t i = 0; i < 2; ++i) {
        const platform::DialogItemTemplate& item = t.items[i];
        EXPECT_EQ(item.id, expected[i].id);
        EXPECT_EQ(item.windowClass, platform::ResId::Id(0x80));
        EXPECT_EQ(item.ClassName(), L"Button");
        EXPECT_EQ(item.title, platform::ResId::Name(expected[i].text));
        EXPECT_EQ(item.x, expected[i].x);
        EXPECT_EQ(item.y, expected[i].y);
        EXPECT_EQ(item.cx, 50);
        EXPECT_EQ(item.cy, 16);
        EXPECT_EQ(item.style,
                  static_cast<DWORD>(WS_CHILD | WS_VISIBLE | WS_TABSTOP | expected[i].type));
        EXPECT_TRUE(item.extra.empty());
    }

    // Every shorter copy of the template is refused, without reading past its end.
    const auto* bytes = static_cast<const BYTE*>(b.data);
    for (std::size_t cut = 0; cut < b.size; ++cut) {
        std::vector<BYTE> copy(bytes, bytes + cut);
        EXPECT_FALSE(platform::ReadDialogTemplate(copy.data(), copy.size(), t)) << cut;
    }
}

TEST(CorvaneUiResources, MessageBackgroundLook) {
    const DibView dib = UiBitmap(MAKEINTRESOURCEW(6001));
    ASSERT_EQ(dib.width, 236);
    ASSERT_EQ(dib.height, 150);
    ASSERT_EQ(dib.bitCount, 24);
    const struct {
        int x, y;
        DibColor colour;
    } cases[] = {
        {0, 0, Rgb(1, 96, 177)},       {235, 75, Rgb(1, 96, 177)},     {120, 149, Rgb(1, 96, 177)},
        {1, 1, Rgb(0, 255, 222)},      {234, 100, Rgb(0, 255, 222)},   {100, 148, Rgb(0, 255, 222)},
        {120, 2, Rgb(120, 216, 253)},  {120, 13, Rgb(69, 132, 223)},   {120, 14, Rgb(15, 90, 211)},
        {120, 23, Rgb(17, 61, 198)},   {200, 34, Rgb(24, 94, 210)},    {100, 35, Rgb(21, 255, 225)},
        {7, 80, Rgb(41, 253, 228)},    {227, 80, Rgb(21, 255, 225)},   {50, 140, Rgb(21, 255, 225)},
        {8, 36, Rgb(190, 238, 254)},   {226, 139, Rgb(190, 238, 254)}, {4, 36, Rgb(25, 105, 214)},
        {230, 80, Rgb(22, 184, 238)},  {2, 139, Rgb(5, 106, 202)},     {100, 141, Rgb(8, 106, 202)},
        {100, 147, Rgb(24, 106, 202)},
    };
    for (const auto& c : cases) EXPECT_TRUE(ColourIs(dib, c.x, c.y, c.colour));

    // Rows are uniform from x 95 to 226, so that stretching column 180 shows no seam.
    for (int y = 0; y < dib.height; ++y) {
        const DibColor ref = platform::DibPixel(dib, 180, y);
        for (int x = 95; x <= 226; ++x) {
            const DibColor p = platform::DibPixel(dib, x, y);
            ASSERT_LE(std::abs(p.red - ref.red), 1) << x << "," << y;
            ASSERT_LE(std::abs(p.green - ref.green), 1) << x << "," << y;
            ASSERT_LE(std::abs(p.blue - ref.blue), 1) << x << "," << y;
        }
    }
    // The logo draws inside its box and nowhere else in the title band.
    bool logoSeen = false;
    for (int y = 4; y <= 28; ++y) {
        for (int x = 7; x <= 94; ++x) {
            logoSeen |= !(platform::DibPixel(dib, x, y) == platform::DibPixel(dib, 150, y));
        }
    }
    EXPECT_TRUE(logoSeen);
}

struct FaceLook {
    const wchar_t* name;
    DibColor top, bottom, paleFirst, paleLast, colourFirst, colourLast, line, corner;
};

TEST(CorvaneUiResources, ButtonFacesLook) {
    const FaceLook faces[] = {
        {L"BTNU", Rgb(15, 157, 135), Rgb(10, 106, 63), Rgb(241, 250, 250), Rgb(168, 228, 233),
         Rgb(63, 208, 215), Rgb(81, 222, 219), Rgb(196, 242, 240), Rgb(190, 238, 254)},
        {L"BTND", Rgb(0, 172, 144), Rgb(0, 116, 64), Rgb(236, 255, 255), Rgb(146, 246, 255),
         Rgb(23, 243, 255), Rgb(48, 255, 250), Rgb(183, 255, 252), Rgb(189, 238, 255)},
        {L"BTNF", Rgb(0, 172, 144), Rgb(0, 116, 64), Rgb(236, 255, 255), Rgb(146, 246, 255),
         Rgb(23, 243, 255), Rgb(48, 255, 250), Rgb(183, 255, 252), Rgb(189, 238, 255)},
    };
    for (const FaceLook& f : faces) {
        SCOPED_TRACE(testing::Message() << "face " << static_cast<char>(f.name[3]));
        const DibView dib = UiBitmap(f.name);
        ASSERT_EQ(dib.width, 72);
        ASSERT_EQ(dib.height, 22);
        ASSERT_EQ(dib.bitCount, 24);
        EXPECT_TRUE(ColourIs(dib, 36, 0, f.top));
        EXPECT_TRUE(ColourIs(dib, 36, 21, f.bottom));
        EXPECT_TRUE(ColourIs(dib, 36, 1, f.paleFirst));
        EXPECT_TRUE(ColourIs(dib, 36, 10, f.paleLast));
        EXPECT_TRUE(ColourIs(dib, 36, 11, f.colourFirst));
        EXPECT_TRUE(ColourIs(dib, 36, 19, f.colourLast));
        EXPECT_TRUE(ColourIs(dib, 36, 20, f.line));
        for (auto [x, y] : {std::pair{0, 0},
                            {1, 0},
                            {0, 1},
                            {71, 0},
                            {70, 0},
                            {71, 1},
                            {0, 21},
                            {1, 21},
                            {0, 20},
                            {71, 21},
                            {70, 21},
                            {71, 20}}) {
            EXPECT_TRUE(ColourIs(dib, x, y, f.corner));
        }
        for (int y = 0; y < 22; ++y) {
            for (int x = 3; x <= 68; ++x) {
                ASSERT_EQ(platform::DibPixel(dib, x, y), platform::DibPixel(dib, 3, y)) << x << y;
            }
        }
    }
}

}  // namespace
