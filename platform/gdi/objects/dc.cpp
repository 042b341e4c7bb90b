#include <platform/gdi/objects/dc.h>
#include <platform/gdi/objects/internal/handle_table.h>
#include <platform/gdi/objects/object.h>
#include <platform/gdi/objects/screen.h>
#include <platform/gdi/raster/blit.h>
#include <platform/gdi/raster/stretch.h>
#include <platform/gdi/text/font.h>

#include <atomic>
#include <cwchar>

using namespace platform::gdi;

namespace platform::gdi {

std::atomic<platform::WindowDCProvider> g_windowDcProvider{nullptr};
std::atomic<platform::WindowDCReleaser> g_windowDcReleaser{nullptr};

namespace {
void Select(HGDIOBJ& slot, HGDIOBJ object) {
    slot = object;
    if (GdiObject* o = FindObject(object)) ++o->selections;
}
}  // namespace

HDC NewDcLocked(DcType type, HBITMAP target) {
    GdiState& st = State();
    auto dc = std::make_unique<DcObject>();
    dc->type = type;
    if (!target) target = type == DcType::kMemory ? st.defaultBitmap : st.screen;
    Select(reinterpret_cast<HGDIOBJ&>(dc->bitmap), target);
    Select(reinterpret_cast<HGDIOBJ&>(dc->brush), StockObjectLocked(WHITE_BRUSH));
    Select(reinterpret_cast<HGDIOBJ&>(dc->palette), StockObjectLocked(DEFAULT_PALETTE));
    Select(dc->pen, StockObjectLocked(BLACK_PEN));
    Select(dc->font, StockObjectLocked(DEFAULT_GUI_FONT));
    HDC h = static_cast<HDC>(AddObject(std::move(dc)));
    if (h && DrawsOnScreen(type)) ++st.openDisplayDcs;
    return h;
}

}  // namespace platform::gdi

namespace {

const HWND kDesktopWindow = reinterpret_cast<HWND>(std::uintptr_t{0xDE5C0});

BOOL DeleteDcHandle(HDC hdc) {
    std::unique_ptr<GdiObject> taken;
    {
        std::lock_guard lock(GdiLock());
        DcObject* dc = FindDc(hdc);
        if (!dc) return FALSE;
        for (HGDIOBJ h : {static_cast<HGDIOBJ>(dc->bitmap), static_cast<HGDIOBJ>(dc->brush),
                          static_cast<HGDIOBJ>(dc->palette), dc->pen, dc->font}) {
            if (GdiObject* o = FindObject(h)) --o->selections;
        }
        if (DrawsOnScreen(dc->type)) --State().openDisplayDcs;
        taken = TakeObject(hdc);
    }
    taken.reset();
    NotifyHandleFreed(hdc);
    return TRUE;
}

template <class T, class F>
T WithDc(HDC hdc, T failure, F f) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = FindDc(hdc);
    return dc ? f(*dc) : failure;
}

}  // namespace

HDC CreateCompatibleDC(HDC hdc) {
    std::lock_guard lock(GdiLock());
    if (hdc && !FindDc(hdc)) return nullptr;
    return NewDcLocked(DcType::kMemory);
}

HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR, const void*) {
    const bool display = (driver && std::wcscmp(driver, L"DISPLAY") == 0) ||
                         (!driver && device && std::wcscmp(device, L"DISPLAY") == 0);
    if (!display) return nullptr;
    std::lock_guard lock(GdiLock());
    return NewDcLocked(DcType::kDisplay);
}

BOOL DeleteDC(HDC hdc) {
    return DeleteDcHandle(hdc);
}

HWND GetDesktopWindow() {
    return kDesktopWindow;
}

HDC GetDC(HWND window) {
    if (window && window != kDesktopWindow) {
        auto provider = g_windowDcProvider.load();
        return provider ? provider(window, false) : nullptr;
    }
    std::lock_guard lock(GdiLock());
    return NewDcLocked(DcType::kScreen);
}

HDC GetWindowDC(HWND window) {
    if (window && window != kDesktopWindow) {
        auto provider = g_windowDcProvider.load();
        return provider ? provider(window, true) : nullptr;
    }
    return GetDC(nullptr);
}

int ReleaseDC(HWND window, HDC hdc) {
    bool screen = false;
    {
        std::lock_guard lock(GdiLock());
        DcObject* dc = FindDc(hdc);
        if (!dc) return 0;
        screen = dc->type == DcType::kScreen;
    }
    if (screen) return DeleteDcHandle(hdc);
    auto releaser = g_windowDcReleaser.load();
    return releaser && releaser(window, hdc) ? 1 : 0;
}

