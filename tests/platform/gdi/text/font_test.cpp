// Which face and size a logical font becomes, its metrics, and fonts as GDI objects.
#include "text_fixture.h"

#include <platform/afx/afx_gdi.h>
#include <platform/gdi/text/font_testing.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <set>
#include <string>

namespace text_test {
namespace {

bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}
std::string FileName(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
}

// The set is the platform's files and nothing else, wherever they were found; the
// configuration comes from the data folder beside the library folder, as once installed.
TEST(Font, TheFontSetIsOurConfigurationAndOurFiles) {
    const platform::FontSetForTesting set = platform::GetFontSetForTesting();
    EXPECT_TRUE(EndsWith(set.configFile, "/share/corvane/corvane-fonts.conf")) << set.configFile;
    std::set<std::string> names;
    for (const std::string& file : set.files) names.insert(FileName(file));
    EXPECT_EQ(names, OurFontFiles()) << "scripts/bootstrap installs them";
}

TEST(Font, FaceNamesChooseTheirFiles) {
    struct Case {
        const wchar_t* face;
        int height;
        int weight;
        int pitchAndFamily;
        const char* file;
        const char* family;  // expected family, "" when only the file is checked
    } cases[] = {
        {L"宋体", 12, FW_NORMAL, 0, "uming.ttc", "AR PL UMing CN"},
        {L"宋体", -16, FW_NORMAL, 0, "uming.ttc", "AR PL UMing CN"},
        {L"SimSun", 12, FW_NORMAL, 0, "uming.ttc", "AR PL UMing CN"},
        {L"simsun", -12, FW_NORMAL, 0, "uming.ttc", "AR PL UMing CN"},  // names match in any case
        {L"MS Sans Serif", -11, FW_NORMAL, 0, "DejaVuSansCondensed.ttf", ""},
        {L"MS Sans Serif", -11, FW_BOLD, 0, "DejaVuSansCondensed-Bold.ttf", ""},
        {L"No Such Face Anywhere", -11, FW_NORMAL, 0, "DejaVuSans.ttf", "DejaVu Sans"},
        {L"", 0, FW_NORMAL, 0, "DejaVuSans.ttf", "DejaVu Sans"},
        {L"Courier", 12, FW_NORMAL, FIXED_PITCH | FF_MODERN, "DejaVuSansMono.ttf", ""},
        {L"Times", 12, FW_NORMAL, VARIABLE_PITCH | FF_ROMAN, "DejaVuSerif.ttf", ""},
    };
    Canvas c(4, 4);
    for (const Case& t : cases) {
        HFONT font = CreateFontW(t.height, 0, 0, 0, t.weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0,
                                 static_cast<DWORD>(t.pitchAndFamily), t.face);
        HGDIOBJ old = SelectObject(c.dc, font);
        platform::FontSourceForTesting source;
        EXPECT_TRUE(platform::GetFontSourceForTesting(c.dc, &source));
        EXPECT_EQ(FileName(source.file), t.file) << source.file;
        if (*t.family) {
            EXPECT_EQ(source.family, t.family) << source.file;
        }
        SelectObject(c.dc, old);
        DeleteObject(font);
    }
}

TEST(Font, AContextStartsWithTheDefaultGuiFont) {
    Canvas c(4, 4);
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_FONT), GetStockObject(DEFAULT_GUI_FONT));
    wchar_t face[LF_FACESIZE];
    EXPECT_EQ(GetTextFaceW(c.dc, LF_FACESIZE, face), 13);
    EXPECT_STREQ(face, L"MS Sans Serif");
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(c.dc, &tm));
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 11);  // 8 points at 96 dpi
}

