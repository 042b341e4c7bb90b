#include <platform/user/resources/packed_dib.h>

#include <bit>
#include <cstdint>

#include <platform/user/resources/internal/byte_reader.h>

namespace platform {
namespace {

constexpr DWORD kRgb = 0;        // BI_RGB
constexpr DWORD kBitFields = 3;  // BI_BITFIELDS
constexpr int kMaxSide = 32767;

bool Fail(std::string* error, const char* what) {
    if (error) *error = what;
    return false;
}

// Reads the header, masks and colour table; returns the offset just past them.
bool DecodeHeader(const BYTE* data, std::size_t size, DibView& dib, std::size_t& tableEnd,
                  std::string* error) {
    ByteReader in(data, size);
    const DWORD headerSize = in.U32();
    if (!in.ok()) return Fail(error, "truncated header");
    LONG width = 0, height = 0;
    WORD planes = 0;
    DWORD compression = kRgb, colorsUsed = 0;
    const bool core = headerSize == 12;
    if (core) {
        // Unsigned in the core header: its rows always run bottom-up.
        width = in.U16();
        height = in.U16();
        planes = in.U16();
        dib.bitCount = in.U16();
    } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 ||
               headerSize == 124) {
        width = in.S32();
        height = in.S32();
        planes = in.U16();
        dib.bitCount = in.U16();
        compression = in.U32();
        in.Skip(12);  // image size, resolutions
        colorsUsed = in.U32();
        in.Skip(4);  // important colours
        if (headerSize > 40) {
            dib.redMask = in.U32();
            dib.greenMask = in.U32();
            dib.blueMask = in.U32();
        }
    } else {
        return Fail(error, "unknown header size");
    }
    if (!in.ok() || headerSize > size) return Fail(error, "truncated header");
    if (planes != 1) return Fail(error, "planes must be 1");
    // The negation of height happens only after the range check, so INT_MIN never negates.
    if (width <= 0 || width > kMaxSide || height == 0 || height < -kMaxSide || height > kMaxSide) {
        return Fail(error, "bad dimensions");
    }
    switch (dib.bitCount) {
        case 1:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            break;
        default:
            return Fail(error, "unsupported bit count");
    }
    if (compression == kBitFields) {
        if (dib.bitCount != 16 && dib.bitCount != 32)
            return Fail(error, "bit fields need 16 or 32");
        dib.bitFields = true;
    } else if (compression != kRgb) {
        return Fail(error, "unsupported compression");
    }
    dib.width = width;
    dib.topDown = height < 0;
    dib.height = height < 0 ? -height : height;

    std::size_t offset = headerSize;
    if (dib.bitFields && headerSize == 40) {
        ByteReader masks(data + offset, size - offset);
        dib.redMask = masks.U32();
        dib.greenMask = masks.U32();
        dib.blueMask = masks.U32();
        if (!masks.ok()) return Fail(error, "truncated masks");
        offset += 12;
    }
    if (!dib.bitFields) {
        // The masks that uncompressed 16- and 32-bit pixels imply.
        if (dib.bitCount == 16) {
            dib.redMask = 0x7C00, dib.greenMask = 0x03E0, dib.blueMask = 0x001F;
        } else if (dib.bitCount == 32) {
            dib.redMask = 0xFF0000, dib.greenMask = 0x00FF00, dib.blueMask = 0x0000FF;
        }
    }
    if (dib.bitCount <= 8) {
        const DWORD maxColors = DWORD{1} << dib.bitCount;
        const DWORD count = colorsUsed == 0 || colorsUsed > maxColors ? maxColors : colorsUsed;
        const std::size_t entry = core ? 3 : 4;
        if (count * entry > size - offset) return Fail(error, "truncated colour table");
        dib.palette.resize(count);
        for (DWORD i = 0; i < count; ++i) {
            const BYTE* e = data + offset + i * entry;
            dib.palette[i] = DibColor{e[0], e[1], e[2], 0};
        }
        offset += count * entry;
    } else if (!core && colorsUsed > 0) {
        // Above 8 bits a colour table is only a hint for palette displays, but the pixel rows
        // still come after its entries.
        if (std::size_t{colorsUsed} * 4 > size - offset) {
            return Fail(error, "truncated colour table");
        }
        offset += std::size_t{colorsUsed} * 4;
    }
    dib.stride = (static_cast<std::size_t>(dib.width) * dib.bitCount + 31) / 32 * 4;
    tableEnd = offset;
    return true;
}

BYTE Channel(DWORD pixel, DWORD mask) {
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const DWORD value = (pixel & mask) >> shift;
    const DWORD max = mask >> shift;
    return static_cast<BYTE>(max == 0 ? 0 : (std::uint64_t{value} * 255 + max / 2) / max);
}

}  // namespace

