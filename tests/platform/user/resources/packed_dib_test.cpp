#include <platform/user/resources/packed_dib.h>

#include <gtest/gtest.h>

#include <tests/platform/user/res_builder.h>

namespace {

using platform::DibColor;
using platform::DibView;
using testing_res::PutU16;
using testing_res::PutU32;

// An info header of 40 bytes with the given fields.
std::string Header(int width, int height, int bits, unsigned compression = 0, unsigned used = 0,
                   int planes = 1) {
    std::string h;
    PutU32(h, 40);
    PutU32(h, static_cast<unsigned>(width));
    PutU32(h, static_cast<unsigned>(height));
    PutU16(h, static_cast<unsigned>(planes));
    PutU16(h, static_cast<unsigned>(bits));
    PutU32(h, compression);
    PutU32(h, 0);
    PutU32(h, 0);
    PutU32(h, 0);
    PutU32(h, used);
    PutU32(h, 0);
    return h;
}

TEST(PackedDib, Decodes24BitBottomUpRows) {
    const std::string bytes = testing_res::SolidBitmap(3, 2, 10, 20, 30);
    DibView dib;
    ASSERT_TRUE(platform::DecodePackedDib(bytes.data(), bytes.size(), dib));
    EXPECT_EQ(dib.width, 3);
    EXPECT_EQ(dib.height, 2);
    EXPECT_EQ(dib.bitCount, 24);
    EXPECT_EQ(dib.stride, 12u);
    EXPECT_EQ(platform::DibPixel(dib, 2, 1), (DibColor{30, 20, 10, 0}));
    EXPECT_EQ(platform::DibPixel(dib, 3, 0), DibColor{});  // outside: black, no read
}

TEST(PackedDib, PaletteTopDownAndBitFields) {
    // 8 bits, 2 palette entries, top-down 2 x 2: row 0 = {1, 0}, row 1 = {0, 1}.
    std::string pal = Header(2, -2, 8, 0, 2);
    pal += std::string("\x00\x00\xFF\x00\x00\xFF\x00\x00", 8);  // red, green (blue, green, red)
    pal += std::string("\x01\x00\x00\x00\x00\x01\x00\x00", 8);
    DibView dib;
    ASSERT_TRUE(platform::DecodePackedDib(pal.data(), pal.size(), dib));
    EXPECT_TRUE(dib.topDown);
    EXPECT_EQ(platform::DibPixel(dib, 0, 0), (DibColor{0, 255, 0, 0}));
    EXPECT_EQ(platform::DibPixel(dib, 1, 0), (DibColor{0, 0, 255, 0}));
    EXPECT_EQ(platform::DibPixel(dib, 1, 1), (DibColor{0, 255, 0, 0}));

    // 16 bits with 5-6-5 masks after the header: one pure green pixel.
    std::string fields = Header(1, 1, 16, 3);
    PutU32(fields, 0xF800);
    PutU32(fields, 0x07E0);
    PutU32(fields, 0x001F);
    PutU32(fields, 0x07E0);
    ASSERT_TRUE(platform::DecodePackedDib(fields.data(), fields.size(), dib));
    EXPECT_EQ(platform::DibPixel(dib, 0, 0), (DibColor{0, 255, 0, 0}));
}

TEST(PackedDib, RejectsWhatCannotBeDrawnOrRead) {
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"bit count 7", Header(1, 1, 7) + std::string(4, '\0')},
        {"two planes", Header(1, 1, 24, 0, 0, 2) + std::string(4, '\0')},
        {"zero width", Header(0, 1, 24)},
        {"zero height", Header(1, 0, 24)},
        {"most negative height", Header(1, INT32_MIN, 24) + std::string(4, '\0')},
        {"too wide", Header(40000, 1, 1) + std::string(5004, '\0')},
        {"run-length compressed", Header(1, 1, 8, 1) + std::string(1028, '\0')},
        {"bit fields at 24 bits", Header(1, 1, 24, 3) + std::string(16, '\0')},
        {"rows cut short", Header(4, 4, 24) + std::string(47, '\0')},
        {"colour table cut short", Header(1, 1, 8) + std::string(100, '\0')},
        // Its rows would come after a table of 2^32 - 1 entries.
        {"24-bit colour table past the end",
         Header(1, 1, 24, 0, 0xFFFFFFFF) + std::string(8, '\0')},
        {"header cut short", Header(1, 1, 24).substr(0, 30)},
        {"unknown header size", std::string("\x20\x00\x00\x00", 4) + std::string(60, '\0')},
    };
    for (const auto& c : cases) {
        DibView dib;
        std::string error;
        EXPECT_FALSE(platform::DecodePackedDib(c.bytes.data(), c.bytes.size(), dib, &error))
            << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_EQ(dib.bits, nullptr) << c.name;
    }
}

TEST(BmpFile, UsesThePixelOffsetOfTheFileHeader) {
    const std::string packed = testing_res::SolidBitmap(1, 1, 1, 2, 3);
    std::string file;
    PutU16(file, 0x4D42);
    PutU32(file, static_cast<unsigned>(14 + packed.size() + 4));
    PutU32(file, 0);
    PutU32(file, 14 + 40 + 4);  // four bytes of gap before the rows
    file += packed.substr(0, 40) + std::string(4, '\x55') + packed.substr(40);
    DibView dib;
    ASSERT_TRUE(platform::DecodeBmpFile(file.data(), file.size(), dib));
    EXPECT_EQ(platform::DibPixel(dib, 0, 0), (DibColor{3, 2, 1, 0}));

    std::string badOffset = file;
    badOffset[10] = 20;  // inside the info header
    EXPECT_FALSE(platform::DecodeBmpFile(badOffset.data(), badOffset.size(), dib));
    EXPECT_FALSE(platform::DecodeBmpFile("BX", 2, dib));
}

}  // namespace
