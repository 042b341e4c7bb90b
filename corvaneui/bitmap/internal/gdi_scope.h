#pragma once
// Scoped GDI resources for CBitmapEx's operations, so that every early return gives back what
// was taken: a screen context, a memory context, a bitmap not yet handed over, a selection.
#include <platform/afx/afx_gdi.h>
#include <platform/gdi/gdi.h>

namespace corvaneui::bitmap {

// GetDC(window) for the scope; ReleaseDC at its end. get() is null when there is none.
class ScreenDC {
public:
    explicit ScreenDC(HWND window) : m_window(window), m_dc(::GetDC(window)) {}
    ~ScreenDC() {
        if (m_dc) ::ReleaseDC(m_window, m_dc);
    }
    ScreenDC(const ScreenDC&) = delete;
    ScreenDC& operator=(const ScreenDC&) = delete;
    HDC get() const { return m_dc; }

private:
    HWND m_window;
    HDC m_dc;
};

// CreateCompatibleDC(compatibleWith) for the scope; DeleteDC at its end.
class MemoryDC {
public:
    explicit MemoryDC(HDC compatibleWith) : m_dc(::CreateCompatibleDC(compatibleWith)) {}
    ~MemoryDC() {
        if (m_dc) ::DeleteDC(m_dc);
    }
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;
    HDC get() const { return m_dc; }

private:
    HDC m_dc;
};

// A bitmap deleted at the end of the scope unless release() handed it on.
class OwnedBitmap {
public:
    explicit OwnedBitmap(HBITMAP bitmap) : m_bitmap(bitmap) {}
    ~OwnedBitmap() {
        if (m_bitmap) ::DeleteObject(m_bitmap);
    }
    OwnedBitmap(const OwnedBitmap&) = delete;
    OwnedBitmap& operator=(const OwnedBitmap&) = delete;
    HBITMAP get() const { return m_bitmap; }
    HBITMAP release() {
        HBITMAP b = m_bitmap;
        m_bitmap = nullptr;
        return b;
    }

private:
    HBITMAP m_bitmap;
};

// Selects an object into a context for the scope and selects the previous one back at its end.
// ok() is false when the selection failed (nothing to restore then).
class Selection {
public:
    Selection(HDC dc, HGDIOBJ object)
        : m_dc(dc), m_previous(dc && object ? ::SelectObject(dc, object) : nullptr) {}
    ~Selection() { Restore(); }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;
    bool ok() const { return m_previous != nullptr; }
    // Selects the previous object back now (a second call does nothing).
    void Restore() {
        if (m_previous) ::SelectObject(m_dc, m_previous);
        m_previous = nullptr;
    }

private:
    HDC m_dc;
    HGDIOBJ m_previous;
};

// The memory context of one drawing call: the caller's (when it has a handle), or one made
// compatible with `compatibleWith` for the call and deleted at its end. get() is null when none
// could be made.
class ScratchDC {
public:
    ScratchDC(CDC* given, HDC compatibleWith)
        : m_made(given && given->GetSafeHdc() ? nullptr : ::CreateCompatibleDC(compatibleWith)),
          m_dc(m_made ? m_made : (given ? given->GetSafeHdc() : nullptr)) {}
    ~ScratchDC() {
        if (m_made) ::DeleteDC(m_made);
    }
    ScratchDC(const ScratchDC&) = delete;
    ScratchDC& operator=(const ScratchDC&) = delete;
    HDC get() const { return m_dc; }

private:
    HDC m_made;
    HDC m_dc;
};

// The image's description; false when the handle names no bitmap.
inline bool DescribeBitmap(HBITMAP bitmap, BITMAP& bm) {
    return bitmap && ::GetObjectW(bitmap, sizeof bm, &bm) == static_cast<int>(sizeof bm);
}

}  // namespace corvaneui::bitmap
