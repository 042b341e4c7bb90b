#pragma once
// GDI's objects and the table that turns handles into them. Internal to GDI (and to the class
// library wrappers, which watch handles being freed).
//
// Handles are (generation << 32) | (slot + 1) << 4 | kind, so a stale or forged handle is
// recognised and a handle's kind is known without a lookup. Every access holds GdiLock().
#include <platform/base/geometry.h>
#include <platform/base/types.h>
#include <platform/gdi/objects/colour.h>
#include <platform/gdi/objects/dib.h>
#include <platform/gdi/objects/internal/surface.h>
#include <platform/gdi/objects/object.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::gdi {

struct GdiObject {
    explicit GdiObject(UINT k) : kind(k) {}
    virtual ~GdiObject() = default;
    // GetObjectW for kinds GDI does not know itself (fonts, pens): 0 unless overridden.
    virtual int Describe(int /*size*/, void* /*buffer*/) const { return 0; }
    UINT kind;           // OBJ_*
    bool stock = false;  // never freed
    int selections = 0;  // contexts holding it selected
};

struct BitmapObject : GdiObject {
    BitmapObject() : GdiObject(OBJ_BITMAP) {}
    Surface surface;
    bool dib = false;
    BITMAPINFOHEADER dibHeader{};  // as created, for DIBSECTION
    DWORD bitfields[3] = {0, 0, 0};
};

struct BrushObject : GdiObject {
    BrushObject() : GdiObject(OBJ_BRUSH) {}
    UINT style = 0;  // BS_SOLID or BS_NULL
    COLORREF colour = 0;
};

struct PaletteObject : GdiObject {
    PaletteObject() : GdiObject(OBJ_PAL) {}
    std::vector<PALETTEENTRY> entries;
};

struct RegionObject : GdiObject {
    RegionObject() : GdiObject(OBJ_REGION) {}
    RECT rect{0, 0, 0, 0};  // ordered; empty when left == right or top == bottom
};

// Objects of other kinds (pens, fonts) that other parts of the platform define; GDI only
// selects them and frees them.
struct ForeignObject : GdiObject {
    using GdiObject::GdiObject;
};

// kWindow: a context of a window, drawing into the window's surface, which any number of the
// window's contexts share (internal/window_surface.h).
enum class DcType { kMemory, kDisplay, kScreen, kWindow };
// Contexts that draw on the screen itself, which cannot be resized under them.
inline bool DrawsOnScreen(DcType type) {
    return type == DcType::kDisplay || type == DcType::kScreen;
}

struct DcObject : GdiObject {
    DcObject() : GdiObject(OBJ_DC) {}
    DcType type = DcType::kMemory;
    HBITMAP bitmap = nullptr;
    HBRUSH brush = nullptr;
    HPALETTE palette = nullptr;
    HGDIOBJ pen = nullptr;
    HGDIOBJ font = nullptr;
    COLORREF bkColour = RGB(255, 255, 255);
    COLORREF textColour = RGB(0, 0, 0);
    int bkMode = 2;        // OPAQUE
    int stretchMode = 1;   // BLACKONWHITE
    POINT origin{0, 0};    // where the context's (0, 0) lies in its bitmap
    bool limited = false;  // drawing limited to `limit` (window contexts), bitmap coordinates
    RECT limit{0, 0, 0, 0};
    bool clipped = false;  // the selected clip, bitmap coordinates
    RECT clip{0, 0, 0, 0};
};

// Every access to GDI's objects holds this lock. It is never destroyed (its destructor is
// trivial), so static objects may still free handles while the process exits.
extern std::mutex g_gdiLock;
inline std::mutex& GdiLock() {
    return g_gdiLock;
}

// Takes ownership; answers the new handle (null when the table is full).
HGDIOBJ AddObject(std::unique_ptr<GdiObject> object);

