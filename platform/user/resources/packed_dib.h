#pragma once
// Decoding of packed device-independent bitmaps: the bytes of an RT_BITMAP resource (an info
// header, masks and colour table as needed, then the pixel rows; above 8 bits per pixel the
// rows follow the biClrUsed entries of a colour table that is not used for the pixels) or of a BMP
// file after its 14-byte file header. Only what the bitmap loaders can draw is accepted: info
// headers of 12 (core), 40, 52, 56, 108 or 124 bytes; 1, 4, 8, 16, 24 or 32 bits per pixel;
// uncompressed, or bit fields at 16 and 32 bits; at most 32767 pixels each way. Everything is
// bounds-checked against the given size.
#include <cstddef>
#include <string>
#include <vector>

#include <platform/base/export.h>
#include <platform/base/types.h>

namespace platform {

struct DibColor {
    BYTE blue = 0, green = 0, red = 0, reserved = 0;
    bool operator==(const DibColor&) const = default;
};

struct DibView {
    int width = 0;
    int height = 0;        // always positive
    bool topDown = false;  // rows stored from the top (a negative height in the header)
    WORD bitCount = 0;
    bool bitFields = false;
    DWORD redMask = 0, greenMask = 0, blueMask = 0;  // for 16 and 32 bits (defaults filled in)
    std::vector<DibColor> palette;                   // for 8 bits or fewer
    const BYTE* bits = nullptr;                      // points into the decoded bytes
    std::size_t stride = 0;                          // bytes per row, a multiple of 4
};

PLATFORM_API bool DecodePackedDib(const void* data, std::size_t size, DibView& out,
                                  std::string* error = nullptr);

// A BMP file: checks the "BM" file header and decodes the packed bitmap after it, taking the
// pixel rows from the offset the header gives.
PLATFORM_API bool DecodeBmpFile(const void* data, std::size_t size, DibView& out,
                                std::string* error = nullptr);

// The colour of pixel (x, y), y counted from the top; black outside the bitmap.
PLATFORM_API DibColor DibPixel(const DibView& dib, int x, int y);

}  // namespace platform