bool DecodePackedDib(const void* data, std::size_t size, DibView& out, std::string* error) {
    out = DibView{};
    if (!data) return Fail(error, "no data");
    const BYTE* bytes = static_cast<const BYTE*>(data);
    DibView dib;
    std::size_t bitsOffset = 0;
    if (!DecodeHeader(bytes, size, dib, bitsOffset, error)) return false;
    if (dib.stride * static_cast<std::size_t>(dib.height) > size - bitsOffset) {
        return Fail(error, "truncated pixel rows");
    }
    dib.bits = bytes + bitsOffset;
    out = std::move(dib);
    return true;
}

bool DecodeBmpFile(const void* data, std::size_t size, DibView& out, std::string* error) {
    out = DibView{};
    ByteReader in(data, size);
    const WORD type = in.U16();
    in.Skip(8);  // file size, reserved
    const std::size_t bitsOffset = in.U32();
    if (!in.ok() || type != 0x4D42) return Fail(error, "not a BMP file");
    const BYTE* packed = static_cast<const BYTE*>(data) + 14;
    DibView dib;
    std::size_t tableEnd = 0;
    if (!DecodeHeader(packed, size - 14, dib, tableEnd, error)) return false;
    if (bitsOffset < 14 + tableEnd || bitsOffset > size) return Fail(error, "bad pixel offset");
    if (dib.stride * static_cast<std::size_t>(dib.height) > size - bitsOffset) {
        return Fail(error, "truncated pixel rows");
    }
    dib.bits = static_cast<const BYTE*>(data) + bitsOffset;
    out = std::move(dib);
    return true;
}

DibColor DibPixel(const DibView& dib, int x, int y) {
    if (!dib.bits || x < 0 || y < 0 || x >= dib.width || y >= dib.height) return {};
    const int row = dib.topDown ? y : dib.height - 1 - y;
    const BYTE* p = dib.bits + static_cast<std::size_t>(row) * dib.stride;
    auto fromPalette = [&](unsigned index) {
        return index < dib.palette.size() ? dib.palette[index] : DibColor{};
    };
    switch (dib.bitCount) {
        case 1:
            return fromPalette((p[x / 8] >> (7 - x % 8)) & 1);
        case 4:
            return fromPalette((p[x / 2] >> (x % 2 ? 0 : 4)) & 0xF);
        case 8:
            return fromPalette(p[x]);
        case 24: {
            const BYTE* q = p + static_cast<std::size_t>(x) * 3;
            return DibColor{q[0], q[1], q[2], 0};
        }
        case 16:
        case 32: {
            const std::size_t n = dib.bitCount / 8;
            const BYTE* q = p + static_cast<std::size_t>(x) * n;
            DWORD v = 0;
            for (std::size_t i = 0; i < n; ++i) v |= DWORD{q[i]} << (8 * i);
            return DibColor{Channel(v, dib.blueMask), Channel(v, dib.greenMask),
                            Channel(v, dib.redMask), 0};
        }
        default:
            return {};
    }
}

}  // namespace platform
