#include <platform/afx/afx_gdi.h>
#include <platform/gdi/objects/internal/handle_table.h>

#include <mutex>
#include <unordered_map>

namespace {

// Wrappers by handle: the permanent ones that own their handle (Attach), and temporaries made
// by FromHandle, which live until GDI frees the handle.
struct WrapperMaps {
    std::mutex lock;
    std::unordered_map<void*, CObject*> permanent;
    std::unordered_map<void*, CObject*> temporary;
};

WrapperMaps& Maps() {
    static WrapperMaps* maps = new WrapperMaps;  // outlives static wrappers
    return *maps;
}

void OnHandleFreed(void* handle) {
    CObject* doomed = nullptr;
    {
        WrapperMaps& m = Maps();
        std::lock_guard lock(m.lock);
        auto it = m.temporary.find(handle);
        if (it == m.temporary.end()) return;
        doomed = it->second;
        m.temporary.erase(it);
    }
    // A temporary only borrows its handle: clear it so the destructor frees nothing.
    if (auto* dc = dynamic_cast<CDC*>(doomed)) {
        dc->m_hDC = dc->m_hAttribDC = nullptr;
    } else if (auto* gdi = dynamic_cast<CGdiObject*>(doomed)) {
        gdi->m_hObject = nullptr;
    }
    delete doomed;
}

void InstallHook() {
    static std::once_flag once;
    std::call_once(once, [] { platform::gdi::SetHandleFreedHook(&OnHandleFreed); });
}

void AddPermanent(void* handle, CObject* wrapper) {
    InstallHook();
    WrapperMaps& m = Maps();
    std::lock_guard lock(m.lock);
    m.permanent[handle] = wrapper;
}

void RemovePermanent(void* handle) {
    WrapperMaps& m = Maps();
    std::lock_guard lock(m.lock);
    m.permanent.erase(handle);
}

template <class Make>
CObject* Lookup(void* handle, Make make) {
    if (!handle) return nullptr;
    InstallHook();
    WrapperMaps& m = Maps();
    std::lock_guard lock(m.lock);
    if (auto it = m.permanent.find(handle); it != m.permanent.end()) return it->second;
    if (auto it = m.temporary.find(handle); it != m.temporary.end()) return it->second;
    CObject* made = make();
    m.temporary.emplace(handle, made);
    return made;
}

CGdiObject* MakeGdiWrapper(HGDIOBJ handle) {
    CGdiObject* w;
    switch (::GetObjectType(handle)) {
        case OBJ_BITMAP:
            w = new CBitmap;
            break;
        case OBJ_PAL:
            w = new CPalette;
            break;
        case OBJ_BRUSH:
            w = new CBrush;
            break;
        case OBJ_REGION:
            w = new CRgn;
            break;
        case OBJ_FONT:
            w = new CFont;
            break;
        default:
            w = new CGdiObject;
            break;
    }
    w->m_hObject = handle;
    return w;
}

}  // namespace

// ---- CGdiObject ----

CGdiObject::~CGdiObject() {
    DeleteObject();
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ object) {
    if (!object || ::GetObjectType(object) == 0) return nullptr;
    return static_cast<CGdiObject*>(Lookup(object, [object] { return MakeGdiWrapper(object); }));
}

BOOL CGdiObject::Attach(HGDIOBJ object) {
    if (!object || m_hObject) return FALSE;
    m_hObject = object;
    AddPermanent(object, this);
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ h = m_hObject;
    if (h) RemovePermanent(h);
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject() {
    if (!m_hObject) return FALSE;
    HGDIOBJ h = m_hObject;
    if (!::DeleteObject(h)) return FALSE;
    RemovePermanent(h);
    m_hObject = nullptr;
    return TRUE;
}

int CGdiObject::GetObject(int count, LPVOID buffer) const {
    return ::GetObjectW(m_hObject, count, buffer);
}
UINT CGdiObject::GetObjectType() const {
    return ::GetObjectType(m_hObject);
}
BOOL CGdiObject::CreateStockObject(int index) {
    return Attach(::GetStockObject(index));
}

// ---- kinds ----

CBitmap* CBitmap::FromHandle(HBITMAP bitmap) {
    return dynamic_cast<CBitmap*>(CGdiObject::FromHandle(bitmap));
}
BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel,
                           const void* bits) {
    return Attach(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
}
BOOL CBitmap::CreateBitmapIndirect(BITMAP* bitmap) {
    return Attach(::CreateBitmapIndirect(bitmap));
}
BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
    return Attach(::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, width, height));
}
int CBitmap::GetBitmap(BITMAP* bitmap) {
    return ::GetObjectW(m_hObject, sizeof(BITMAP), bitmap);
}
DWORD CBitmap::GetBitmapBits(DWORD count, LPVOID bits) const {
    return static_cast<DWORD>(
        ::GetBitmapBits(static_cast<HBITMAP>(m_hObject), static_cast<LONG>(count), bits));
}
DWORD CBitmap::SetBitmapBits(DWORD count, const void* bits) {
    return static_cast<DWORD>(::SetBitmapBits(static_cast<HBITMAP>(m_hObject), count, bits));
}

