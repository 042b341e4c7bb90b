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

// Where a blit lands: a sprite at a spot away from the frame's edges, as sprites are drawn, or
// the whole frame.
struct Geometry {
    int frameWidth;
    int x, y;  // the destination's top left corner in the frame
    int w, h;  // the destination's size
};
Geometry GeometryOf(const CaseKey& key) {
    if (key.side == kWholeFrame) return {key.frameWidth, 0, 0, key.frameWidth, kFrameHeight};
    return {key.frameWidth, 96, 64, key.side, key.side};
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

// ---- the anchors ----

// Rows of a w x h image copied to where the blit puts them in a frame `pitch` pixels wide.
struct RowCopy {
    Geometry g;
    int pitch;
    const u32* src;
    u32* dst;
    void Run() const {
        // In locals, which memcpy cannot change: read from the object after every row, they
        // would make the copy's speed depend on where the object happens to lie against the
        // rows (a load 4 KiB from a store just made waits for it).
        const std::size_t w = static_cast<std::size_t>(g.w), step = static_cast<std::size_t>(pitch);
        const int h = g.h;
        const u32* from = src;
        u32* to = dst + std::size_t(g.y) * step + static_cast<std::size_t>(g.x);
        for (int y = 0; y < h; ++y, to += step, from += w) std::memcpy(to, from, w * 4);
    }
};

template <class T, class... Args>
std::shared_ptr<T> Keep(Case& c, Args&&... args) {
    auto p = std::make_shared<T>(std::forward<Args>(args)...);
    c.resources.push_back(p);
    return p;
}

// Every side draws into the same frame memory (our DIB section's), so that where its pages
// happen to lie in the caches and the TLB, and how its rows fall against the source's, are the
// same for all of them: the anchor too, with its own row pitch, in rows that the frame has
// below its last for it. The memcpy sides copy from `source` (w x h 32-bit pixels) or from rows
// of their own.
struct Frames {
    std::shared_ptr<OurBitmap> ours;
    std::shared_ptr<PixmanImage> pixman;
    std::shared_ptr<SdlSurface> sdl;
};
Frames SharedFrame(Case& c, const Geometry& g, unsigned seed, const void* source) {
    const int anchorWidth = AnchorWidth(g.frameWidth);
    const int rows = (anchorWidth * kFrameHeight + g.frameWidth - 1) / g.frameWidth;
    Frames out;
    out.ours = Keep<OurBitmap>(c, g.frameWidth, rows, Pixels(g.frameWidth, rows, seed, false));
    out.pixman = Keep<PixmanImage>(c, g.frameWidth, kFrameHeight, PIXMAN_x8r8g8b8, out.ours->bits);
    out.sdl = Keep<SdlSurface>(c, g.frameWidth, kFrameHeight, out.ours->bits);
    const u32* from = static_cast<const u32*>(source);
    if (!from) from = Keep<std::vector<u32>>(c, Pixels(g.w, g.h, 1, false))->data();
    u32* frame = static_cast<u32*>(out.ours->bits);
    auto here = Keep<RowCopy>(c, RowCopy{g, g.frameWidth, from, frame});
    auto anchor = Keep<RowCopy>(c, RowCopy{g, anchorWidth, from, frame});
    auto name = [](const char* which, int width) {
        return std::string(which) + ", rows " + std::to_string(width * 4) + " B apart";
    };
    c.sides.insert(
        c.sides.begin(),
        {Side{name("memcpy here", g.frameWidth), [here] { here->Run(); }, nullptr},
         Side{name("anchor memcpy", anchorWidth), [anchor] { anchor->Run(); }, nullptr}});
    return out;
}

// The kernel set the library chose when it loaded, before any side switched it.
const platform::PixelKernelSet kChosenAtLoad = platform::GetPixelKernelsForTesting();
const bool kRunsAvx2 = [] {
    const bool runs = platform::SetPixelKernelsForTesting(platform::PixelKernelSet::kAvx2);
    platform::SetPixelKernelsForTesting(kChosenAtLoad);
    return runs;
}();

// Our GDI three times: with the kernel set chosen at load, the AVX2 set and the baseline set.
void AddOurs(Case& c, std::function<void()> run) {
    c.sides.push_back({"ours", run, [] { platform::SetPixelKernelsForTesting(kChosenAtLoad); }});
    c.sides.push_back(
        {"ours, AVX2 kernels", run, [] {
             if (!platform::SetPixelKernelsForTesting(platform::PixelKernelSet::kAvx2)) {
                 platform::SetPixelKernelsForTesting(kChosenAtLoad);
             }
         }});
    c.sides.push_back({"ours, baseline kernels", run, [] {
                           platform::SetPixelKernelsForTesting(platform::PixelKernelSet::kBaseline);
                       }});
}

std::string SizeText(int w, int h) {
    return std::to_string(w) + "x" + std::to_string(h);
}

void AddCopy(Case& c, const Geometry& g) {
    auto os = Keep<OurBitmap>(c, g.w, g.h, Pixels(g.w, g.h, 2, false));
    const Frames frame = SharedFrame(c, g, 3, os->bits);
    auto od = frame.ours;
    AddOurs(c, [=] { BitBlt(od->dc, g.x, g.y, g.w, g.h, os->dc, 0, 0, SRCCOPY); });

    u32* from = static_cast<u32*>(os->bits);
    u32* to = static_cast<u32*>(od->bits);
    c.sides.push_back(
        {"pixman_blt",
         [=] { pixman_blt(from, to, g.w, g.frameWidth, 32, 32, 0, 0, g.x, g.y, g.w, g.h); },
         nullptr});

    auto ss = Keep<SdlSurface>(c, g.w, g.h, os->bits);
    auto sd = frame.sdl;
    c.sides.push_back({"SDL",
                       [=] {
                           SDL_Rect at{g.x, g.y, g.w, g.h};
                           SDL_BlitSurface(ss->surface, nullptr, sd->surface, &at);
                       },
                       nullptr});
}

// A stretch of an sw x sh image to the destination's size.
void AddStretch(Case& c, const Geometry& g, int sw, int sh) {
    c.size = SizeText(sw, sh) + "->" + SizeText(g.w, g.h);
    auto os = Keep<OurBitmap>(c, sw, sh, Pixels(sw, sh, 4, false));
    const Frames frame = SharedFrame(c, g, 5, nullptr);
    auto od = frame.ours;
    SetStretchBltMode(od->dc, COLORONCOLOR);
    AddOurs(c, [=] { StretchBlt(od->dc, g.x, g.y, g.w, g.h, os->dc, 0, 0, sw, sh, SRCCOPY); });

    auto ps = Keep<PixmanImage>(c, sw, sh, PIXMAN_x8r8g8b8, os->bits);
    auto pd = frame.pixman;
    pixman_transform_t scale;
    pixman_transform_init_scale(&scale, pixman_double_to_fixed(double(sw) / g.w),
                                pixman_double_to_fixed(double(sh) / g.h));
    pixman_image_set_transform(ps->image, &scale);
    pixman_image_set_filter(ps->image, PIXMAN_FILTER_NEAREST, nullptr, 0);
    c.sides.push_back({"pixman",
                       [=] {
                           pixman_image_composite32(PIXMAN_OP_SRC, ps->image, nullptr, pd->image, 0,
                                                    0, 0, 0, g.x, g.y, g.w, g.h);
                       },
                       nullptr});

    auto ss = Keep<SdlSurface>(c, sw, sh, os->bits);
    auto sd = frame.sdl;
    c.sides.push_back({"SDL",
                       [=] {
                           SDL_Rect at{g.x, g.y, g.w, g.h};
                           SDL_BlitScaled(ss->surface, nullptr, sd->surface, &at);
                       },
                       nullptr});
}

void AddTransparent(Case& c, const Geometry& g) {
    const auto pixels = Pixels(g.w, g.h, 6, true);
    auto os = Keep<OurBitmap>(c, g.w, g.h, pixels);
    const Frames frame = SharedFrame(c, g, 7, os->bits);
    auto od = frame.ours;
    AddOurs(c, [=] { TransparentBlt(od->dc, g.x, g.y, g.w, g.h, os->dc, 0, 0, g.w, g.h, kKey); });

    // pixman keys no colour: the same sprite with the key as alpha 0, drawn OVER.
    std::vector<u32> alpha(pixels);
    for (u32& v : alpha) v = v == kKeyRaw ? 0u : (v | 0xFF000000u);
    auto ps = Keep<PixmanImage>(c, g.w, g.h, PIXMAN_a8r8g8b8, alpha);
    auto pd = frame.pixman;
    c.sides.push_back({"pixman OVER",
                       [=] {
                           pixman_image_composite32(PIXMAN_OP_OVER, ps->image, nullptr, pd->image,
                                                    0, 0, 0, 0, g.x, g.y, g.w, g.h);
                       },
                       nullptr});

    auto ss = Keep<SdlSurface>(c, g.w, g.h, os->bits);
    auto sd = frame.sdl;
    SDL_SetColorKey(ss->surface, SDL_TRUE, kKeyRaw);
    c.sides.push_back({"SDL",
                       [=] {
                           SDL_Rect at{g.x, g.y, g.w, g.h};
                           SDL_BlitSurface(ss->surface, nullptr, sd->surface, &at);
                       },
                       nullptr});
}

// The first and third blits of the sprite-with-mask sequence: SRCINVERT the colour image.
void AddMaskInvert(Case& c, const Geometry& g) {
    auto os = Keep<OurBitmap>(c, g.w, g.h, Pixels(g.w, g.h, 8, false));
    const Frames frame = SharedFrame(c, g, 9, os->bits);
    auto od = frame.ours;
    AddOurs(c, [=] { BitBlt(od->dc, g.x, g.y, g.w, g.h, os->dc, 0, 0, SRCINVERT); });
    // Neither library has a bitwise XOR blit; ADD reads and writes the same bytes.
    auto ps = Keep<PixmanImage>(c, g.w, g.h, PIXMAN_x8r8g8b8, os->bits);
    auto pd = frame.pixman;
    c.sides.push_back({"pixman ADD",
                       [=] {
                           pixman_image_composite32(PIXMAN_OP_ADD, ps->image, nullptr, pd->image, 0,
                                                    0, 0, 0, g.x, g.y, g.w, g.h);
                       },
                       nullptr});
    auto ss = Keep<SdlSurface>(c, g.w, g.h, os->bits);
    auto sd = frame.sdl;
    SDL_SetSurfaceBlendMode(ss->surface, SDL_BLENDMODE_ADD);
    c.sides.push_back({"SDL ADD",
                       [=] {
                           SDL_Rect at{g.x, g.y, g.w, g.h};
                           SDL_BlitSurface(ss->surface, nullptr, sd->surface, &at);
                       },
                       nullptr});
}

// The second blit of the mask path: SRCAND the monochrome mask (text colour black, background
// white): the destination stays where the mask is 1 and turns black where it is 0.
void AddMaskAnd(Case& c, const Geometry& g) {
    const int ddbRow = ((g.w + 7) / 8 + 1) / 2 * 2;
    const auto ddbBits = MonoBits(g.w, g.h, 2, 10);
    auto om = Keep<OurBitmap>(c, g.w, g.h, ddbBits);
    const Frames frame = SharedFrame(c, g, 9, nullptr);
    auto od = frame.ours;
    SetTextColor(od->dc, RGB(0, 0, 0));
    SetBkColor(od->dc, RGB(255, 255, 255));
    AddOurs(c, [=] { BitBlt(od->dc, g.x, g.y, g.w, g.h, om->dc, 0, 0, SRCAND); });

    const int pixRow = ((g.w + 7) / 8 + 3) / 4 * 4;
    std::vector<std::uint8_t> pixBits(static_cast<std::size_t>(pixRow) * g.h);
    for (int y = 0; y < g.h; ++y)
        std::memcpy(&pixBits[std::size_t(y) * pixRow], &ddbBits[std::size_t(y) * ddbRow],
                    static_cast<std::size_t>((g.w + 7) / 8));
    auto pm = Keep<PixmanImage>(c, g.w, g.h, pixBits);
    auto pd = frame.pixman;
    c.sides.push_back({"pixman IN_REVERSE a1",
                       [=] {
                           pixman_image_composite32(PIXMAN_OP_IN_REVERSE, pm->image, nullptr,
                                                    pd->image, 0, 0, 0, 0, g.x, g.y, g.w, g.h);
                       },
                       nullptr});

    // The same result: 1 bits keyed out, 0 bits drawn black.
    auto sm = Keep<SdlSurface>(c, g.w, g.h, ddbBits, ddbRow);
    auto sd = frame.sdl;
    SDL_SetColorKey(sm->surface, SDL_TRUE, 1);
    c.sides.push_back({"SDL 1-bit keyed",
                       [=] {
                           SDL_Rect at{g.x, g.y, g.w, g.h};
                           SDL_BlitSurface(sm->surface, nullptr, sd->surface, &at);
                       },
                       nullptr});
}

}  // namespace

