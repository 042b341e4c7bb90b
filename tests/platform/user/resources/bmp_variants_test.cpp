// The BMP variants, each written as a file and carried as a resource: the decoder, LoadImageW
// (LR_LOADFROMFILE) and LoadImageW of the resource take the same ones with the same pixels, and
// the decoder and the file loader refuse the same ones.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <platform/base/utf8.h>
#include <platform/gdi/gdi.h>
#include <platform/user/resources/image.h>
#include <platform/user/resources/module.h>
#include <platform/user/resources/packed_dib.h>
#include <platform/user/resources/resource.h>
#include <tests/platform/kernel/temp_dir.h>
#include <tests/platform/user/res_builder.h>

namespace {

namespace fs = std::filesystem;
using platform::DibColor;
using testing_res::PutU16;
using testing_res::PutU32;

constexpr int kWidth = 5;  // odd, so that rows need padding at every depth
constexpr int kHeight = 3;
constexpr DWORD kJpeg = 4, kPng = 5;  // compressions that carry a whole other image format

// Colours whose channels are 0 or 255: exact at every depth and in masks of any width.
constexpr DibColor kColours[8] = {
    {0, 0, 0, 0},     {0, 0, 255, 0},   {0, 255, 0, 0},   {255, 0, 0, 0},
    {0, 255, 255, 0}, {255, 0, 255, 0}, {255, 255, 0, 0}, {255, 255, 255, 0},
};

struct Format {
    DWORD headerSize = 40;
    WORD bitCount = 24;
    DWORD compression = BI_RGB;
    DWORD masks[3] = {0, 0, 0};  // red, green, blue, for BI_BITFIELDS
    bool topDown = false;
    DWORD colorsUsed = 0;
};

int ColourCount(const Format& f) {
    return f.bitCount <= 8 ? std::min(8, 1 << f.bitCount) : 8;
}
// The picture: colour index at (x, y), y from the top.
int IndexAt(const Format& f, int x, int y) {
    return (x * 3 + y) % ColourCount(f);
}

std::string Rows(const Format& f) {
    const std::size_t stride = (static_cast<std::size_t>(kWidth) * f.bitCount + 31) / 32 * 4;
    DWORD masks[3] = {f.masks[0], f.masks[1], f.masks[2]};
    if (f.compression != BI_BITFIELDS) {
        const bool wide = f.bitCount == 32;
        masks[0] = wide ? 0xFF0000 : 0x7C00, masks[1] = wide ? 0xFF00 : 0x03E0;
        masks[2] = wide ? 0xFF : 0x001F;
    }
    std::string out;
    for (int row = 0; row < kHeight; ++row) {
        const int y = f.topDown ? row : kHeight - 1 - row;
        std::string bytes(stride, '\0');
        for (int x = 0; x < kWidth; ++x) {
            const int index = IndexAt(f, x, y);
            const DibColor& c = kColours[index];
            switch (f.bitCount) {
                case 1:
                    bytes[x / 8] = static_cast<char>(bytes[x / 8] | index << (7 - x % 8));
                    break;
                case 4:
                    bytes[x / 2] = static_cast<char>(bytes[x / 2] | index << (x % 2 ? 0 : 4));
                    break;
                case 8:
                    bytes[x] = static_cast<char>(index);
                    break;
                case 24:
                    bytes[3 * x] = static_cast<char>(c.blue);
                    bytes[3 * x + 1] = static_cast<char>(c.green);
                    bytes[3 * x + 2] = static_cast<char>(c.red);
                    break;
                default: {
                    const DWORD v =
                        (c.red ? masks[0] : 0) | (c.green ? masks[1] : 0) | (c.blue ? masks[2] : 0);
                    for (int i = 0; i < f.bitCount / 8; ++i)
                        bytes[x * (f.bitCount / 8) + i] = static_cast<char>(v >> (8 * i));
                }
            }
        }
        out += bytes;
    }
    return out;
}

std::string BmpFile(const Format& f) {
    const bool core = f.headerSize == 12;
    std::string info;
    PutU32(info, f.headerSize);
    if (core) {
        PutU16(info, kWidth);
        PutU16(info, kHeight);
        PutU16(info, 1);
        PutU16(info, f.bitCount);
    } else {
        PutU32(info, kWidth);
        PutU32(info, static_cast<unsigned>(f.topDown ? -kHeight : kHeight));
        PutU16(info, 1);
        PutU16(info, f.bitCount);
        PutU32(info, f.compression);
        for (int i = 0; i < 3; ++i) PutU32(info, 0);  // image size, resolutions
        PutU32(info, f.colorsUsed);
        PutU32(info, 0);
        const bool fields = f.compression == BI_BITFIELDS;
        // Version 2 and later headers hold the masks; the 40-byte one has them after it.
        if (f.headerSize > 40 || fields) {
            for (DWORD m : f.masks) PutU32(info, fields ? m : 0);
        }
        info.resize(std::max<std::size_t>(info.size(), f.headerSize), '\0');
    }
    if (f.bitCount <= 8) {
        const int entries = f.colorsUsed ? static_cast<int>(f.colorsUsed) : 1 << f.bitCount;
        for (int i = 0; i < entries; ++i) {
            const DibColor c = i < 8 ? kColours[i] : DibColor{};
            info +=
                {static_cast<char>(c.blue), static_cast<char>(c.green), static_cast<char>(c.red)};
            if (!core) info += '\0';
        }
    } else {
        // Above 8 bits the table is a palette hint that no pixel indexes; the rows follow it.
        for (DWORD i = 0; i < f.colorsUsed; ++i) info += {'\x11', '\x22', '\x33', '\0'};
    }
    const std::string rows = Rows(f);
    std::string file;
    PutU16(file, 0x4D42);
    PutU32(file, static_cast<unsigned>(14 + info.size() + rows.size()));
    PutU32(file, 0);
    PutU32(file, static_cast<unsigned>(14 + info.size()));
    return file + info + rows;
}

class BmpFiles : public ::testing::Test {
protected:
    // Writes the bytes to a file (a non-ASCII name: the path goes through the wide interface).
    std::wstring Write(const std::string& bytes) {
        const fs::path path = folder_ / ("牌" + std::to_string(files_++) + ".bmp");
        std::ofstream(path, std::ios::binary) << bytes;
        return platform::FromUtf8(path.string());
    }
    static HBITMAP Load(const std::wstring& path, UINT flags, int cx = 0, int cy = 0) {
        return static_cast<HBITMAP>(
            LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, cx, cy, LR_LOADFROMFILE | flags));
    }