CPalette* CPalette::FromHandle(HPALETTE palette) {
    return dynamic_cast<CPalette*>(CGdiObject::FromHandle(palette));
}
BOOL CPalette::CreatePalette(LOGPALETTE* palette) {
    return Attach(::CreatePalette(palette));
}
int CPalette::GetEntryCount() {
    WORD n = 0;
    return ::GetObjectW(m_hObject, sizeof n, &n) ? n : 0;
}
UINT CPalette::GetPaletteEntries(UINT start, UINT count, LPPALETTEENTRY entries) const {
    return ::GetPaletteEntries(static_cast<HPALETTE>(m_hObject), start, count, entries);
}
UINT CPalette::SetPaletteEntries(UINT start, UINT count, LPPALETTEENTRY entries) {
    return ::SetPaletteEntries(static_cast<HPALETTE>(m_hObject), start, count, entries);
}
UINT CPalette::GetNearestPaletteIndex(COLORREF colour) const {
    return ::GetNearestPaletteIndex(static_cast<HPALETTE>(m_hObject), colour);
}

CBrush::CBrush(COLORREF colour) {
    CreateSolidBrush(colour);
}
CBrush* CBrush::FromHandle(HBRUSH brush) {
    return dynamic_cast<CBrush*>(CGdiObject::FromHandle(brush));
}
BOOL CBrush::CreateSolidBrush(COLORREF colour) {
    return Attach(::CreateSolidBrush(colour));
}

CRgn* CRgn::FromHandle(HRGN region) {
    return dynamic_cast<CRgn*>(CGdiObject::FromHandle(region));
}
BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom) {
    return Attach(::CreateRectRgn(left, top, right, bottom));
}
BOOL CRgn::CreateRectRgnIndirect(LPCRECT rect) {
    return Attach(::CreateRectRgnIndirect(rect));
}
int CRgn::GetRgnBox(LPRECT rect) const {
    return ::GetRgnBox(static_cast<HRGN>(m_hObject), rect);
}

// ---- CDC ----

CDC::~CDC() {
    DeleteDC();
}

CDC* CDC::FromHandle(HDC dc) {
    if (!dc || ::GetObjectType(dc) == 0) return nullptr;
    return static_cast<CDC*>(Lookup(dc, [dc] {
        auto* w = new CDC;
        w->m_hDC = w->m_hAttribDC = dc;
        return w;
    }));
}

BOOL CDC::Attach(HDC dc) {
    if (!dc || m_hDC) return FALSE;
    m_hDC = m_hAttribDC = dc;
    AddPermanent(dc, this);
    return TRUE;
}

HDC CDC::Detach() {
    HDC h = m_hDC;
    if (h) RemovePermanent(h);
    m_hDC = m_hAttribDC = nullptr;
    return h;
}

BOOL CDC::CreateCompatibleDC(CDC* dc) {
    return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr));
}
BOOL CDC::CreateDC(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const void* initData) {
    return Attach(::CreateDCW(driver, device, output, initData));
}
BOOL CDC::DeleteDC() {
    if (!m_hDC) return FALSE;
    HDC h = Detach();
    return ::DeleteDC(h);
}

