#include "blit_cases.h"

#include <SDL.h>
#include <pixman.h>
#include <platform/gdi/gdi.h>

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

// Every blit draws into a frame; smaller images go to a spot away from its edges, as sprites do.
constexpr int kFrameW = 1024, kFrameH = 768;
int SpotX(int w) {
    return w == kFrameW ? 0 : 96;
}
int SpotY(int h) {
    return h == kFrameH ? 0 : 64;
}
std::size_t FrameOffset(int w, int h) {
    return std::size_t(SpotY(h)) * kFrameW + SpotX(w);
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
    std::vector<u32> src, dst;
    RowCopy(int w, int h) : w(w), h(h), src(Pixels(w, h, 1, false)), dst(kFrameW * kFrameH) {}
    void Run() {
        const std::size_t at = FrameOffset(w, h);
        for (int y = 0; y < h; ++y) {
            std::memcpy(dst.data() + at + std::size_t(y) * kFrameW, src.data() + std::size_t(y) * w,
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

std::string Size(int w, int h) {
    return std::to_string(w) + "x" + std::to_string(h);
}

void AddAnchor(Case& c, int w, int h) {
    auto rows = Keep<RowCopy>(c, w, h);
    c.sides.push_back({"memcpy", [rows] { rows->Run(); }});
}

Case CopyCase(int w, int h) {
    Case c{"BitBlt SRCCOPY " + Size(w, h), {}, {}};
    AddAnchor(c, w, h);
    const int x = SpotX(w), y = SpotY(h);
    const auto pixels = Pixels(w, h, 2, false), back = Pixels(kFrameW, kFrameH, 3, false);

    auto os = Keep<OurBitmap>(c, w, h, pixels), od = Keep<OurBitmap>(c, kFrameW, kFrameH, back);
    c.sides.push_back({"ours", [=] { BitBlt(od->dc, x, y, w, h, os->dc, 0, 0, SRCCOPY); }});

    auto ps = Keep<PixmanImage>(c, w, h, PIXMAN_x8r8g8b8, pixels);
    auto pd = Keep<PixmanImage>(c, kFrameW, kFrameH, PIXMAN_x8r8g8b8, back);
    c.sides.push_back({"pixman", [=] {
                           pixman_image_composite32(PIXMAN_OP_SRC, ps->image, nullptr, pd->image, 0,
                                                    0, 0, 0, x, y, w, h);
                       }});

    auto ss = Keep<SdlSurface>(c, w, h, pixels), sd = Keep<SdlSurface>(c, kFrameW, kFrameH, back);
    c.sides.push_back({"SDL", [=] {
                           SDL_Rect to{x, y, w, h};
                           SDL_BlitSurface(ss->surface, nullptr, sd->surface, &to);
                       }});
    return c;
}

Case StretchCase(int sw, int sh, int dw, int dh) {
    Case c{"StretchBlt COLORONCOLOR " + Size(sw, sh) + "->" + Size(dw, dh), {}, {}};
    AddAnchor(c, dw, dh);
    const auto pixels = Pixels(sw, sh, 4, false), back = Pixels(dw, dh, 5, false);

    auto os = Keep<OurBitmap>(c, sw, sh, pixels), od = Keep<OurBitmap>(c, dw, dh, back);
    SetStretchBltMode(od->dc, COLORONCOLOR);
    c.sides.push_back(
        {"ours", [=] { StretchBlt(od->dc, 0, 0, dw, dh, os->dc, 0, 0, sw, sh, SRCCOPY); }});

    auto ps = Keep<PixmanImage>(c, sw, sh, PIXMAN_x8r8g8b8, pixels);
    auto pd = Keep<PixmanImage>(c, dw, dh, PIXMAN_x8r8g8b8, back);
    pixman_transform_t scale;
    pixman_transform_init_scale(&scale, pixman_double_to_fixed(double(sw) / dw),
                                pixman_double_to_fixed(double(sh) / dh));
    pixman_image_set_transform(ps->image, &scale);
    pixman_image_set_filter(ps->image, PIXMAN_FILTER_NEAREST, nullptr, 0);
    c.sides.push_back({"pixman", [=] {
                           pixman_image_composite32(PIXMAN_OP_SRC, ps->image, nullptr, pd->image, 0,
                                                    0, 0, 0, 0, 0, dw, dh);
                       }});

    auto ss = Keep<SdlSurface>(c, sw, sh, pixels), sd = Keep<SdlSurface>(c, dw, dh, back);
    c.sides.push_back({"SDL", [=] {
                           SDL_Rect to{0, 0, dw, dh};
                           SDL_BlitScaled(ss->surface, nullptr, sd->surface, &to);
                       }});
    return c;
}

Case TransparentCase(int w, int h) {
    Case c{"TransparentBlt " + Size(w, h), {}, {}};
    AddAnchor(c, w, h);
    const int x = SpotX(w), y = SpotY(h);
    const auto pixels = Pixels(w, h, 6, true), back = Pixels(kFrameW, kFrameH, 7, false);

    auto os = Keep<OurBitmap>(c, w, h, pixels), od = Keep<OurBitmap>(c, kFrameW, kFrameH, back);
    c.sides.push_back(
        {"ours", [=] { TransparentBlt(od->dc, x, y, w, h, os->dc, 0, 0, w, h, kKey); }});

    // pixman keys no colour: the same sprite with the key as alpha 0, drawn OVER.
    std::vector<u32> alpha(pixels);
    for (u32& v : alpha) v = v == kKeyRaw ? 0u : (v | 0xFF000000u);
    auto ps = Keep<PixmanImage>(c, w, h, PIXMAN_a8r8g8b8, alpha);
    auto pd = Keep<PixmanImage>(c, kFrameW, kFrameH, PIXMAN_x8r8g8b8, back);
    c.sides.push_back({"pixman OVER", [=] {
                           pixman_image_composite32(PIXMAN_OP_OVER, ps->image, nullptr, pd->image,
                                                    0, 0, 0, 0, x, y, w, h);
                       }});

    auto ss = Keep<SdlSurface>(c, w, h, pixels), sd = Keep<SdlSurface>(c, kFrameW, kFrameH, back);
    SDL_SetColorKey(ss->surface, SDL_TRUE, kKeyRaw);
    c.sides.push_back({"SDL", [=] {
                           SDL_Rect to{x, y, w, h};
                           SDL_BlitSurface(ss->surface, nullptr, sd->surface, &to);
                       }});
    return c;
}

// The sprite-with-mask sequence: SRCINVERT the colour image, SRCAND the monochrome mask (text
// colour black, background white), SRCINVERT the colour image again. `step` is 1, 2 or 3.
Case MaskCase(int step, int w, int h) {
    static const char* const kNames[] = {"", "mask 1: SRCINVERT colour ",
                                         "mask 2: SRCAND 1-bit mask ", "mask 3: SRCINVERT colour "};
    Case c{kNames[step] + Size(w, h), {}, {}};
    AddAnchor(c, w, h);
    const auto back = Pixels(kFrameW, kFrameH, 9, false);
    const int x = SpotX(w), y = SpotY(h);
    auto od = Keep<OurBitmap>(c, kFrameW, kFrameH, back);
    auto pd = Keep<PixmanImage>(c, kFrameW, kFrameH, PIXMAN_x8r8g8b8, back);
    auto sd = Keep<SdlSurface>(c, kFrameW, kFrameH, back);

    if (step == 2) {
        const int ddbRow = ((w + 7) / 8 + 1) / 2 * 2;
        const auto ddbBits = MonoBits(w, h, 2, 10);
        auto om = Keep<OurBitmap>(c, w, h, ddbBits);
        SetTextColor(od->dc, RGB(0, 0, 0));
        SetBkColor(od->dc, RGB(255, 255, 255));
        c.sides.push_back({"ours", [=] { BitBlt(od->dc, x, y, w, h, om->dc, 0, 0, SRCAND); }});

        // Keep the destination where the mask is 1, black elsewhere.
        const int pixRow = ((w + 7) / 8 + 3) / 4 * 4;
        std::vector<std::uint8_t> pixBits(static_cast<std::size_t>(pixRow) * h);
        for (int y = 0; y < h; ++y)
            std::memcpy(&pixBits[std::size_t(y) * pixRow], &ddbBits[std::size_t(y) * ddbRow],
                        static_cast<std::size_t>((w + 7) / 8));
        auto pm = Keep<PixmanImage>(c, w, h, pixBits);
        c.sides.push_back({"pixman IN_REVERSE a1", [=] {
                               pixman_image_composite32(PIXMAN_OP_IN_REVERSE, pm->image, nullptr,
                                                        pd->image, 0, 0, 0, 0, x, y, w, h);
                           }});

        // The same result: 1 bits keyed out, 0 bits drawn black.
        auto sm = Keep<SdlSurface>(c, w, h, ddbBits, ddbRow);
        SDL_SetColorKey(sm->surface, SDL_TRUE, 1);
        c.sides.push_back({"SDL 1-bit keyed", [=] {
                               SDL_Rect to{x, y, w, h};
                               SDL_BlitSurface(sm->surface, nullptr, sd->surface, &to);
                           }});
        return c;
    }

    const auto sprite = Pixels(w, h, 8, false);
    auto os = Keep<OurBitmap>(c, w, h, sprite);
    c.sides.push_back({"ours", [=] { BitBlt(od->dc, x, y, w, h, os->dc, 0, 0, SRCINVERT); }});
    // Neither library has a bitwise XOR blit; ADD reads and writes the same bytes.
    auto ps = Keep<PixmanImage>(c, w, h, PIXMAN_x8r8g8b8, sprite);
    c.sides.push_back({"pixman ADD", [=] {
                           pixman_image_composite32(PIXMAN_OP_ADD, ps->image, nullptr, pd->image, 0,
                                                    0, 0, 0, x, y, w, h);
                       }});
    auto ss = Keep<SdlSurface>(c, w, h, sprite);
    SDL_SetSurfaceBlendMode(ss->surface, SDL_BLENDMODE_ADD);
    c.sides.push_back({"SDL ADD", [=] {
                           SDL_Rect to{x, y, w, h};
                           SDL_BlitSurface(ss->surface, nullptr, sd->surface, &to);
                       }});
    return c;
}

}  // namespace

std::vector<Case> AllCases() {
    std::vector<Case> cases;
    for (int side : {1024, 256, 64, 1}) {
        cases.push_back(CopyCase(side, side == 1024 ? 768 : side));
    }
    cases.push_back(StretchCase(512, 384, 1024, 768));
    cases.push_back(TransparentCase(1024, 768));
    cases.push_back(TransparentCase(64, 64));
    for (auto [w, h] : {std::pair{1024, 768}, std::pair{64, 64}}) {
        for (int step = 1; step <= 3; ++step) cases.push_back(MaskCase(step, w, h));
    }
    return cases;
}

}  // namespace gdi_bench