    TempDir folder_;
    int files_ = 0;
};

// The bitmap's pixels as GDI draws them.
std::vector<COLORREF> PixelsOf(HBITMAP bitmap) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) pixels.push_back(GetPixel(dc, x, y));
    SelectObject(dc, old);
    DeleteDC(dc);
    return pixels;
}

// The decoded pixels, as colours.
std::vector<COLORREF> PixelsOf(const platform::DibView& dib) {
    std::vector<COLORREF> pixels;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const DibColor p = platform::DibPixel(dib, x, y);
            pixels.push_back(RGB(p.red, p.green, p.blue));
        }
    }
    return pixels;
}

// Compiled resources registered as the program's own while the object lives.
class ProgramResources {
public:
    explicit ProgramResources(std::string bytes) : bytes_(std::move(bytes)) {
        EXPECT_TRUE(platform::RegisterModuleResources(platform::ProgramModule(), bytes_.data(),
                                                      bytes_.size()));
    }
    ~ProgramResources() { platform::UnregisterModuleResources(platform::ProgramModule()); }
    ProgramResources(const ProgramResources&) = delete;
    ProgramResources& operator=(const ProgramResources&) = delete;

private:
    std::string bytes_;
};

TEST_F(BmpFiles, EveryVariantTheDecoderReadsLoadsFromAFileAndAResourceWithTheSamePixels) {
    const DWORD k565[3] = {0xF800, 0x07E0, 0x001F}, k444[3] = {0x0F00, 0x00F0, 0x000F};
    const DWORD k888[3] = {0xFF0000, 0xFF00, 0xFF}, kSwapped[3] = {0xFF, 0xFF00, 0xFF0000};
    const struct {
        const char* name;
        Format format;
        int sectionDepth;  // of the DIB section LR_CREATEDIBSECTION makes
    } cases[] = {
        {"1 bpp", {40, 1}, 1},
        {"4 bpp", {40, 4}, 4},
        {"8 bpp", {40, 8}, 8},
        {"8 bpp, 8 colours used", {40, 8, BI_RGB, {}, false, 8}, 8},
        {"16 bpp 5-5-5", {40, 16}, 16},
        {"24 bpp", {40, 24}, 24},
        {"32 bpp", {40, 32}, 32},
        {"24 bpp top-down", {40, 24, BI_RGB, {}, true}, 24},
        {"4 bpp top-down", {40, 4, BI_RGB, {}, true}, 4},
        {"OS/2 core 8 bpp", {12, 8}, 8},
        {"OS/2 core 1 bpp", {12, 1}, 1},
        {"OS/2 core 24 bpp", {12, 24}, 24},
        {"bit fields 16 bpp 5-6-5", {40, 16, BI_BITFIELDS, {k565[0], k565[1], k565[2]}}, 16},
        {"bit fields 16 bpp 4-4-4", {40, 16, BI_BITFIELDS, {k444[0], k444[1], k444[2]}}, 32},
        {"bit fields 32 bpp", {40, 32, BI_BITFIELDS, {k888[0], k888[1], k888[2]}}, 32},
        {"bit fields 32 bpp, red and blue swapped",
         {40, 32, BI_BITFIELDS, {kSwapped[0], kSwapped[1], kSwapped[2]}},
         32},
        {"V4 header 24 bpp", {108, 24}, 24},
        {"V4 header bit fields 16 bpp 5-6-5",
         {108, 16, BI_BITFIELDS, {k565[0], k565[1], k565[2]}},
         16},
        {"V5 header 8 bpp top-down", {124, 8, BI_RGB, {}, true}, 8},
        {"V5 header bit fields 32 bpp swapped",
         {124, 32, BI_BITFIELDS, {kSwapped[0], kSwapped[1], kSwapped[2]}},
         32},
        {"16 bpp with a colour table", {40, 16, BI_RGB, {}, false, 3}, 16},
        {"24 bpp with a colour table", {40, 24, BI_RGB, {}, false, 256}, 24},
        {"32 bpp with a colour table", {40, 32, BI_RGB, {}, false, 1}, 32},
        {"bit fields 32 bpp with a colour table",
         {40, 32, BI_BITFIELDS, {kSwapped[0], kSwapped[1], kSwapped[2]}, false, 2},
         32},
        {"V4 header bit fields 16 bpp with a colour table",
         {108, 16, BI_BITFIELDS, {k565[0], k565[1], k565[2]}, false, 5},
         16},
    };
    // Every variant is also a resource of the program: the packed bitmap after the file header,
    // as a resource compiler stores it.
    std::vector<testing_res::Resource> resources;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        resources.push_back({platform::ResId::Id(2),
                             platform::ResId::Id(static_cast<WORD>(100 + i)), 0,
                             BmpFile(cases[i].format).substr(14)});
    }
    const ProgramResources registered(testing_res::BuildRes(resources));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string bytes = BmpFile(c.format);
        std::vector<COLORREF> expected;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const DibColor& colour = kColours[IndexAt(c.format, x, y)];
                expected.push_back(RGB(colour.red, colour.green, colour.blue));
            }
        }
        platform::DibView dib;
        std::string error;
        ASSERT_TRUE(platform::DecodeBmpFile(bytes.data(), bytes.size(), dib, &error)) << error;
        EXPECT_EQ(PixelsOf(dib), expected) << "file";
        ASSERT_TRUE(platform::DecodePackedDib(bytes.data() + 14, bytes.size() - 14, dib, &error))
            << error;
        EXPECT_EQ(PixelsOf(dib), expected) << "packed";

        const std::wstring path = Write(bytes);
        for (const bool fromFile : {true, false}) {
            for (UINT flags : {0u, static_cast<UINT>(LR_CREATEDIBSECTION)}) {
                SCOPED_TRACE(::testing::Message() << (fromFile ? "file, " : "resource, ")
                                                  << (flags ? "DIB section" : "display format"));
                HBITMAP bitmap = fromFile
                                     ? Load(path, flags)
                                     : static_cast<HBITMAP>(LoadImageW(platform::ProgramModule(),
                                                                       MAKEINTRESOURCEW(100 + i),
                                                                       IMAGE_BITMAP, 0, 0, flags));
                ASSERT_NE(bitmap, nullptr);
                BITMAP bm{};
                GetObjectW(bitmap, sizeof bm, &bm);
                EXPECT_EQ(bm.bmWidth, kWidth);
                EXPECT_EQ(bm.bmHeight, kHeight);
                if (flags) {
                    EXPECT_EQ(bm.bmBitsPixel, c.sectionDepth);
                }
                EXPECT_EQ(PixelsOf(bitmap), expected);
                DeleteObject(bitmap);
            }
        }
    }
}

