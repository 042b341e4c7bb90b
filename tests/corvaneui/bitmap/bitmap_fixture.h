#pragma once
// Shared pieces of the CBitmapEx tests: bitmaps with known pixels registered as the program's
// own resources, a canvas to draw on, and a fixture that puts the display depth and the system
// family back after each test.
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <corvaneui/bitmap/CBitmapEx.h>
#include <platform/afx/afx_gdi.h>
#include <platform/gdi/gdi.h>
#include <platform/gdi/testing.h>
#include <platform/kernel/version.h>
#include <platform/user/resources/module.h>
#include <platform/user/resources/resource.h>
#include <tests/platform/user/res_builder.h>

namespace bitmap_test {

using PixelFn = std::function<COLORREF(int x, int y)>;

// A packed 24-bit bitmap (the bytes of an RT_BITMAP resource) whose pixel (x, y), y from the
// top, is colour(x, y).
inline std::string PackedBitmap(int width, int height, const PixelFn& colour) {
    using testing_res::PutU16;
    using testing_res::PutU32;
    std::string out;
    PutU32(out, 40);
    PutU32(out, static_cast<unsigned>(width));
    PutU32(out, static_cast<unsigned>(height));
    PutU16(out, 1);
    PutU16(out, 24);
    for (int i = 0; i < 6; ++i) PutU32(out, 0);
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    for (int y = height - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            const COLORREF c = colour(x, y);
            row += {static_cast<char>(GetBValue(c)), static_cast<char>(GetGValue(c)),
                    static_cast<char>(GetRValue(c))};
        }
        row.resize(stride, '\0');
        out += row;
    }
    return out;
}

// Named bitmaps registered as the program's resources while the object lives. (The test
// programs carry no resources of their own, so nothing is hidden by this.)
class ProgramBitmaps {
public:
    explicit ProgramBitmaps(std::vector<std::pair<std::wstring, std::string>> bitmaps) {
        std::vector<testing_res::Resource> list;
        for (auto& [name, bytes] : bitmaps) {
            list.push_back({platform::ResId::Id(2), platform::ResId::Name(name), 0, bytes});
        }
        m_bytes = testing_res::BuildRes(list);
        EXPECT_TRUE(platform::RegisterModuleResources(platform::ProgramModule(), m_bytes.data(),
                                                      m_bytes.size()));
    }
    ~ProgramBitmaps() { platform::UnregisterModuleResources(platform::ProgramModule()); }
    ProgramBitmaps(const ProgramBitmaps&) = delete;
    ProgramBitmaps& operator=(const ProgramBitmaps&) = delete;

private:
    std::string m_bytes;
};

// A memory context holding a bitmap in the display's format, filled with a pattern, so that a
// pixel left alone is told from one drawn.
class Canvas {
public:
    Canvas(int width, int height) : m_width(width), m_height(height) {
        m_dc.CreateCompatibleDC(nullptr);
        m_bitmap.m_hObject = ::CreateCompatibleBitmap(nullptr, width, height);
        m_previous = ::SelectObject(m_dc.m_hDC, m_bitmap.m_hObject);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) ::SetPixel(m_dc.m_hDC, x, y, Background(x, y));
        }
    }
    ~Canvas() { ::SelectObject(m_dc.m_hDC, m_previous); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    static COLORREF Background(int x, int y) {
        return (x + y) % 2 ? RGB(0, 0, 128) : RGB(0, 128, 0);
    }
    CDC* dc() { return &m_dc; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    COLORREF At(int x, int y) const { return ::GetPixel(m_dc.m_hDC, x, y); }
    std::vector<COLORREF> Pixels() const {
        std::vector<COLORREF> out;
        for (int y = 0; y < m_height; ++y) {
            for (int x = 0; x < m_width; ++x) out.push_back(At(x, y));
        }
        return out;
    }

private:
    int m_width, m_height;
    CDC m_dc;
    CBitmap m_bitmap;
    HGDIOBJ m_previous = nullptr;
};

// Gives tests the protected conversions and a look at the members.
class TestBitmap : public CBitmapEx {
public:
    TestBitmap() = default;
    TestBitmap(const TestBitmap& other) = default;
    using CBitmapEx::ConvertToDFB;
    using CBitmapEx::ConvertToDIB;
    HBITMAP Image() const { return static_cast<HBITMAP>(m_bitmap.m_hObject); }
    BITMAP Describe() const {
        BITMAP bm{};
        ::GetObjectW(m_bitmap.m_hObject, sizeof bm, &bm);
        return bm;
    }
    bool IsDibSection() const { return Describe().bmBits != nullptr; }
    int FrameWidth() const { return m_nFrameWidth; }
    int FrameHeight() const { return m_nFrameHeight; }
};

// The display's depth in bits per pixel: 32 unless the test runs at another
// (CORVANE_DISPLAY_DEPTH, or a test's UseDepth).
inline int DisplayDepth() {
    const HDC dc = ::CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    const int bpp = ::GetDeviceCaps(dc, BITSPIXEL);
    ::DeleteDC(dc);
    return bpp;
}

// Colours as the display (at its depth when made) shows them: at 8 and 16 bits not every colour
// is one of the display's.
class ShownColours {
public:
    COLORREF operator()(COLORREF colour) {
        auto [at, added] = m_known.try_emplace(colour, 0);
        if (added) {
            ::SetPixel(m_one.dc()->m_hDC, 0, 0, colour);
            at->second = m_one.At(0, 0);
        }
        return at->second;
    }

private:
    Canvas m_one{1, 1};
    std::map<COLORREF, COLORREF> m_known;
};

// Puts the platform's test settings back after each test: the display depth it started with,
// the NT family.
class BitmapTest : public ::testing::Test {
protected:
    void TearDown() override {
        EXPECT_TRUE(platform::SetDisplayDepthForTesting(startDepth_));
        platform::SetVersionFamilyForTesting(platform::VersionFamily::NT);
    }
    static void UseDepth(int bits) { ASSERT_TRUE(platform::SetDisplayDepthForTesting(bits)); }
    static void UseFamily(platform::VersionFamily f) { platform::SetVersionFamilyForTesting(f); }

private:
    const int startDepth_ = DisplayDepth();
};

// The image's pixels as the display shows them.
inline std::vector<COLORREF> DrawnPixels(CBitmapEx& bitmap) {
    Canvas canvas(bitmap.GetWidth(), bitmap.GetHeight());
    bitmap.Draw(canvas.dc(), 0, 0);
    return canvas.Pixels();
}

}  // namespace bitmap_test
