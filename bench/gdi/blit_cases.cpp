#include "blit_cases.h"

#include <SDL.h>
#include <pixman.h>
#include <platform/gdi/gdi.h>
#include <platform/gdi/testing.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace gdi_bench {
namespace {

using u32 = std::uint32_t;

constexpr u32 kKeyRaw = 0x00FF00FF;  // magenta as a 32-bit pixel
constexpr COLORREF kKey = RGB(255, 0, 255);

// Up to 512 x 512 a blit draws into a 1024 x 768 frame at a spot away from its edges, as
// sprites do; larger ones fill a frame of their own size.
struct Frame {
    int w, h, x, y;
    std::size_t Offset() const { return std::size_t(y) * w + x; }
};
Frame FrameFor(int side) {
    if (side <= 512) return {1024, 768, 96, 64};
    return {side, side, 0, 0};
}

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "bench_gdi_blits: %s\n", what);
    std::exit(1);
}

// Random colours, with key pixels in short runs as in a sprite's background when asked.
std::vector<u32> Pixels(int w, int h, unsigned seed, bool withKey) {
    std::mt19937 rng(seed);
    std::vector<u32> p(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            u32 v = rng() & 0x00FFFFFF;
            if (withKey && ((x / 8 + y / 4) % 3 == 0)) v = kKeyRaw;
            p[static_cast<std::size_t>(y) * w + x] = v;
        }
    }
    return p;
}

// Monochrome rows, most significant bit first, each row padded to `align` bytes.
std::vector<std::uint8_t> MonoBits(int w, int h, int align, unsigned seed) {
    std::mt19937 rng(seed);
    const int rowBytes = ((w + 7) / 8 + align - 1) / align * align;
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(rowBytes) * h);
    for (auto& b : bits) b = static_cast<std::uint8_t>(rng());
    return bits;
}

// ---- our GDI ----

// A 32-bit top-down DIB section in its own memory context.
struct OurBitmap {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    void* bits = nullptr;

    OurBitmap(int w, int h, const std::vector<u32>& pixels) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!bitmap) Fail("CreateDIBSection failed");
        std::memcpy(bits, pixels.data(), pixels.size() * 4);
        Select();
    }
    // A monochrome device-dependent bitmap.
    OurBitmap(int w, int h, const std::vector<std::uint8_t>& monoRows) {
        bitmap = CreateBitmap(w, h, 1, 1, monoRows.data());
        if (!bitmap) Fail("CreateBitmap failed");
        Select();
    }
    void Select() {
        dc = CreateCompatibleDC(nullptr);
        previous = SelectObject(dc, bitmap);
    }
    ~OurBitmap() {
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
};

// ---- pixman ----

struct PixmanImage {
    std::vector<u32> storage;
    pixman_image_t* image = nullptr;

    PixmanImage(int w, int h, pixman_format_code_t format, const std::vector<u32>& pixels)
        : storage(pixels) {
        image = pixman_image_create_bits(format, w, h, storage.data(), w * 4);
        if (!image) Fail("pixman_image_create_bits failed");
    }
    // a1 rows padded to 4 bytes, as pixman wants them.
    PixmanImage(int w, int h, const std::vector<std::uint8_t>& monoRows)
        : storage((monoRows.size() + 3) / 4) {
        std::memcpy(storage.data(), monoRows.data(), monoRows.size());
        image = pixman_image_create_bits(PIXMAN_a1, w, h, storage.data(),
                                         static_cast<int>(monoRows.size() / h));
        if (!image) Fail("pixman_image_create_bits (a1) failed");
    }
    // Over pixels that another side owns, so that both draw into the same memory.
    PixmanImage(int w, int h, pixman_format_code_t format, void* pixels) {
        image = pixman_image_create_bits(format, w, h, static_cast<u32*>(pixels), w * 4);
        if (!image) Fail("pixman_image_create_bits failed");
    }
    ~PixmanImage() { pixman_image_unref(image); }
};

// ---- SDL2 ----

struct SdlSurface {
    SDL_Surface* surface = nullptr;