std::string NameOf(Blit blit) {
    switch (blit) {
        case Blit::kCopy:
            return "BitBlt SRCCOPY";
        case Blit::kStretch2:
            return "StretchBlt COLORONCOLOR, 2x";
        case Blit::kStretch3_2:
            return "StretchBlt COLORONCOLOR, 1.5x";
        case Blit::kShrink:
            return "StretchBlt COLORONCOLOR, 0.75x";
        case Blit::kTransparent:
            return "TransparentBlt";
        case Blit::kMaskInvert:
            return "mask path 1 and 3: SRCINVERT";
        default:
            return "mask path 2: SRCAND 1-bit mask";
    }
}

int AnchorWidth(int frameWidth) {
    return frameWidth * 4 % 4096 == 0 ? frameWidth + 16 : frameWidth;
}

Case MakeCase(const CaseKey& key) {
    Case c;
    const Geometry g = GeometryOf(key);
    c.size = SizeText(g.w, g.h);
    switch (key.blit) {
        case Blit::kCopy:
            AddCopy(c, g);
            break;
        case Blit::kStretch2:
            AddStretch(c, g, std::max(1, g.w / 2), std::max(1, g.h / 2));
            break;
        case Blit::kStretch3_2:
            AddStretch(c, g, std::max(1, (2 * g.w + 1) / 3), std::max(1, (2 * g.h + 1) / 3));
            break;
        case Blit::kShrink:
            AddStretch(c, g, (4 * g.w + 2) / 3, (4 * g.h + 2) / 3);
            break;
        case Blit::kTransparent:
            AddTransparent(c, g);
            break;
        case Blit::kMaskInvert:
            AddMaskInvert(c, g);
            break;
        case Blit::kMaskAnd:
            AddMaskAnd(c, g);
            break;
    }
    return c;
}

bool RunsAvx2Kernels() {
    return kRunsAvx2;
}

}  // namespace gdi_bench
