#include <platform/gdi/objects/brush.h>
#include <platform/gdi/objects/internal/handle_table.h>
#include <platform/gdi/objects/palette.h>
#include <platform/gdi/text/internal/font_object.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform::gdi {
namespace {

struct Table {
    std::vector<HandleSlot> slots;
    std::vector<std::uint32_t> freeSlots;
};

Table& Handles() {
    static Table* table = new Table;  // outlives every static wrapper's destructor
    return *table;
}

std::atomic<HandleFreedHook> g_freedHook{nullptr};

std::unique_ptr<GdiObject> MakeStockBrush(UINT style, COLORREF colour) {
    auto b = std::make_unique<BrushObject>();
    b->style = style;
    b->colour = colour;
    b->stock = true;
    return b;
}

HGDIOBJ g_stock[DC_BRUSH + 1] = {};

void CreateStockObjects(GdiState& st) {
    g_stock[WHITE_BRUSH] = AddObject(MakeStockBrush(BS_SOLID, RGB(255, 255, 255)));
    g_stock[LTGRAY_BRUSH] = AddObject(MakeStockBrush(BS_SOLID, RGB(192, 192, 192)));
    g_stock[GRAY_BRUSH] = AddObject(MakeStockBrush(BS_SOLID, RGB(128, 128, 128)));
    g_stock[DKGRAY_BRUSH] = AddObject(MakeStockBrush(BS_SOLID, RGB(64, 64, 64)));
    g_stock[BLACK_BRUSH] = AddObject(MakeStockBrush(BS_SOLID, RGB(0, 0, 0)));
    g_stock[NULL_BRUSH] = AddObject(MakeStockBrush(BS_NULL, 0));
    g_stock[DC_BRUSH] = AddObject(MakeStockBrush(BS_SOLID, RGB(255, 255, 255)));
    for (int pen : {WHITE_PEN, BLACK_PEN, NULL_PEN}) {
        auto p = std::make_unique<ForeignObject>(OBJ_PEN);
        p->stock = true;
        g_stock[pen] = AddObject(std::move(p));
    }
    for (int font : {OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT, SYSTEM_FONT,
                     DEVICE_DEFAULT_FONT, SYSTEM_FIXED_FONT, DEFAULT_GUI_FONT}) {
        g_stock[font] = AddObject(MakeStockFont(font));
    }
    auto pal = std::make_unique<PaletteObject>();
    pal->stock = true;
    // The default palette holds the 20 static colours.
    const auto& sys = SystemTable(8);
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 246, 247, 248, 249, 250, 251, 252, 253, 254, 255}) {
        pal->entries.push_back(PALETTEENTRY{sys[i].rgbRed, sys[i].rgbGreen, sys[i].rgbBlue, 0});
    }
    g_stock[DEFAULT_PALETTE] = AddObject(std::move(pal));

    auto def = std::make_unique<BitmapObject>();
    AllocateSurface(def->surface, 1, 1, DisplayFormat(1), 2, true);
    def->stock = true;
    st.defaultBitmap = static_cast<HBITMAP>(AddObject(std::move(def)));
}

// The depth the display starts at: CORVANE_DISPLAY_DEPTH where it names one, else 32 bits.
int StartingDisplayDepth() {
    const char* wanted = std::getenv("CORVANE_DISPLAY_DEPTH");
    if (!wanted || !*wanted) return 32;
    for (int depth : {1, 4, 8, 16, 24, 32}) {
        if (std::strcmp(wanted, std::to_string(depth).c_str()) == 0) return depth;
    }
    std::fprintf(stderr,
                 "CORVANE_DISPLAY_DEPTH=%s is not a display depth (1, 4, 8, 16, 24 or 32); the "
                 "display stays at 32 bits\n",
                 wanted);
    return 32;
}

}  // namespace

constinit std::mutex g_gdiLock;
constinit HandleSlots g_handleSlots;

HGDIOBJ AddObject(std::unique_ptr<GdiObject> object) {
    Table& t = Handles();
    std::uint32_t slot;
    if (!t.freeSlots.empty()) {
        slot = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        if (t.slots.size() >= kMaxHandleSlots) return nullptr;
        slot = static_cast<std::uint32_t>(t.slots.size());
        t.slots.emplace_back();
        g_handleSlots = {t.slots.data(), t.slots.size()};
    }
    HandleSlot& s = t.slots[slot];
    s.kind = object->kind;
    s.object = std::move(object);
    s.handle =
        (std::uintptr_t{s.generation} << 32) | ((std::uintptr_t{slot} + 1) << 4) | (s.kind & 0xF);
    return reinterpret_cast<HGDIOBJ>(s.handle);
}

std::unique_ptr<GdiObject> TakeObject(HGDIOBJ handle) {
    HandleSlot* s = SlotOf(handle);
    if (!s) return nullptr;
    auto object = std::move(s->object);
    s->handle = 0;
    // Generations wrap within 32 bits; a slot's old handle stays invalid for 2^32 reuses.
    s->generation = s->generation == 0xFFFFFFFFu ? 1 : s->generation + 1;
    Table& t = Handles();
    t.freeSlots.push_back(static_cast<std::uint32_t>(s - t.slots.data()));
    return object;
}

void SetHandleFreedHook(HandleFreedHook hook) {
    g_freedHook.store(hook);
}
void NotifyHandleFreed(void* handle) {
    if (HandleFreedHook hook = g_freedHook.load()) hook(handle);
}

GdiState& State() {
    static GdiState* st = nullptr;
    if (!st) {
        st = new GdiState;
        st->displayBpp = StartingDisplayDepth();
        CreateStockObjects(*st);
        auto screen = std::make_unique<BitmapObject>();
        AllocateSurface(screen->surface, 1024, 768, DisplayFormat(st->displayBpp), 4, true);
        // What is drawn on the screen itself is presented too (platform/user/display).
        screen->surface.drawn.watched = true;
        screen->stock = true;
        st->screen = static_cast<HBITMAP>(AddObject(std::move(screen)));
    }
    return *st;
}

HGDIOBJ StockObjectLocked(int index) {
    State();
    if (index < 0 || index > DC_BRUSH) return nullptr;
    return g_stock[index];
}

COLORREF ResolveColour(const DcObject& dc, COLORREF colour) {
    if ((colour >> 24) == 0x01) {
        const auto* pal = Find<PaletteObject>(dc.palette, OBJ_PAL);
        const std::size_t i = colour & 0xFFFF;
        if (!pal || pal->entries.empty()) return 0;
        const PALETTEENTRY& e = pal->entries[i < pal->entries.size() ? i : 0];
        return RGB(e.peRed, e.peGreen, e.peBlue);
    }
    if (IsDibIndex(colour)) return colour;
    return colour & 0x00FFFFFF;
}

COLORREF PlainColour(const DcObject& dc, COLORREF colour) {
    const COLORREF resolved = ResolveColour(dc, colour);
    if (!IsDibIndex(resolved)) return resolved;
    const BitmapObject* b = DcBitmap(dc);
    return b ? Decode(b->surface.format, EncodeColour(b->surface.format, resolved)) : 0;
}

}  // namespace platform::gdi
