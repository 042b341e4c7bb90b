/*
 * Walks a PNG's chunks, joins the IDAT data into one zlib stream, unwraps its stored blocks and
 * strips each row's filter byte, leaving bare RGB. No decompression is needed because only stored
 * blocks are accepted. Any other form gives nothing rather than a partial picture.
 */
#include "png_pixels.h"

#include <fstream>
#include <iterator>

namespace eights_client_test {
namespace {

std::uint32_t Be32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 |
           std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

}  // namespace

// The caller keeps x and y inside the picture. At width 800, pixel (2, 1) starts at byte (800 + 2)
// * 3 = 2406.
std::uint32_t Picture::At(int x, int y) const {
    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
    return std::uint32_t{rgb[at]} << 16 | std::uint32_t{rgb[at + 1]} << 8 | rgb[at + 2];
}

std::optional<Picture> ReadStoredPng(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), {});
    // The 8-byte signature and a whole IHDR chunk: 12 bytes of framing around 13 of data.
    if (file.size() < 8 + 25) return std::nullopt;
    Picture picture;
    std::vector<std::uint8_t> zlib;
    // Each chunk has 12 bytes besides its data: length, type and CRC.
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::uint32_t length = Be32(file, at);
        if (at + 12 + length > file.size()) return std::nullopt;
        const std::string type(file.begin() + at + 4, file.begin() + at + 8);
        const std::size_t data = at + 8;
        if (type == "IHDR") {
            picture.width = static_cast<int>(Be32(file, data));
            picture.height = static_cast<int>(Be32(file, data + 4));
            if (file[data + 8] != 8 || file[data + 9] != 2) return std::nullopt;
        } else if (type == "IDAT") {
            zlib.insert(zlib.end(), file.begin() + data, file.begin() + data + length);
        }
        at += 12 + length;
    }
    std::vector<std::uint8_t> raw;
    for (std::size_t at = 2; at < zlib.size();) {  // after the zlib header
        const std::uint8_t header = zlib[at];
        // Bits 1 and 2 hold the block type, 0 for stored; the block's header takes 5 bytes.
        if ((header & 0x06) != 0 || at + 5 > zlib.size()) return std::nullopt;  // not stored
        // Low byte first, unlike the PNG's own numbers: 0x00 0x01 is 256. The length's complement
        // follows and is stepped over.
        const std::size_t length = zlib[at + 1] | zlib[at + 2] << 8;
        at += 5;
        if (at + length > zlib.size()) return std::nullopt;
        raw.insert(raw.end(), zlib.begin() + at, zlib.begin() + at + length);
        at += length;
        // The last block's flag; stopping here keeps the zlib checksum from being read as another
        // block.
        if (header & 1) break;
    }
    const std::size_t row = static_cast<std::size_t>(picture.width) * 3 + 1;
    if (picture.width <= 0 || raw.size() < row * picture.height) return std::nullopt;
    for (int y = 0; y < picture.height; ++y) {
        // With filter 0 the row's bytes are the pixels themselves, so they can be copied as they
        // are.
        if (raw[y * row] != 0) return std::nullopt;
        picture.rgb.insert(picture.rgb.end(), raw.begin() + y * row + 1,
                           raw.begin() + (y + 1) * row);
    }
    return picture;
}

}  // namespace eights_client_test