// The glyph of 宋 drawn at height 12 is, pixel for pixel, the 12-pixel strike's bitmap, and
// advances the strike's advance.
TEST(Font, SongTiTwelveDrawsFromTheTwelvePixelStrike) {
    Canvas c(40, 30);
    ScopedFont font(c.dc, 12, L"宋体");
    platform::FontSourceForTesting source;
    ASSERT_TRUE(platform::GetFontSourceForTesting(c.dc, &source));
    EXPECT_EQ(source.strikeSize, 12);

    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(library, source.file.c_str(), source.faceIndex, &face), 0);
    int strike = -1;
    for (int i = 0; i < face->num_fixed_sizes; ++i) {
        if (face->available_sizes[i].y_ppem == 12 * 64) strike = i;
    }
    ASSERT_GE(strike, 0) << "the face has no 12-pixel strike";
    ASSERT_EQ(FT_Select_Size(face, strike), 0);
    ASSERT_EQ(FT_Load_Char(face, 0x5B8B, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO), 0);
    const FT_GlyphSlot g = face->glyph;
    ASSERT_EQ(g->format, FT_GLYPH_FORMAT_BITMAP);  // from the strike, not the outline

    EXPECT_EQ(Extent(c.dc, L"宋").cx, g->advance.x >> 6);
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(c.dc, &tm));
    SetBkMode(c.dc, TRANSPARENT);
    const int x0 = 5, y0 = 5;
    ASSERT_TRUE(TextOutW(c.dc, x0, y0, L"宋", 1));
    int mismatches = 0, inked = 0;
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            const int bx = x - x0 - g->bitmap_left, by = y - (y0 + tm.tmAscent - g->bitmap_top);
            bool on = false;
            if (bx >= 0 && by >= 0 && bx < static_cast<int>(g->bitmap.width) &&
                by < static_cast<int>(g->bitmap.rows)) {
                on = g->bitmap.buffer[by * g->bitmap.pitch + (bx >> 3)] & (0x80 >> (bx & 7));
            }
            inked += on;
            mismatches += on != (c.At(x, y) == 0);
        }
    }
    EXPECT_GT(inked, 10);
    EXPECT_EQ(mismatches, 0);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

// A positive height is the cell, a negative one the character height. The Song face draws a
// size from its strike of that size whenever it has one, and a strike's cell is its em.
TEST(Font, HeightsAreCellOrCharacterHeights) {
    struct Case {
        const wchar_t* face;
        int height;
        int strike;  // the strike drawn from, 0 for outlines
    } cases[] = {
        {L"宋体", 11, 11},          {L"宋体", 12, 12},          {L"宋体", 13, 13},
        {L"宋体", 16, 16},          {L"宋体", 17, 16},          {L"宋体", 20, 0},
        {L"宋体", 33, 0},           {L"宋体", -11, 11},         {L"宋体", -12, 12},
        {L"宋体", -13, 13},         {L"宋体", -16, 16},         {L"宋体", -20, 0},
        {L"MS Sans Serif", 11, 0},  {L"MS Sans Serif", 12, 0},  {L"MS Sans Serif", 13, 0},
        {L"MS Sans Serif", 14, 0},  {L"MS Sans Serif", 20, 0},  {L"MS Sans Serif", 33, 0},
        {L"MS Sans Serif", -11, 0}, {L"MS Sans Serif", -12, 0}, {L"MS Sans Serif", -20, 0},
    };
    Canvas c(4, 4);
    for (const Case& t : cases) {
        SCOPED_TRACE(testing::Message() << t.face << " " << t.height);
        ScopedFont font(c.dc, t.height, t.face);
        TEXTMETRICW tm{};
        ASSERT_TRUE(GetTextMetricsW(c.dc, &tm));
        platform::FontSourceForTesting source;
        ASSERT_TRUE(platform::GetFontSourceForTesting(c.dc, &source));
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
        EXPECT_GT(tm.tmAscent, tm.tmDescent);
        if (t.height > 0) {
            EXPECT_EQ(tm.tmHeight, t.height);
        } else {
            EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -t.height);
        }
        EXPECT_EQ(source.strikeSize, t.strike);
        if (t.strike == std::abs(t.height)) {
            EXPECT_EQ(tm.tmHeight, t.strike);  // a strike's cell is its em
            EXPECT_EQ(tm.tmInternalLeading, 0);
        }
        EXPECT_GT(tm.tmAveCharWidth, 0);
        EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
        EXPECT_GE(tm.tmExternalLeading, 0);
    }
    TEXTMETRICW tm{}, fallback{};
    {
        ScopedFont font(c.dc, 0, L"MS Sans Serif");
        ASSERT_TRUE(GetTextMetricsW(c.dc, &tm));
    }
    SelectObject(c.dc, GetStockObject(DEFAULT_GUI_FONT));
    ASSERT_TRUE(GetTextMetricsW(c.dc, &fallback));
    EXPECT_EQ(tm.tmHeight, fallback.tmHeight);  // 0: the default height
    EXPECT_FALSE(GetTextMetricsW(nullptr, &tm));
    EXPECT_FALSE(GetTextMetricsW(c.dc, nullptr));
}

