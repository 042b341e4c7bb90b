// Drawing: plain, stretched, by frame, and with a transparent colour key on either path.
#include <corvaneui/bitmap/CBitmapEx.h>

#include <algorithm>
#include <climits>
#include <cstdint>

#include <platform/kernel/version.h>

#include <corvaneui/bitmap/internal/gdi_scope.h>

using namespace corvaneui::bitmap;

namespace {

constexpr DWORD kWin9xFamily = 0x80000000u;

bool HasHandle(const CDC* pDC) {
    return pDC && pDC->GetSafeHdc();
}

int ClampToInt(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

}  // namespace

bool CBitmapEx::FrameBlit(int x, int y, int nFrame, bool bLastRowBelow, int width, int height,
                          Blit& blit) const {
    // Frame positions divide by the width; sizes of 0 give no frame.
    if (m_nWidth <= 0 || m_nFrameWidth <= 0 || m_nFrameHeight <= 0) return false;
    // The offset is a 32-bit int, as the original's: far frame numbers wrap around, and a
    // program counting frames up for ever sees its frames come round again.
    const std::int32_t offset = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(m_nFrameWidth) * static_cast<std::uint32_t>(nFrame));
    std::int64_t sx = offset, sy = 0;
    if (offset >= m_nWidth) {
        sx = offset % m_nWidth;
        sy = std::int64_t(m_nFrameHeight) * (offset / m_nWidth);
    }
    if (bLastRowBelow && sy >= m_nHeight) sy = std::int64_t(m_nHeight) - m_nFrameHeight;

    // Only what lies inside the image is drawn, at the place it has within the frame.
    std::int64_t dx = x, dy = y, w = m_nFrameWidth, h = m_nFrameHeight;
    if (sx < 0) {
        dx -= sx;
        w += sx;
        sx = 0;
    }
    if (sy < 0) {
        dy -= sy;
        h += sy;
        sy = 0;
    }
    w = std::min<std::int64_t>(w, width - sx);
    h = std::min<std::int64_t>(h, height - sy);
    w = std::min<std::int64_t>(w, INT_MAX - dx);
    h = std::min<std::int64_t>(h, INT_MAX - dy);
    if (w <= 0 || h <= 0 || dx > INT_MAX || dy > INT_MAX) return false;
    blit = {static_cast<int>(dx), static_cast<int>(dy), static_cast<int>(sx),
            static_cast<int>(sy), static_cast<int>(w),  static_cast<int>(h)};
    return true;
}

void CBitmapEx::Draw(CDC* pDC, int x, int y, CDC* pMemDC) {
    BITMAP bm;
    if (!HasHandle(pDC) || !DescribeBitmap(m_bitmap, bm)) return;
    ScratchDC mem(pMemDC, pDC->GetSafeHdc());
    Selection image(mem.get(), m_bitmap);
    if (!image.ok()) return;
    ::BitBlt(pDC->GetSafeHdc(), x, y, bm.bmWidth, bm.bmHeight, mem.get(), 0, 0, SRCCOPY);
}

void CBitmapEx::Strench(CDC* pDC, int x, int y, int cx, int cy, CDC* pMemDC) {
    BITMAP bm;
    if (!HasHandle(pDC) || cx == 0 || cy == 0 || !DescribeBitmap(m_bitmap, bm)) return;
    ScratchDC mem(pMemDC, pDC->GetSafeHdc());
    Selection image(mem.get(), m_bitmap);
    if (!image.ok()) return;
    ::StretchBlt(pDC->GetSafeHdc(), x, y, cx, cy, mem.get(), 0, 0, bm.bmWidth, bm.bmHeight,
                 SRCCOPY);
}

void CBitmapEx::DrawFrame(CDC* pDC, int x, int y, int nFrame, CDC* pMemDC) {
    BITMAP bm;
    Blit blit;
    if (!HasHandle(pDC) || !DescribeBitmap(m_bitmap, bm) ||
        !FrameBlit(x, y, nFrame, false, bm.bmWidth, bm.bmHeight, blit)) {
        return;
    }
    ScratchDC mem(pMemDC, pDC->GetSafeHdc());
    Selection image(mem.get(), m_bitmap);
    if (!image.ok()) return;
    ::BitBlt(pDC->GetSafeHdc(), blit.dx, blit.dy, blit.w, blit.h, mem.get(), blit.sx, blit.sy,
             SRCCOPY);
}

