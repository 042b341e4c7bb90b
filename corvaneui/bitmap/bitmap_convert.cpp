// Conversions between the device-dependent image and a DIB section of the same pixels.
#include <corvaneui/bitmap/CBitmapEx.h>

#include <corvaneui/bitmap/internal/gdi_scope.h>

using namespace corvaneui::bitmap;

namespace {

// Copies all of `from` into `to` (both unselected); false when any step fails.
bool CopyWhole(HBITMAP from, HBITMAP to, int width, int height) {
    MemoryDC fromDC(nullptr), toDC(nullptr);
    Selection selectFrom(fromDC.get(), from);
    Selection selectTo(toDC.get(), to);
    return selectFrom.ok() && selectTo.ok() &&
           ::BitBlt(toDC.get(), 0, 0, width, height, fromDC.get(), 0, 0, SRCCOPY);
}

// A header and room for the largest colour table.
struct BitmapInfo256 {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[256];
};

}  // namespace

bool CBitmapEx::ConvertToDFB() {
    BITMAP bm;
    if (!DescribeBitmap(m_bitmap, bm) || bm.bmBits == nullptr) return false;
    ScreenDC desktop(::GetDesktopWindow());
    if (!desktop.get()) return false;
    OwnedBitmap converted(::CreateCompatibleBitmap(desktop.get(), bm.bmWidth, bm.bmHeight));
    BITMAP made;
    if (!DescribeBitmap(converted.get(), made) || made.bmBits != nullptr) return false;
    if (!CopyWhole(m_bitmap, converted.get(), bm.bmWidth, bm.bmHeight)) return false;
    TakeImage(converted.release());
    return true;
}

bool CBitmapEx::ConvertToDIB() {
    BITMAP bm;
    if (!DescribeBitmap(m_bitmap, bm) || bm.bmBits != nullptr) return false;
    ScreenDC screen(nullptr);
    if (!screen.get()) return false;

    BitmapInfo256 info{};
    BITMAPINFOHEADER& h = info.bmiHeader;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = bm.bmWidth;
    h.biHeight = bm.bmHeight;
    h.biPlanes = 1;
    h.biBitCount = bm.bmBitsPixel;
    h.biCompression = BI_RGB;
    if (bm.bmBitsPixel <= 8) {
        // The colour table is that of the image's own colours (the screen's system colours at
        // its depth, or a palette the context holds), so that no pixel changes colour in the
        // copy; the default palette's twenty colours alone would lose the others.
        if (!::GetDIBits(screen.get(), m_bitmap, 0, 0, nullptr,
                         reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS)) {
            return false;
        }
        h.biSizeImage = 0;
        h.biClrUsed = h.biClrImportant = 1u << bm.bmBitsPixel;
    }
    void* bits = nullptr;
    OwnedBitmap dib(::CreateDIBSection(screen.get(), reinterpret_cast<BITMAPINFO*>(&info),
                                       DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!dib.get()) return false;
    if (!CopyWhole(m_bitmap, dib.get(), bm.bmWidth, bm.bmHeight)) return false;
    TakeImage(dib.release());
    return true;
}
