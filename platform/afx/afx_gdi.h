#pragma once
// The class library's thin wrappers over GDI handles: CGdiObject and its kinds (CBitmap,
// CPalette, CBrush, CRgn, CFont) over m_hObject, and CDC over m_hDC.
//
// Ownership: a wrapper owns the handle it created or was given by Attach, and frees it in its
// destructor (DeleteObject / DeleteDC); Detach hands the handle back without freeing it.
// FromHandle gives the wrapper attached to a handle, or else a temporary wrapper that the library
// keeps for that handle and deletes when the handle itself is freed (a temporary never frees its
// handle); callers never delete what FromHandle answers. A null handle gives null.
// Results are the original's: BOOL / 0 / null on failure, no exceptions.
#include <platform/afx/afx_geometry.h>
#include <platform/afx/afx_object.h>
#include <platform/afx/afx_string.h>
#include <platform/base/export.h>
#include <platform/base/geometry.h>
#include <platform/base/types.h>
#include <platform/gdi/gdi.h>

class PLATFORM_API CGdiObject : public CObject {
public:
    CGdiObject() = default;
    ~CGdiObject() override;

    HGDIOBJ m_hObject = nullptr;

    operator HGDIOBJ() const { return m_hObject; }
    // Unlike the original this cannot be called through a null pointer: test the pointer first.
    HGDIOBJ GetSafeHandle() const { return m_hObject; }

    static CGdiObject* FromHandle(HGDIOBJ object);

    // Takes ownership of object; FALSE when it is null or this wrapper already holds one.
    BOOL Attach(HGDIOBJ object);
    HGDIOBJ Detach();
    // Frees the handle (FALSE when there is none or GDI refuses, e.g. while it is selected).
    BOOL DeleteObject();

    int GetObject(int count, LPVOID buffer) const;
    UINT GetObjectType() const;
    BOOL CreateStockObject(int index);
};

class PLATFORM_API CBitmap : public CGdiObject {
public:
    static CBitmap* FromHandle(HBITMAP bitmap);
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }

    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
    BOOL CreateBitmapIndirect(BITMAP* bitmap);
    BOOL CreateCompatibleBitmap(class CDC* dc, int width, int height);
    int GetBitmap(BITMAP* bitmap);
    DWORD GetBitmapBits(DWORD count, LPVOID bits) const;
    DWORD SetBitmapBits(DWORD count, const void* bits);
};

class PLATFORM_API CPalette : public CGdiObject {
public:
    static CPalette* FromHandle(HPALETTE palette);
    operator HPALETTE() const { return static_cast<HPALETTE>(m_hObject); }

    BOOL CreatePalette(LOGPALETTE* palette);
    int GetEntryCount();
    UINT GetPaletteEntries(UINT start, UINT count, LPPALETTEENTRY entries) const;
    UINT SetPaletteEntries(UINT start, UINT count, LPPALETTEENTRY entries);
    UINT GetNearestPaletteIndex(COLORREF colour) const;
};

class PLATFORM_API CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF colour);
    static CBrush* FromHandle(HBRUSH brush);
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }

    BOOL CreateSolidBrush(COLORREF colour);
};

class PLATFORM_API CRgn : public CGdiObject {
public:
    static CRgn* FromHandle(HRGN region);
    operator HRGN() const { return static_cast<HRGN>(m_hObject); }

    BOOL CreateRectRgn(int left, int top, int right, int bottom);
    BOOL CreateRectRgnIndirect(LPCRECT rect);
    int GetRgnBox(LPRECT rect) const;
};

class PLATFORM_API CFont : public CGdiObject {
public:
    static CFont* FromHandle(HFONT font) {
        return dynamic_cast<CFont*>(CGdiObject::FromHandle(font));
    }
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }

    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                    BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                    BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, LPCWSTR faceName) {
        return Attach(::CreateFontW(height, width, escapement, orientation, weight, italic,
                                    underline, strikeOut, charSet, outPrecision, clipPrecision,
                                    quality, pitchAndFamily, faceName));
    }
    BOOL CreateFontIndirect(const LOGFONTW* font) { return Attach(::CreateFontIndirectW(font)); }
    // pointSize in tenths of a point, converted at dc's vertical resolution (null: the
    // screen's); the font gets the matching character height.
    inline BOOL CreatePointFont(int pointSize, LPCWSTR faceName, class CDC* dc = nullptr);
    int GetLogFont(LOGFONTW* font) { return GetObject(sizeof(LOGFONTW), font); }
};

class PLATFORM_API CDC : public CObject {
public:
    CDC() = default;
    // Frees an owned context with DeleteDC.
    ~CDC() override;

    HDC m_hDC = nullptr;
    HDC m_hAttribDC = nullptr;  // the same handle: this layer has no separate attribute context

    operator HDC() const { return m_hDC; }
    // Unlike the original this cannot be called through a null pointer: test the pointer first.
    HDC GetSafeHdc() const { return m_hDC; }

