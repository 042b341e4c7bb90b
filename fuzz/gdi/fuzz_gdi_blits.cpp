// Random blits drawn by both raster engines from the same starting pixels, the fast one with each
// kernel set the CPU runs: BitBlt with any raster operation, StretchBlt in every mode,
// TransparentBlt, between bitmaps of any depth (device-dependent monochrome ones too), within
// one bitmap, under random clips and with coordinates up to the extremes of int. Every fast
// result must equal the reference one byte for byte, and the sanitizers watch that no engine
// reads or writes outside the bitmaps.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <platform/gdi/gdi.h>
#include <platform/gdi/testing.h>

namespace {

// The fuzzer's bytes as a stream of choices; zeros once they run out.
class Choices {
public:
    Choices(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint32_t Word() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = v << 8 | Byte();
        return v;
    }
    int Small(int lo, int hi) { return lo + Byte() % (hi - lo + 1); }
    // Mostly near the bitmaps, sometimes at the edges of int.
    int Coordinate() {
        static const int kExtremes[] = {INT_MIN, INT_MIN + 1, -(1 << 30), -65536,      -1,
                                        0,       65536,       1 << 30,    INT_MAX - 1, INT_MAX};
        const std::uint8_t b = Byte();
        if (b < 24) return kExtremes[b % 10];
        return static_cast<int>(b % 80) - 30;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

const int kDepths[] = {1, 4, 8, 16, 24, 32};

// The kernel set the library chose when it loaded, put back after each input.
const platform::PixelKernelSet kChosenAtLoad = platform::GetPixelKernelsForTesting();

struct Bitmap {
    HBITMAP bitmap = nullptr;
    HDC dc = nullptr;
    HGDIOBJ previous = nullptr;

    Bitmap(Choices& in) {
        const int w = in.Small(1, 40), h = in.Small(1, 24);
        const std::uint8_t kind = in.Byte();
        if (kind % 8 == 7) {
            bitmap = CreateBitmap(w, h, 1, 1, nullptr);  // monochrome device-dependent
        } else {
            struct {
                BITMAPINFOHEADER header;
                RGBQUAD colours[256];
            } info{};
            const int bpp = kDepths[kind % 6];
            info.header.biSize = sizeof(BITMAPINFOHEADER);
            info.header.biWidth = w;
            info.header.biHeight = (kind & 8) ? -h : h;
            info.header.biPlanes = 1;
            info.header.biBitCount = static_cast<WORD>(bpp);
            info.header.biCompression = BI_RGB;
            if (bpp <= 8) {
                // A few distinct colours, so that keys and background matches happen.
                for (int i = 0; i < (1 << bpp); ++i) {
                    const std::uint8_t c = in.Byte();
                    info.colours[i] =
                        RGBQUAD{static_cast<BYTE>(c & 0xC0), static_cast<BYTE>(c << 2 & 0xC0),
                                static_cast<BYTE>(c << 4 & 0xC0), 0};
                }
            }
            void* bits = nullptr;
            bitmap = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                      &bits, nullptr, 0);
        }
        if (!bitmap) std::abort();
        // Pixels: repeated short runs of the input keep equal values common.
        std::vector<BYTE> pixels = Pixels();
        const std::uint8_t a = in.Byte(), b = in.Byte();
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = (i / 3) % 2 ? a : b;
        for (std::size_t i = 0; i < pixels.size(); i += 7) pixels[i] = in.Byte();
        SetPixels(pixels);
        dc = CreateCompatibleDC(nullptr);
        previous = SelectObject(dc, bitmap);
    }
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
    ~Bitmap() {
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }

    std::vector<BYTE> Pixels() const {
        BITMAP bm{};
        GetObjectW(bitmap, sizeof bm, &bm);
        std::vector<BYTE> out(static_cast<std::size_t>(bm.bmWidthBytes) * bm.bmHeight);
        if (bm.bmBits) {
            std::memcpy(out.data(), bm.bmBits, out.size());
        } else {
            GetBitmapBits(bitmap, static_cast<LONG>(out.size()), out.data());
        }
        return out;
    }
    void SetPixels(const std::vector<BYTE>& pixels) const {
        BITMAP bm{};
        GetObjectW(bitmap, sizeof bm, &bm);
        if (bm.bmBits) {
            std::memcpy(bm.bmBits, pixels.data(), pixels.size());
        } else {
            SetBitmapBits(bitmap, static_cast<DWORD>(pixels.size()), pixels.data());
        }
    }
};

struct Blit {
    int kind;
    int x, y, w, h, sx, sy, sw, sh;
    DWORD rop;
    int mode;
    COLORREF key, text, back, srcBack, brush;
    bool clip;
    RECT clipRect;
};

Blit ReadBlit(Choices& in) {
    Blit b{};
    b.kind = in.Byte() % 3;
    b.x = in.Coordinate(), b.y = in.Coordinate(), b.w = in.Coordinate(), b.h = in.Coordinate();
    b.sx = in.Coordinate(), b.sy = in.Coordinate(), b.sw = in.Coordinate(), b.sh = in.Coordinate();
    b.rop = static_cast<DWORD>(in.Byte()) << 16;
    b.mode = in.Small(1, 4);
    b.key = in.Word() & 0x00C0C0C0u;
    b.text = in.Word() & 0x00FFFFFFu;
    b.back = in.Word() & 0x00FFFFFFu;
    b.srcBack = in.Word() & 0x00C0C0C0u;
    b.brush = in.Word() & 0x00FFFFFFu;
    b.clip = in.Byte() & 1;
    b.clipRect = {in.Coordinate(), in.Coordinate(), in.Coordinate(), in.Coordinate()};
    return b;
}

void Draw(const Blit& b, HDC dst, HDC src) {
    SetTextColor(dst, b.text);
    SetBkColor(dst, b.back);
    SetBkColor(src, b.srcBack);
    SetStretchBltMode(dst, b.mode);
    HBRUSH brush = CreateSolidBrush(b.brush);
    HGDIOBJ oldBrush = SelectObject(dst, brush);
    if (b.clip) {
        IntersectClipRect(dst, b.clipRect.left, b.clipRect.top, b.clipRect.right,
                          b.clipRect.bottom);
    }
    switch (b.kind) {
        case 0:
            BitBlt(dst, b.x, b.y, b.w, b.h, src, b.sx, b.sy, b.rop);
            break;
        case 1:
            StretchBlt(dst, b.x, b.y, b.w, b.h, src, b.sx, b.sy, b.sw, b.sh, b.rop);
            break;
        default:
            TransparentBlt(dst, b.x, b.y, b.w, b.h, src, b.sx, b.sy, b.sw, b.sh, b.key);
            break;
    }
    SelectClipRgn(dst, nullptr);
    SelectObject(dst, oldBrush);
    DeleteObject(brush);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Choices in(data, size);
    const bool sameBitmap = (in.Byte() & 7) == 0;
    Bitmap dst(in);
    Bitmap other(in);
    const Bitmap& src = sameBitmap ? dst : other;
    const Blit blit = ReadBlit(in);

    const std::vector<BYTE> start = dst.Pixels();
    auto drawWith = [&](platform::BlitPath path) {
        dst.SetPixels(start);
        platform::SetBlitPathForTesting(path);
        Draw(blit, dst.dc, src.dc);
        return dst.Pixels();
    };
    const std::vector<BYTE> reference = drawWith(platform::BlitPath::kReference);
    for (auto kernels : {platform::PixelKernelSet::kBaseline, platform::PixelKernelSet::kAvx2,
                         platform::PixelKernelSet::kAvx512}) {
        if (!platform::SetPixelKernelsForTesting(kernels)) continue;         // not on this CPU
        if (drawWith(platform::BlitPath::kFast) != reference) std::abort();  // they disagree
    }
    platform::SetPixelKernelsForTesting(kChosenAtLoad);
    return 0;
}