    SdlSurface(int w, int h, const std::vector<u32>& pixels) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
        if (!surface) Fail(SDL_GetError());
        for (int y = 0; y < h; ++y) {
            std::memcpy(static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch,
                        pixels.data() + static_cast<std::size_t>(y) * w, std::size_t(w) * 4);
        }
        SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_NONE);
    }
    // Over pixels that another side owns.
    SdlSurface(int w, int h, void* pixels) {
        surface =
            SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, w * 4, SDL_PIXELFORMAT_RGB888);
        if (!surface) Fail(SDL_GetError());
        SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_NONE);
    }
    // A 1-bit surface whose 0 is black and 1 white.
    SdlSurface(int w, int h, const std::vector<std::uint8_t>& monoRows, int rowBytes) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 1, SDL_PIXELFORMAT_INDEX1MSB);
        if (!surface) Fail(SDL_GetError());
        const SDL_Color colours[2] = {{0, 0, 0, 255}, {255, 255, 255, 255}};
        SDL_SetPaletteColors(surface->format->palette, colours, 0, 2);
        for (int y = 0; y < h; ++y) {
            std::memcpy(static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch,
                        monoRows.data() + static_cast<std::size_t>(y) * rowBytes,
                        static_cast<std::size_t>((w + 7) / 8));
        }
    }
    ~SdlSurface() { SDL_FreeSurface(surface); }
};

// ---- the anchor ----

// Rows of a w x h image copied to where the blit puts them in the frame.
struct RowCopy {
    int w, h;
    Frame frame;
    const u32* src;
    u32* dst;
    void Run() {
        const std::size_t at = frame.Offset();
        for (int y = 0; y < h; ++y) {
            std::memcpy(dst + at + std::size_t(y) * frame.w, src + std::size_t(y) * w,
                        std::size_t(w) * 4);
        }
    }
};

template <class T, class... Args>
std::shared_ptr<T> Keep(Case& c, Args&&... args) {
    auto p = std::make_shared<T>(std::forward<Args>(args)...);
    c.resources.push_back(p);
    return p;
}

// Every side draws into the same frame memory (our DIB section's), so that where its pages
// happen to lie in the caches and the TLB is the same for all of them; the anchor copies from
// `source` (side x side 32-bit pixels) or from rows of its own.
struct Frames {
    std::shared_ptr<OurBitmap> ours;
    std::shared_ptr<PixmanImage> pixman;
    std::shared_ptr<SdlSurface> sdl;
};
Frames SharedFrame(Case& c, int side, Frame f, unsigned seed, const void* source) {
    Frames out;
    out.ours = Keep<OurBitmap>(c, f.w, f.h, Pixels(f.w, f.h, seed, false));
    out.pixman = Keep<PixmanImage>(c, f.w, f.h, PIXMAN_x8r8g8b8, out.ours->bits);
    out.sdl = Keep<SdlSurface>(c, f.w, f.h, out.ours->bits);
    const u32* from = static_cast<const u32*>(source);
    if (!from) from = Keep<std::vector<u32>>(c, Pixels(side, side, 1, false))->data();
    auto rows = Keep<RowCopy>(c, RowCopy{side, side, f, from, static_cast<u32*>(out.ours->bits)});
    c.sides.insert(c.sides.begin(), Side{"memcpy", [rows] { rows->Run(); }, nullptr});
    return out;
}

// The kernel set the library chose when it loaded, before any side switched it.
const platform::PixelKernelSet kChosenAtLoad = platform::GetPixelKernelsForTesting();

// Our GDI twice: with the kernel set chosen at load, and with the baseline set.
void AddOurs(Case& c, std::function<void()> run) {
    c.sides.push_back({"ours", run, [] { platform::SetPixelKernelsForTesting(kChosenAtLoad); }});
    c.sides.push_back({"ours, baseline kernels", run, [] {
                           platform::SetPixelKernelsForTesting(platform::PixelKernelSet::kBaseline);
                       }});
}