// The character set reported is the one the face realizes: the asked one where the face has it;
// for DEFAULT_CHARSET and where it lacks it, GB2312 from a CJK face, ANSI from a Latin one.
TEST(Font, TheRealizedCharacterSetIsReported) {
    struct Case {
        const wchar_t* face;
        int asked;
        int realized;
        const char* file;
    } cases[] = {
        {L"宋体", DEFAULT_CHARSET, GB2312_CHARSET, "uming.ttc"},
        {L"宋体", GB2312_CHARSET, GB2312_CHARSET, "uming.ttc"},
        {L"宋体", ANSI_CHARSET, ANSI_CHARSET, "uming.ttc"},
        {L"宋体", SYMBOL_CHARSET, GB2312_CHARSET, "uming.ttc"},
        {L"MS Sans Serif", DEFAULT_CHARSET, ANSI_CHARSET, "DejaVuSansCondensed.ttf"},
        {L"MS Sans Serif", GB2312_CHARSET, ANSI_CHARSET, "DejaVuSansCondensed.ttf"},
        {L"No Such Face", DEFAULT_CHARSET, ANSI_CHARSET, "DejaVuSans.ttf"},
        // A face the set lacks goes to one that has the asked character set.
        {L"No Such Face", GB2312_CHARSET, GB2312_CHARSET, "uming.ttc"},
    };
    Canvas c(4, 4);
    for (const Case& t : cases) {
        HFONT font = CreateFontW(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, static_cast<DWORD>(t.asked), 0, 0,
                                 0, 0, t.face);
        HGDIOBJ old = SelectObject(c.dc, font);
        TEXTMETRICW tm{};
        platform::FontSourceForTesting source;
        EXPECT_TRUE(GetTextMetricsW(c.dc, &tm));
        EXPECT_TRUE(platform::GetFontSourceForTesting(c.dc, &source));
        EXPECT_EQ(tm.tmCharSet, t.realized) << t.asked << " " << source.file;
        EXPECT_EQ(FileName(source.file), t.file) << t.asked;
        SelectObject(c.dc, old);
        DeleteObject(font);
    }
}

TEST(Font, FontsAreGdiObjects) {
    Canvas c(4, 4);
    HFONT font = CreateFontW(-13, 0, 0, 0, FW_BOLD, 1, 0, 0, GB2312_CHARSET, 0, 0, 0, 0,
                             L"A face name longer than the thirty-one characters a LOGFONT holds");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(GetObjectType(font), static_cast<DWORD>(OBJ_FONT));
    LOGFONTW lf{};
    EXPECT_EQ(GetObjectW(font, sizeof lf, &lf), static_cast<int>(sizeof lf));
    EXPECT_EQ(lf.lfHeight, -13);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfCharSet, GB2312_CHARSET);
    EXPECT_EQ(std::wcslen(lf.lfFaceName), static_cast<size_t>(LF_FACESIZE - 1));

    HGDIOBJ previous = SelectObject(c.dc, font);
    EXPECT_EQ(previous, GetStockObject(DEFAULT_GUI_FONT));
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_FONT), font);
    EXPECT_FALSE(DeleteObject(font));  // selected: refused, still usable
    EXPECT_EQ(SelectObject(c.dc, previous), font);
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_EQ(GetObjectType(font), 0u);

    for (int stock : {DEFAULT_GUI_FONT, SYSTEM_FONT, ANSI_VAR_FONT, ANSI_FIXED_FONT}) {
        HGDIOBJ s = GetStockObject(stock);
        EXPECT_EQ(GetObjectType(s), static_cast<DWORD>(OBJ_FONT)) << stock;
        EXPECT_TRUE(DeleteObject(s));
        EXPECT_EQ(GetObjectType(s), static_cast<DWORD>(OBJ_FONT)) << stock;
    }
    EXPECT_EQ(CreateFontIndirectW(nullptr), nullptr);
}

TEST(Font, ClassLibraryFonts) {
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CFont point;
    ASSERT_TRUE(point.CreatePointFont(80, L"MS Sans Serif", &dc));
    LOGFONTW lf{};
    ASSERT_TRUE(point.GetLogFont(&lf));
    EXPECT_EQ(lf.lfHeight, -11);
    CFont* old = dc.SelectObject(&point);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->m_hObject, GetStockObject(DEFAULT_GUI_FONT));
    EXPECT_EQ(dc.GetCurrentFont(), &point);
    const CSize size = dc.GetTextExtent(CString(L"确  定"));
    EXPECT_GT(size.cx, 0);
    EXPECT_GT(size.cy, 0);
    EXPECT_EQ(dc.SelectObject(old), &point);

    CFont created;
    ASSERT_TRUE(
        created.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"宋体"));
    dc.SelectObject(&created);
    RECT r{0, 0, 0, 0};
    EXPECT_EQ(dc.DrawText(CString(L"你好"), &r, DT_CALCRECT | DT_SINGLELINE | DT_CENTER),
              dc.GetTextExtent(CString(L"你好")).cy);
    dc.SelectObject(old);
}

}  // namespace
}  // namespace text_test