CGdiObject* CDC::SelectGdiObject(HDC dc, HGDIOBJ object) {
    return CGdiObject::FromHandle(::SelectObject(dc, object));
}
CGdiObject* CDC::SelectObject(CGdiObject* object) {
    return object ? SelectGdiObject(m_hDC, object->m_hObject) : nullptr;
}
CBitmap* CDC::SelectObject(CBitmap* bitmap) {
    return bitmap ? dynamic_cast<CBitmap*>(SelectGdiObject(m_hDC, bitmap->m_hObject)) : nullptr;
}
CBrush* CDC::SelectObject(CBrush* brush) {
    return brush ? dynamic_cast<CBrush*>(SelectGdiObject(m_hDC, brush->m_hObject)) : nullptr;
}
int CDC::SelectObject(CRgn* region) {
    return ::SelectClipRgn(m_hDC, region ? static_cast<HRGN>(region->m_hObject) : nullptr);
}
CGdiObject* CDC::SelectStockObject(int index) {
    return SelectGdiObject(m_hDC, ::GetStockObject(index));
}
CPalette* CDC::SelectPalette(CPalette* palette, BOOL forceBackground) {
    if (!palette) return nullptr;
    return CPalette::FromHandle(
        ::SelectPalette(m_hDC, static_cast<HPALETTE>(palette->m_hObject), forceBackground));
}
UINT CDC::RealizePalette() {
    return ::RealizePalette(m_hDC);
}
CBitmap* CDC::GetCurrentBitmap() const {
    return CBitmap::FromHandle(static_cast<HBITMAP>(::GetCurrentObject(m_hDC, OBJ_BITMAP)));
}
CPalette* CDC::GetCurrentPalette() const {
    return CPalette::FromHandle(static_cast<HPALETTE>(::GetCurrentObject(m_hDC, OBJ_PAL)));
}
CBrush* CDC::GetCurrentBrush() const {
    return CBrush::FromHandle(static_cast<HBRUSH>(::GetCurrentObject(m_hDC, OBJ_BRUSH)));
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, DWORD rop) {
    return ::BitBlt(m_hDC, x, y, width, height, src ? src->m_hDC : nullptr, srcX, srcY, rop);
}
BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY,
                     int srcWidth, int srcHeight, DWORD rop) {
    return ::StretchBlt(m_hDC, x, y, width, height, src ? src->m_hDC : nullptr, srcX, srcY,
                        srcWidth, srcHeight, rop);
}
BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop) {
    return ::PatBlt(m_hDC, x, y, width, height, rop);
}
BOOL CDC::TransparentBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY,
                         int srcWidth, int srcHeight, UINT transparent) {
    return ::TransparentBlt(m_hDC, x, y, width, height, src ? src->m_hDC : nullptr, srcX, srcY,
                            srcWidth, srcHeight, transparent);
}
int CDC::SetStretchBltMode(int mode) {
    return ::SetStretchBltMode(m_hDC, mode);
}
int CDC::GetStretchBltMode() const {
    return ::GetStretchBltMode(m_hDC);
}

COLORREF CDC::SetBkColor(COLORREF colour) {
    return ::SetBkColor(m_hDC, colour);
}
COLORREF CDC::GetBkColor() const {
    return ::GetBkColor(m_hDC);
}
COLORREF CDC::SetTextColor(COLORREF colour) {
    return ::SetTextColor(m_hDC, colour);
}
COLORREF CDC::GetTextColor() const {
    return ::GetTextColor(m_hDC);
}
int CDC::SetBkMode(int mode) {
    return ::SetBkMode(m_hDC, mode);
}
int CDC::GetBkMode() const {
    return ::GetBkMode(m_hDC);
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF colour) {
    if (!rect) return;
    ::SetBkColor(m_hDC, colour);
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(m_hDC, rect, brush);
    ::DeleteObject(brush);
}
void CDC::FillSolidRect(int x, int y, int width, int height, COLORREF colour) {
    const RECT r{x, y, static_cast<LONG>(static_cast<unsigned>(x) + static_cast<unsigned>(width)),
                 static_cast<LONG>(static_cast<unsigned>(y) + static_cast<unsigned>(height))};
    FillSolidRect(&r, colour);
}
void CDC::FillRect(LPCRECT rect, CBrush* brush) {
    if (brush) ::FillRect(m_hDC, rect, static_cast<HBRUSH>(brush->m_hObject));
}

COLORREF CDC::GetPixel(int x, int y) const {
    return ::GetPixel(m_hDC, x, y);
}
COLORREF CDC::SetPixel(int x, int y, COLORREF colour) {
    return ::SetPixel(m_hDC, x, y, colour);
}

BOOL CDC::RectVisible(LPCRECT rect) const {
    return ::RectVisible(m_hDC, rect);
}
BOOL CDC::PtVisible(int x, int y) const {
    return ::PtVisible(m_hDC, x, y);
}
int CDC::IntersectClipRect(int left, int top, int right, int bottom) {
    return ::IntersectClipRect(m_hDC, left, top, right, bottom);
}
int CDC::IntersectClipRect(LPCRECT rect) {
    return rect ? IntersectClipRect(rect->left, rect->top, rect->right, rect->bottom) : ERROR;
}
int CDC::SelectClipRgn(CRgn* region) {
    return SelectObject(region);
}
int CDC::GetClipBox(LPRECT rect) const {
    return ::GetClipBox(m_hDC, rect);
}
int CDC::GetDeviceCaps(int index) const {
    return ::GetDeviceCaps(m_hDC, index);
}