bool CBitmapEx::ImageVisibleAt(CDC* pDC, int x, int y) const {
    const RECT whole = {x, y, ClampToInt(std::int64_t(x) + m_nWidth),
                        ClampToInt(std::int64_t(y) + m_nHeight)};
    return ::RectVisible(pDC->GetSafeHdc(), &whole);
}

void CBitmapEx::DrawTransparent(CDC* pDC, int x, int y, COLORREF crTransparent, CDC* pMemDC) {
    BITMAP bm;
    if (!HasHandle(pDC) || !DescribeBitmap(m_bitmap, bm) || !ImageVisibleAt(pDC, x, y)) return;
    DrawKeyed(pDC, Blit{x, y, 0, 0, bm.bmWidth, bm.bmHeight}, crTransparent, pMemDC);
}

void CBitmapEx::DrawFrameTransparent(CDC* pDC, int x, int y, int nFrame, COLORREF crTransparent,
                                     CDC* pMemDC) {
    BITMAP bm;
    Blit blit;
    if (!HasHandle(pDC) || !DescribeBitmap(m_bitmap, bm) ||
        !FrameBlit(x, y, nFrame, true, bm.bmWidth, bm.bmHeight, blit) ||
        !ImageVisibleAt(pDC, x, y)) {
        return;
    }
    DrawKeyed(pDC, blit, crTransparent, pMemDC);
}

void CBitmapEx::DrawKeyed(CDC* pDC, const Blit& blit, COLORREF crTransparent, CDC* pMemDC) {
    const HDC dc = pDC->GetSafeHdc();
    ScratchDC mem(pMemDC, dc);
    Selection image(mem.get(), m_bitmap);
    if (!image.ok()) return;
    // The 9x family has no transparent blit of its own: a mask does the keying there.
    if (::GetVersion() < kWin9xFamily) {
        ::TransparentBlt(dc, blit.dx, blit.dy, blit.w, blit.h, mem.get(), blit.sx, blit.sy, blit.w,
                         blit.h, crTransparent);
    } else {
        DrawMasked(dc, mem.get(), blit, crTransparent);
    }
}

void CBitmapEx::DrawMasked(HDC dc, HDC memDC, const Blit& blit, COLORREF crTransparent) {
    // The monochrome mask turns into white (1, keyed) and black (0, drawn) on pDC.
    const COLORREF oldBk = ::SetBkColor(dc, RGB(255, 255, 255));
    const COLORREF oldText = ::SetTextColor(dc, RGB(0, 0, 0));
    {
        MemoryDC maskDC(dc);
        // A mask built for another key would leave the wrong pixels out.
        const bool rebuild = m_bMaskDirty || !m_bmpMask.m_hObject || m_crMaskKey != crTransparent;
        if (maskDC.get() && rebuild) {
            m_bmpMask.DeleteObject();
            m_bMaskDirty = true;
            m_bmpMask.m_hObject = ::CreateBitmap(m_nWidth, m_nHeight, 1, 1, nullptr);
        }
        Selection mask(maskDC.get(), m_bmpMask.m_hObject);
        bool ready = mask.ok() && !rebuild;
        if (mask.ok() && rebuild) {
            // Colour to monochrome: pixels equal to the source's background colour become 1.
            const COLORREF oldMemBk = ::SetBkColor(memDC, crTransparent);
            ready = ::BitBlt(maskDC.get(), 0, 0, m_nWidth, m_nHeight, memDC, 0, 0, SRCCOPY);
            ::SetBkColor(memDC, oldMemBk);
            if (ready) {
                m_bMaskDirty = false;
                m_crMaskKey = crTransparent;
            }
        }
        if (ready) {
            // d ^ s, then & mask, then ^ s: d where the mask is white, s where it is black.
            ::BitBlt(dc, blit.dx, blit.dy, blit.w, blit.h, memDC, blit.sx, blit.sy, SRCINVERT);
            ::BitBlt(dc, blit.dx, blit.dy, blit.w, blit.h, maskDC.get(), blit.sx, blit.sy, SRCAND);
            ::BitBlt(dc, blit.dx, blit.dy, blit.w, blit.h, memDC, blit.sx, blit.sy, SRCINVERT);
        }
    }
    ::SetBkColor(dc, oldBk);
    ::SetTextColor(dc, oldText);
}