// The table's slots, where the lookups below find them; slot i holds handles with the bits
// (i + 1) << 4. The lookups are inline because every drawing call makes a few of them.
struct HandleSlot {
    std::uintptr_t handle = 0;  // the live handle of the slot; 0 while it is free
    UINT kind = 0;              // its object's kind
    std::uint32_t generation = 1;
    std::unique_ptr<GdiObject> object;
};
struct HandleSlots {
    HandleSlot* data = nullptr;
    std::size_t count = 0;
};
extern HandleSlots g_handleSlots;
inline constexpr std::uintptr_t kMaxHandleSlots = (std::uintptr_t{1} << 28) - 1;

// The slot of a live handle, or null for a stale or forged one.
inline HandleSlot* SlotOf(HGDIOBJ handle) {
    const auto v = reinterpret_cast<std::uintptr_t>(handle);
    const std::uintptr_t index = ((v >> 4) & kMaxHandleSlots) - 1;  // wraps for slot bits 0
    if (index >= g_handleSlots.count) return nullptr;
    HandleSlot& s = g_handleSlots.data[index];
    return s.handle == v ? &s : nullptr;
}
// The object, or null when the handle is stale or not of that kind (0: any kind).
inline GdiObject* FindObject(HGDIOBJ handle, UINT kind = 0) {
    HandleSlot* s = SlotOf(handle);
    if (!s || (kind != 0 && s->kind != kind)) return nullptr;
    return s->object.get();
}
template <class T>
T* Find(HGDIOBJ handle, UINT kind) {
    return static_cast<T*>(FindObject(handle, kind));
}
inline DcObject* FindDc(HDC dc) {
    return Find<DcObject>(dc, OBJ_DC);
}
// Removes and returns the object; the caller frees it after dropping the lock.
std::unique_ptr<GdiObject> TakeObject(HGDIOBJ handle);

// Called (outside the lock) after a handle has been freed, so that wrappers can drop their
// temporary objects. One watcher; the class library sets it.
using HandleFreedHook = void (*)(void* handle);
void SetHandleFreedHook(HandleFreedHook hook);
void NotifyHandleFreed(void* handle);

// Process-wide state, under GdiLock().
struct GdiState {
    int displayBpp = 32;       // from CORVANE_DISPLAY_DEPTH at start (platform/gdi/testing.h)
    HBITMAP screen = nullptr;  // the screen surface, a stock bitmap
    HBITMAP defaultBitmap = nullptr;  // stock 1x1 monochrome bitmap of fresh memory contexts
    int openDisplayDcs = 0;
    unsigned screenGeneration = 0;  // counts the screen's remakes
};
GdiState& State();  // lazily creates the stock objects and the screen
HGDIOBJ StockObjectLocked(int index);

// A new context of that type drawing into `target`; null: a memory context's default bitmap, or
// the screen. GdiLock() held.
HDC NewDcLocked(DcType type, HBITMAP target = nullptr);

inline BitmapObject* DcBitmap(const DcObject& dc) {
    return Find<BitmapObject>(dc.bitmap, OBJ_BITMAP);
}
// A COLORREF as the context reads it: PALETTEINDEX through its palette, flags stripped; a
// DIBINDEX is kept for EncodeColour (surface.h) to take as a pixel value.
COLORREF ResolveColour(const DcObject& dc, COLORREF colour);
// The plain colour (0x00BBGGRR), a DIBINDEX being the colour of that pixel value of the
// context's bitmap.
COLORREF PlainColour(const DcObject& dc, COLORREF colour);
// What the context may draw into, in bitmap coordinates: the bitmap, its limit, its clip.
inline RECT DrawableRect(const DcObject& dc, const Surface& s) {
    RECT r{0, 0, s.width, s.height};
    auto narrow = [&r](const RECT& o) {
        r.left = r.left > o.left ? r.left : o.left;
        r.top = r.top > o.top ? r.top : o.top;
        r.right = r.right < o.right ? r.right : o.right;
        r.bottom = r.bottom < o.bottom ? r.bottom : o.bottom;
    };
    if (dc.limited) narrow(dc.limit);
    if (dc.clipped) narrow(dc.clip);
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

}  // namespace platform::gdi