int GetDeviceCaps(HDC hdc, int index) {
    return WithDc(hdc, 0, [index](DcObject&) {
        GdiState& st = State();
        const Surface& screen = Find<BitmapObject>(st.screen, OBJ_BITMAP)->surface;
        switch (index) {
            case DRIVERVERSION:
                return 0x4000;
            case TECHNOLOGY:
                return DT_RASDISPLAY;
            case HORZSIZE:
                return screen.width * 254 / 960;  // millimetres at 96 dpi
            case VERTSIZE:
                return screen.height * 254 / 960;
            case HORZRES:
                return screen.width;
            case VERTRES:
                return screen.height;
            case BITSPIXEL:
                return st.displayBpp;
            case PLANES:
                return 1;
            case NUMCOLORS:
                return st.displayBpp <= 8 ? (1 << st.displayBpp) : -1;
            case RASTERCAPS: {
                int caps = RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT |
                           RC_STRETCHDIB;
                if (st.displayBpp <= 8) caps |= RC_PALETTE;
                return caps;
            }
            case LOGPIXELSX:
            case LOGPIXELSY:
                return 96;
            case SIZEPALETTE:
                return st.displayBpp <= 8 ? (1 << st.displayBpp) : 0;
            case NUMRESERVED:
                return st.displayBpp == 8 ? 20 : 0;
            case COLORRES:
                return st.displayBpp <= 8 ? 18 : 24;
            default:
                return 0;
        }
    });
}

COLORREF SetBkColor(HDC hdc, COLORREF colour) {
    return WithDc(hdc, CLR_INVALID, [colour](DcObject& dc) {
        const COLORREF previous = dc.bkColour;
        dc.bkColour = colour;
        return previous;
    });
}
COLORREF GetBkColor(HDC hdc) {
    return WithDc(hdc, CLR_INVALID, [](DcObject& dc) { return dc.bkColour; });
}
COLORREF SetTextColor(HDC hdc, COLORREF colour) {
    return WithDc(hdc, CLR_INVALID, [colour](DcObject& dc) {
        const COLORREF previous = dc.textColour;
        dc.textColour = colour;
        return previous;
    });
}
COLORREF GetTextColor(HDC hdc) {
    return WithDc(hdc, CLR_INVALID, [](DcObject& dc) { return dc.textColour; });
}
int SetBkMode(HDC hdc, int mode) {
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    return WithDc(hdc, 0, [mode](DcObject& dc) {
        const int previous = dc.bkMode;
        dc.bkMode = mode;
        return previous;
    });
}
int GetBkMode(HDC hdc) {
    return WithDc(hdc, 0, [](DcObject& dc) { return dc.bkMode; });
}
int SetStretchBltMode(HDC hdc, int mode) {
    if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
    return WithDc(hdc, 0, [mode](DcObject& dc) {
        const int previous = dc.stretchMode;
        dc.stretchMode = mode;
        return previous;
    });
}
int GetStretchBltMode(HDC hdc) {
    return WithDc(hdc, 0, [](DcObject& dc) { return dc.stretchMode; });
}

namespace {
// The pixel of the context at logical (x, y), if it may be touched.
bool LocatePixel(const DcObject& dc, int x, int y, BitmapObject*& bitmap, int& bx, int& by) {
    bitmap = DcBitmap(dc);
    if (!bitmap) return false;
    const long long px = static_cast<long long>(x) + dc.origin.x;
    const long long py = static_cast<long long>(y) + dc.origin.y;
    const RECT r = DrawableRect(dc, bitmap->surface);
    if (px < r.left || px >= r.right || py < r.top || py >= r.bottom) return false;
    bx = static_cast<int>(px);
    by = static_cast<int>(py);
    return true;
}
}  // namespace

COLORREF GetPixel(HDC hdc, int x, int y) {
    return WithDc(hdc, CLR_INVALID, [x, y](DcObject& dc) {
        BitmapObject* b;
        int bx, by;
        if (!LocatePixel(dc, x, y, b, bx, by)) return CLR_INVALID;
        return Decode(b->surface.format, GetRaw(b->surface, bx, by));
    });
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF colour) {
    return WithDc(hdc, CLR_INVALID, [x, y, colour](DcObject& dc) {
        BitmapObject* b;
        int bx, by;
        if (!LocatePixel(dc, x, y, b, bx, by)) return CLR_INVALID;
        const std::uint32_t raw = EncodeColour(b->surface.format, ResolveColour(dc, colour));
        PutRaw(b->surface, bx, by, raw);
        b->surface.drawn.Add(bx, by, bx + 1, by + 1);
        return Decode(b->surface.format, raw);
    });
}

BOOL GetDCOrgEx(HDC hdc, LPPOINT origin) {
    if (!origin) return FALSE;
    return WithDc(hdc, FALSE, [origin](DcObject& dc) {
        *origin = dc.origin;
        return TRUE;
    });
}