    static CDC* FromHandle(HDC dc);
    BOOL Attach(HDC dc);
    HDC Detach();

    // A memory context compatible with dc's (null: the screen).
    BOOL CreateCompatibleDC(CDC* dc);
    BOOL CreateDC(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const void* initData);
    BOOL DeleteDC();

    // Each answers the previous object's wrapper (see FromHandle), null on failure.
    CGdiObject* SelectObject(CGdiObject* object);
    CBitmap* SelectObject(CBitmap* bitmap);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font) {
        return font ? dynamic_cast<CFont*>(SelectGdiObject(m_hDC, font->m_hObject)) : nullptr;
    }
    // Copies the region into the clip; answers the clip's kind.
    int SelectObject(CRgn* region);
    CGdiObject* SelectStockObject(int index);
    static CGdiObject* SelectGdiObject(HDC dc, HGDIOBJ object);
    CPalette* SelectPalette(CPalette* palette, BOOL forceBackground);
    UINT RealizePalette();
    CBitmap* GetCurrentBitmap() const;
    CPalette* GetCurrentPalette() const;
    CBrush* GetCurrentBrush() const;
    CFont* GetCurrentFont() const {
        return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT)));
    }

    BOOL BitBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, DWORD rop);
    BOOL StretchBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, int srcWidth,
                    int srcHeight, DWORD rop);
    BOOL PatBlt(int x, int y, int width, int height, DWORD rop);
    BOOL TransparentBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY,
                        int srcWidth, int srcHeight, UINT transparent);
    int SetStretchBltMode(int mode);
    int GetStretchBltMode() const;

    COLORREF SetBkColor(COLORREF colour);
    COLORREF GetBkColor() const;
    COLORREF SetTextColor(COLORREF colour);
    COLORREF GetTextColor() const;
    int SetBkMode(int mode);
    int GetBkMode() const;

    // Fills with a solid colour; like the original, leaves the background colour set to it.
    void FillSolidRect(LPCRECT rect, COLORREF colour);
    void FillSolidRect(int x, int y, int width, int height, COLORREF colour);
    void FillRect(LPCRECT rect, CBrush* brush);

    COLORREF GetPixel(int x, int y) const;
    COLORREF GetPixel(POINT point) const { return GetPixel(point.x, point.y); }
    COLORREF SetPixel(int x, int y, COLORREF colour);
    COLORREF SetPixel(POINT point, COLORREF colour) { return SetPixel(point.x, point.y, colour); }

    BOOL RectVisible(LPCRECT rect) const;
    BOOL PtVisible(int x, int y) const;
    BOOL PtVisible(POINT point) const { return PtVisible(point.x, point.y); }
    int IntersectClipRect(int left, int top, int right, int bottom);
    int IntersectClipRect(LPCRECT rect);
    int SelectClipRgn(CRgn* region);
    int GetClipBox(LPRECT rect) const;

    int GetDeviceCaps(int index) const;

    // Text in the selected font (text.h).
    int DrawText(LPCWSTR text, int count, LPRECT rect, UINT format) {
        return ::DrawTextW(m_hDC, text, count, rect, format);
    }
    int DrawText(const CString& text, LPRECT rect, UINT format) {
        return DrawText(text.GetString(), text.GetLength(), rect, format);
    }
    // (0, 0) when the context is bad.
    CSize GetTextExtent(LPCWSTR text, int count) const {
        SIZE size{0, 0};
        if (!::GetTextExtentPoint32W(m_hDC, text, count, &size)) size = SIZE{0, 0};
        return CSize(size);
    }
    CSize GetTextExtent(const CString& text) const {
        return GetTextExtent(text.GetString(), text.GetLength());
    }
    BOOL TextOut(int x, int y, LPCWSTR text, int count) {
        return ::TextOutW(m_hDC, x, y, text, count);
    }
    BOOL TextOut(int x, int y, const CString& text) {
        return TextOut(x, y, text.GetString(), text.GetLength());
    }
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCWSTR text, UINT count,
                    const INT* dx) {
        return ::ExtTextOutW(m_hDC, x, y, options, rect, text, count, dx);
    }
    BOOL GetTextMetrics(LPTEXTMETRICW metrics) const { return ::GetTextMetricsW(m_hDC, metrics); }
};

inline BOOL CFont::CreatePointFont(int pointSize, LPCWSTR faceName, CDC* dc) {
    int dpi = dc ? dc->GetDeviceCaps(LOGPIXELSY) : 0;
    if (dpi <= 0) dpi = 96;
    LOGFONTW font{};
    const long long tenths = static_cast<long long>(pointSize) * dpi;
    font.lfHeight = -static_cast<LONG>((tenths + (tenths >= 0 ? 360 : -360)) / 720);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    for (int i = 0; faceName && faceName[i] && i < LF_FACESIZE - 1; ++i) {
        font.lfFaceName[i] = faceName[i];
    }
    return CreateFontIndirect(&font);
}
