// Pixels in the screen's format as BMP and PNG bytes, and the composed screen as files.
#include <platform/user/display/screen_image.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

#include <platform/user/display/display.h>

namespace platform::display {
namespace {

void Put16(std::vector<BYTE>& out, unsigned v) {
    out.push_back(static_cast<BYTE>(v));
    out.push_back(static_cast<BYTE>(v >> 8));
}
void Put32(std::vector<BYTE>& out, DWORD v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
void Put32Be(std::vector<BYTE>& out, DWORD v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<BYTE>(v >> shift));
}

DWORD Crc32(const BYTE* data, std::size_t size, DWORD crc = 0) {
    static const auto table = [] {
        std::array<DWORD, 256> t{};
        for (DWORD n = 0; n < 256; ++n) {
            DWORD c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void PutChunk(std::vector<BYTE>& out, const char type[4], const std::vector<BYTE>& data) {
    Put32Be(out, static_cast<DWORD>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    Put32Be(out, Crc32(out.data() + start, out.size() - start));
}

// The part of the surface to encode: `area` cut to it, or all of it.
RECT AreaOf(const ScreenSurface& surface, const RECT* area) {
    RECT r{0, 0, surface.width, surface.height};
    if (area) {
        r = RECT{std::max(r.left, area->left), std::max(r.top, area->top),
                 std::min(r.right, area->right), std::min(r.bottom, area->bottom)};
    }
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

bool WriteFile(const std::string& path, const std::vector<BYTE>& bytes) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!f) return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) return false;
    return std::fclose(f.release()) == 0;
}

}  // namespace

std::vector<BYTE> EncodeBmp(const ScreenSurface& surface, const RECT* area) {
    const RECT r = AreaOf(surface, area);
    const int width = r.right - r.left, height = r.bottom - r.top;
    if (width == 0 || height == 0) return {};
    const DWORD rowBytes = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    const DWORD imageBytes = rowBytes * static_cast<DWORD>(height);
    std::vector<BYTE> out;
    out.reserve(54 + imageBytes);
    out.push_back('B');
    out.push_back('M');
    Put32(out, 54 + imageBytes);
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, static_cast<DWORD>(width));
    Put32(out, static_cast<DWORD>(height));  // bottom-up
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);  // BI_RGB
    Put32(out, imageBytes);
    Put32(out, 3780);  // 96 DPI in pixels per metre
    Put32(out, 3780);
    Put32(out, 0);
    Put32(out, 0);
    std::vector<BYTE> rgb(static_cast<std::size_t>(width) * 3);
    for (int y = r.bottom - 1; y >= r.top; --y) {
        ScreenRowToRgb(surface, r.left, y, width, rgb.data());
        for (int x = 0; x < width; ++x) {
            out.push_back(rgb[x * 3 + 2]);
            out.push_back(rgb[x * 3 + 1]);
            out.push_back(rgb[x * 3 + 0]);
        }
        for (DWORD pad = static_cast<DWORD>(width) * 3; pad < rowBytes; ++pad) out.push_back(0);
    }
    return out;
}

std::vector<BYTE> EncodePng(const ScreenSurface& surface, const RECT* area) {
    const RECT r = AreaOf(surface, area);
    const int width = r.right - r.left, height = r.bottom - r.top;
    if (width == 0 || height == 0) return {};
    // Scan lines, each behind filter type 0.
    const std::size_t lineBytes = 1 + static_cast<std::size_t>(width) * 3;
    std::vector<BYTE> raw(lineBytes * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        BYTE* line = raw.data() + static_cast<std::size_t>(y) * lineBytes;
        line[0] = 0;
        ScreenRowToRgb(surface, r.left, r.top + y, width, line + 1);
    }
    std::vector<BYTE> z{0x78, 0x01};
    constexpr std::size_t kBlock = 65535;
    for (std::size_t pos = 0; pos < raw.size(); pos += kBlock) {
        const std::size_t n = std::min(kBlock, raw.size() - pos);
        z.push_back(pos + n >= raw.size() ? 1 : 0);  // BFINAL on the last block, BTYPE 00
        Put16(z, static_cast<unsigned>(n));
        Put16(z, static_cast<unsigned>(~n & 0xFFFF));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
                 raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
    }
    DWORD a = 1, b = 0;  // Adler-32
    for (BYTE byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    Put32Be(z, (b << 16) | a);

    std::vector<BYTE> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<BYTE> header;
    Put32Be(header, static_cast<DWORD>(width));
    Put32Be(header, static_cast<DWORD>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, no interlace
    PutChunk(out, "IHDR", header);
    PutChunk(out, "IDAT", z);
    PutChunk(out, "IEND", {});
    return out;
}

std::vector<BYTE> ScreenAsBmp() {
    ComposeScreen();
    return EncodeBmp(GetScreenSurface());
}
std::vector<BYTE> ScreenAsPng() {
    ComposeScreen();
    return EncodePng(GetScreenSurface());
}

bool SaveScreenBmp(const std::string& path) {
    return WriteFile(path, ScreenAsBmp());
}
bool SaveScreenPng(const std::string& path) {
    return WriteFile(path, ScreenAsPng());
}

}  // namespace platform::display