void AddCopy(Case& c, int side, Frame f) {
    auto os = Keep<OurBitmap>(c, side, side, Pixels(side, side, 2, false));
    const Frames frame = SharedFrame(c, side, f, 3, os->bits);
    auto od = frame.ours;
    AddOurs(c, [=] { BitBlt(od->dc, f.x, f.y, side, side, os->dc, 0, 0, SRCCOPY); });

    auto ps = Keep<PixmanImage>(c, side, side, PIXMAN_x8r8g8b8, os->bits);
    auto pd = frame.pixman;
    c.sides.push_back({"pixman",
                       [=] {
                           pixman_image_composite32(PIXMAN_OP_SRC, ps->image, nullptr, pd->image, 0,
                                                    0, 0, 0, f.x, f.y, side, side);
                       },
                       nullptr});

    auto ss = Keep<SdlSurface>(c, side, side, os->bits);
    auto sd = frame.sdl;
    c.sides.push_back({"SDL",
                       [=] {
                           SDL_Rect to{f.x, f.y, side, side};
                           SDL_BlitSurface(ss->surface, nullptr, sd->surface, &to);
                       },
                       nullptr});
}

void AddStretch(Case& c, int side, Frame f) {
    const int s = std::max(1, side / 2);
    auto os = Keep<OurBitmap>(c, s, s, Pixels(s, s, 4, false));
    const Frames frame = SharedFrame(c, side, f, 5, nullptr);
    auto od = frame.ours;
    SetStretchBltMode(od->dc, COLORONCOLOR);
    AddOurs(c, [=] { StretchBlt(od->dc, f.x, f.y, side, side, os->dc, 0, 0, s, s, SRCCOPY); });

    auto ps = Keep<PixmanImage>(c, s, s, PIXMAN_x8r8g8b8, os->bits);
    auto pd = frame.pixman;
    pixman_transform_t scale;
    pixman_transform_init_scale(&scale, pixman_double_to_fixed(double(s) / side),
                                pixman_double_to_fixed(double(s) / side));
    pixman_image_set_transform(ps->image, &scale);
    pixman_image_set_filter(ps->image, PIXMAN_FILTER_NEAREST, nullptr, 0);
    c.sides.push_back({"pixman",
                       [=] {
                           pixman_image_composite32(PIXMAN_OP_SRC, ps->image, nullptr, pd->image, 0,
                                                    0, 0, 0, f.x, f.y, side, side);
                       },
                       nullptr});

    auto ss = Keep<SdlSurface>(c, s, s, os->bits);
    auto sd = frame.sdl;
    c.sides.push_back({"SDL",
                       [=] {
                           SDL_Rect to{f.x, f.y, side, side};
                           SDL_BlitScaled(ss->surface, nullptr, sd->surface, &to);
                       },
                       nullptr});
}

void AddTransparent(Case& c, int side, Frame f) {
    const auto pixels = Pixels(side, side, 6, true);
    auto os = Keep<OurBitmap>(c, side, side, pixels);
    const Frames frame = SharedFrame(c, side, f, 7, os->bits);
    auto od = frame.ours;
    AddOurs(c,
            [=] { TransparentBlt(od->dc, f.x, f.y, side, side, os->dc, 0, 0, side, side, kKey); });

    // pixman keys no colour: the same sprite with the key as alpha 0, drawn OVER.
    std::vector<u32> alpha(pixels);
    for (u32& v : alpha) v = v == kKeyRaw ? 0u : (v | 0xFF000000u);
    auto ps = Keep<PixmanImage>(c, side, side, PIXMAN_a8r8g8b8, alpha);
    auto pd = frame.pixman;
    c.sides.push_back({"pixman OVER",
                       [=] {
                           pixman_image_composite32(PIXMAN_OP_OVER, ps->image, nullptr, pd->image,
                                                    0, 0, 0, 0, f.x, f.y, side, side);
                       },
                       nullptr});

    auto ss = Keep<SdlSurface>(c, side, side, os->bits);
    auto sd = frame.sdl;
    SDL_SetColorKey(ss->surface, SDL_TRUE, kKeyRaw);
    c.sides.push_back({"SDL",
                       [=] {
                           SDL_Rect to{f.x, f.y, side, side};
                           SDL_BlitSurface(ss->surface, nullptr, sd->surface, &to);
                       },
                       nullptr});
}