TEST_F(BmpFiles, TheVariantsTheDecoderRefusesTheLoaderRefusesToo) {
    const std::string good = BmpFile({40, 8});
    const auto withHeaderField = [](std::string bytes, std::size_t at, unsigned value, int size) {
        std::string field;
        size == 2 ? PutU16(field, value) : PutU32(field, value);
        return bytes.replace(at, field.size(), field);
    };
    // A JPEG or PNG stream in place of the rows, as such files carry it: no bit count.
    std::string jpeg = withHeaderField(withHeaderField(good, 28, 0, 2), 30, kJpeg, 4);
    std::string png = withHeaderField(withHeaderField(good, 28, 0, 2), 30, kPng, 4);
    jpeg.replace(14 + 40 + 1024, 4, "\xFF\xD8\xFF\xE0");
    png.replace(14 + 40 + 1024, 4, "\x89PNG");
    // A core header whose unsigned height is past what a bitmap may have.
    std::string tallCore = BmpFile({12, 1});
    tallCore = withHeaderField(tallCore, 20, 0x8001, 2);
    tallCore.resize(tallCore.size() + 4 * 0x8001, '\0');
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"run-length 8 bpp", withHeaderField(good, 30, BI_RLE8, 4)},
        {"run-length 4 bpp", withHeaderField(BmpFile({40, 4}), 30, BI_RLE4, 4)},
        {"JPEG inside", jpeg},
        {"PNG inside", png},
        {"JPEG compression at 24 bpp", withHeaderField(BmpFile({40, 24}), 30, kJpeg, 4)},
        {"bit fields at 8 bpp", withHeaderField(good, 30, BI_BITFIELDS, 4)},
        {"rows cut short", good.substr(0, good.size() - 1)},
        {"colour table cut short", good.substr(0, 14 + 40 + 100)},
        {"info header cut short", good.substr(0, 14 + 30)},
        {"file header only", good.substr(0, 14)},
        {"file header cut short", good.substr(0, 10)},
        {"pixel offset past the end", withHeaderField(good, 10, 1 << 20, 4)},
        {"core header taller than 32767 rows", tallCore},
        {"not a BMP", "GIF89a" + good.substr(6)},
        {"empty file", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::DibView dib;
        EXPECT_FALSE(platform::DecodeBmpFile(c.bytes.data(), c.bytes.size(), dib));
        const std::wstring path = Write(c.bytes);
        EXPECT_EQ(Load(path, 0), nullptr);
        EXPECT_EQ(Load(path, LR_CREATEDIBSECTION), nullptr);
    }
}

TEST_F(BmpFiles, AFileStretchesLikeAResourceAndOnlyAPathToAFileLoads) {
    const std::wstring path = Write(BmpFile({40, 24}));
    HBITMAP stretched = Load(path, 0, 10, 6);
    ASSERT_NE(stretched, nullptr);
    BITMAP bm{};
    GetObjectW(stretched, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 10);
    EXPECT_EQ(bm.bmHeight, 6);
    DeleteObject(stretched);

    EXPECT_EQ(Load(platform::FromUtf8((folder_ / "missing.bmp").string()), 0), nullptr);
    EXPECT_EQ(Load(platform::FromUtf8(folder_.path().string()), 0), nullptr);  // a folder
    EXPECT_EQ(LoadImageW(nullptr, MAKEINTRESOURCEW(1), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE),
              nullptr);
    EXPECT_EQ(LoadImageW(nullptr, path.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr);
    // Without the flag the name is a resource's, and a null module holds none.
    EXPECT_EQ(LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, 0), nullptr);
}

}  // namespace
