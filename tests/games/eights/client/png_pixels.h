#pragma once
// The pixels of a PNG file as the display's encoder writes it (8-bit RGB, no interlace,
// stored deflate blocks, filter 0 on every row): enough for a test to look at a screenshot.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace eights_client_test {

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;         // top row first
    std::uint32_t At(int x, int y) const;  // 0xRRGGBB
};

// Nothing when the file is missing or not of that form.
std::optional<Picture> ReadStoredPng(const std::string& path);

}  // namespace eights_client_test