// The first and third blits of the sprite-with-mask sequence: SRCINVERT the colour image.
void AddMaskInvert(Case& c, int side, Frame f) {
    auto os = Keep<OurBitmap>(c, side, side, Pixels(side, side, 8, false));
    const Frames frame = SharedFrame(c, side, f, 9, os->bits);
    auto od = frame.ours;
    AddOurs(c, [=] { BitBlt(od->dc, f.x, f.y, side, side, os->dc, 0, 0, SRCINVERT); });
    // Neither library has a bitwise XOR blit; ADD reads and writes the same bytes.
    auto ps = Keep<PixmanImage>(c, side, side, PIXMAN_x8r8g8b8, os->bits);
    auto pd = frame.pixman;
    c.sides.push_back({"pixman ADD",
                       [=] {
                           pixman_image_composite32(PIXMAN_OP_ADD, ps->image, nullptr, pd->image, 0,
                                                    0, 0, 0, f.x, f.y, side, side);
                       },
                       nullptr});
    auto ss = Keep<SdlSurface>(c, side, side, os->bits);
    auto sd = frame.sdl;
    SDL_SetSurfaceBlendMode(ss->surface, SDL_BLENDMODE_ADD);
    c.sides.push_back({"SDL ADD",
                       [=] {
                           SDL_Rect to{f.x, f.y, side, side};
                           SDL_BlitSurface(ss->surface, nullptr, sd->surface, &to);
                       },
                       nullptr});
}

// The second blit of the mask path: SRCAND the monochrome mask (text colour black, background
// white): the destination stays where the mask is 1 and turns black where it is 0.
void AddMaskAnd(Case& c, int side, Frame f) {
    const int ddbRow = ((side + 7) / 8 + 1) / 2 * 2;
    const auto ddbBits = MonoBits(side, side, 2, 10);
    auto om = Keep<OurBitmap>(c, side, side, ddbBits);
    const Frames frame = SharedFrame(c, side, f, 9, nullptr);
    auto od = frame.ours;
    SetTextColor(od->dc, RGB(0, 0, 0));
    SetBkColor(od->dc, RGB(255, 255, 255));
    AddOurs(c, [=] { BitBlt(od->dc, f.x, f.y, side, side, om->dc, 0, 0, SRCAND); });

    const int pixRow = ((side + 7) / 8 + 3) / 4 * 4;
    std::vector<std::uint8_t> pixBits(static_cast<std::size_t>(pixRow) * side);
    for (int y = 0; y < side; ++y)
        std::memcpy(&pixBits[std::size_t(y) * pixRow], &ddbBits[std::size_t(y) * ddbRow],
                    static_cast<std::size_t>((side + 7) / 8));
    auto pm = Keep<PixmanImage>(c, side, side, pixBits);
    auto pd = frame.pixman;
    c.sides.push_back({"pixman IN_REVERSE a1",
                       [=] {
                           pixman_image_composite32(PIXMAN_OP_IN_REVERSE, pm->image, nullptr,
                                                    pd->image, 0, 0, 0, 0, f.x, f.y, side, side);
                       },
                       nullptr});

    // The same result: 1 bits keyed out, 0 bits drawn black.
    auto sm = Keep<SdlSurface>(c, side, side, ddbBits, ddbRow);
    auto sd = frame.sdl;
    SDL_SetColorKey(sm->surface, SDL_TRUE, 1);
    c.sides.push_back({"SDL 1-bit keyed",
                       [=] {
                           SDL_Rect to{f.x, f.y, side, side};
                           SDL_BlitSurface(sm->surface, nullptr, sd->surface, &to);
                       },
                       nullptr});
}

}  // namespace

std::string NameOf(Blit blit) {
    switch (blit) {
        case Blit::kCopy:
            return "BitBlt SRCCOPY";
        case Blit::kStretch:
            return "StretchBlt COLORONCOLOR, 2x";
        case Blit::kTransparent:
            return "TransparentBlt";
        case Blit::kMaskInvert:
            return "mask path 1 and 3: SRCINVERT";
        default:
            return "mask path 2: SRCAND 1-bit mask";
    }
}

Case MakeCase(const CaseKey& key) {
    Case c;
    const Frame f = FrameFor(key.side);
    switch (key.blit) {
        case Blit::kCopy:
            AddCopy(c, key.side, f);
            break;
        case Blit::kStretch:
            AddStretch(c, key.side, f);
            break;
        case Blit::kTransparent:
            AddTransparent(c, key.side, f);
            break;
        case Blit::kMaskInvert:
            AddMaskInvert(c, key.side, f);
            break;
        case Blit::kMaskAnd:
            AddMaskAnd(c, key.side, f);
            break;
    }
    return c;
}

}  // namespace gdi_bench
