// A BMP file drawn with CBitmapEx's frame and transparent calls: the strip of card frames in
// art/cards.bmp (relative to the working folder) read at run time, not compiled in, by a class
// of the game's own, and its frames drawn by number, counted from 0, over a table colour. The
// program checks what it drew.
#include <cstdio>

#include <corvaneui/bitmap/CBitmapEx.h>
#include <platform/afx/afx_dc_window.h>
#include <platform/afx/afx_gdi.h>
#include <platform/user/resources/image.h>

namespace {

constexpr int kFrameWidth = 40, kFrameHeight = 56;
constexpr COLORREF kKey = RGB(255, 0, 255);  // the strip's transparent colour: magenta
constexpr COLORREF kTable = RGB(20, 110, 50);

// [docs:file-bitmap]
// CBitmapEx loads bitmap resources only. A BMP file read at run time becomes its image through
// a class of the game's own: the image and its sizes are protected members, there for derived
// classes to fill.
class CFileBitmap : public CBitmapEx {
public:
    // Reads a BMP file as the image, in the display's format (drawing stays a plain copy).
    // False when the object holds an image already, or the file does not load.
    bool LoadBmpFile(const wchar_t* path) {
        if (m_bitmap.m_hObject != nullptr) return false;
        const auto image =
            static_cast<HBITMAP>(LoadImageW(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
        if (image == nullptr) return false;
        m_bitmap.Attach(image);  // the object deletes it with itself
        BITMAP size{};
        m_bitmap.GetObject(sizeof size, &size);
        m_nWidth = size.bmWidth;
        m_nHeight = size.bmHeight;
        m_bMaskDirty = true;  // any mask for transparent drawing is made from this image
        return true;
    }
};
// [docs-end:file-bitmap]

}  // namespace

int main() {
    // [docs:frames]
    // art/cards.bmp is a strip of six frames of 40 x 56: frame 0 is a card's back, frames 1 to
    // 5 are faces. Frame numbers count from 0 at the top left, left to right, then row after
    // row.
    CFileBitmap cards;
    if (!cards.LoadBmpFile(L"art/cards.bmp")) {
        std::puts("art/cards.bmp does not load");
        return 1;
    }
    cards.SetFrameSize(kFrameWidth, kFrameHeight);
    const int frames = (cards.GetWidth() / kFrameWidth) * (cards.GetHeight() / kFrameHeight);

    CClientDC screen(nullptr);
    CDC canvas, scratch;
    canvas.CreateCompatibleDC(&screen);
    scratch.CreateCompatibleDC(&screen);
    CBitmap picture;
    picture.CreateCompatibleBitmap(&screen, 10 + frames * 45, 140);
    CBitmap* previous = canvas.SelectObject(&picture);
    canvas.FillSolidRect(0, 0, 10 + frames * 45, 140, kTable);
    for (int frame = 0; frame < frames; ++frame) {
        // Top row: the frame copied whole, its magenta corners too. Bottom row: the same frame
        // with magenta left out, so the table shows through at the rounded corners.
        cards.DrawFrame(&canvas, 10 + 45 * frame, 10, frame, &scratch);
        cards.DrawFrameTransparent(&canvas, 10 + 45 * frame, 76, frame, kKey, &scratch);
    }
    // [docs-end:frames]

    // What was drawn: the frames in the order of the strip, the key colour left out below only.
    CDC strip;
    strip.CreateCompatibleDC(&screen);
    CBitmap* before = strip.SelectObject(cards);
    bool right = frames == 6;
    for (int frame = 0; frame < frames; ++frame) {
        const COLORREF inStrip = strip.GetPixel(frame * kFrameWidth + 20, 4);
        right = right && canvas.GetPixel(10 + 45 * frame + 20, 10 + 4) == inStrip &&
                canvas.GetPixel(10 + 45 * frame + 20, 76 + 4) == inStrip &&
                canvas.GetPixel(10 + 45 * frame, 10) == kKey &&
                canvas.GetPixel(10 + 45 * frame, 76) == kTable;
    }
    strip.SelectObject(before);
    canvas.SelectObject(previous);

    std::printf("%d frames of %d x %d from a BMP file: %s\n", frames, kFrameWidth, kFrameHeight,
                right ? "drawn" : "NOT drawn");
    return right ? 0 : 1;
}
