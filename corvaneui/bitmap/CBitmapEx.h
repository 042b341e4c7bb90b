#pragma once
// CBitmapEx: one image for a game program's drawing. It loads a bitmap resource (of the program
// or of any extension library in its resource search, this one included) into the screen's own
// format, so that drawing is a plain copy; it remembers the image's size and the size of one
// frame for images that hold a strip of animation frames; it draws the image plainly, stretched,
// by frame and with a transparent colour key; and it saves the image as a BMP file.
//
// Ownership: the object owns its image and its mask. A copy shares its source's image (no pixels
// are copied); the last object holding an image deletes it, and an object that loads or converts
// again lets go of its share only. Copies are not thread-safe against each other beyond that
// count: use each object from one thread at a time.
//
// Errors: the operations that answer bool answer false and leave the object as it was; the
// drawing operations draw nothing for a null context, an object without an image or sizes of
// zero. Nothing throws.
#include <atomic>

#include <platform/afx/afx_gdi.h>
#include <platform/base/export.h>
#include <platform/base/types.h>

class CORVANE_API CBitmapEx {
public:
    // No image, no mask, all sizes 0.
    CBitmapEx();
    // Shares src's image and takes its four sizes; the mask is built anew when first needed.
    CBitmapEx(const CBitmapEx& src);
    CBitmapEx& operator=(const CBitmapEx&) = delete;
    // Releases the image (deleted when no copy still holds it), then the mask.
    ~CBitmapEx();

    // The image member itself, for the class library's drawing code. Do not delete its handle.
    operator CBitmap*() { return &m_bitmap; }

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    void SetFrameSize(int cx, int cy) {
        m_nFrameWidth = cx;
        m_nFrameHeight = cy;
    }

    // Loads the bitmap resource of that name (the first module in the resource search that holds
    // one) as the new image, converted to the screen's format; the earlier image is released.
    // False when no module holds it or GDI fails: then the object is unchanged.
    bool LoadBitmapW(const wchar_t* lpszResourceName);
    // The same by integer id; only the low 16 bits count.
    bool LoadBitmapW(UINT nIDResource);

    // Writes the image as an uncompressed BMP file: 1, 4 or 8 bits with a colour table on
    // displays of that depth, 24 bits otherwise. The file is replaced whole or not at all (a
    // temporary file beside it is renamed over it; a symbolic link is followed and the file's
    // mode kept). False for no image, an empty name, or when reading or writing fails; the old
    // file is then as it was.
    bool SaveBmp(const wchar_t* lpszFileName);

    // Copies the whole image with its top-left corner at (x, y).
    void Draw(CDC* pDC, int x, int y, CDC* pMemDC = nullptr);
    // Stretches the whole image onto (x, y, cx, cy) with pDC's stretch mode.
    void Strench(CDC* pDC, int x, int y, int cx, int cy, CDC* pMemDC = nullptr);
    // Copies frame nFrame: frames lie side by side by pixel offset, continuing into the next row
    // of frames; only the part of the frame inside the image is drawn. The offset, frame width
    // times nFrame, is a 32-bit int and wraps around.
    void DrawFrame(CDC* pDC, int x, int y, int nFrame, CDC* pMemDC = nullptr);
    // Draws the whole image, leaving pDC unchanged where the image pixel equals crTransparent.
    void DrawTransparent(CDC* pDC, int x, int y, COLORREF crTransparent, CDC* pMemDC = nullptr);
    // Draws frame nFrame so; a frame below the image is taken from the last row of frames.
    void DrawFrameTransparent(CDC* pDC, int x, int y, int nFrame, COLORREF crTransparent,
                              CDC* pMemDC = nullptr);
    // pMemDC, when given, is the scratch context: the image is selected into it for the call
    // and its previous bitmap selected back afterwards. Null: a context is made and deleted.

protected:
    // A derived class may give the object an image of its own (a BMP file read at run time, say):
    // it attaches the bitmap to m_bitmap while the object holds none and sets m_nWidth, m_nHeight
    // and m_bMaskDirty with it. The object then owns that image as one it loaded.

    // DIB section -> device-dependent bitmap in the screen's format. False when the image is not
    // a DIB section or GDI fails; sizes and mask are kept.
    bool ConvertToDFB();
    // Device-dependent bitmap -> uncompressed DIB section of the same depth (pixels addressable
    // through its description's bmBits; 16 bits are 5-5-5, so a 5-6-5 display's lowest green
    // bit is dropped; 8 bits or fewer carry the display's colours as their colour table). False
    // when the image already is one or GDI fails.
    bool ConvertToDIB();

    CBitmap m_bitmap;   // the image; empty until a load
    CBitmap m_bmpMask;  // monochrome mask for transparent drawing without a transparent blit
    int m_nWidth;       // image size, as read at the last successful load
    int m_nHeight;
    int m_nFrameWidth;  // frame size (SetFrameSize)
    int m_nFrameHeight;
    bool m_bMaskDirty;  // the mask must be built before its next use

private:
    // A copy from the image at (sx, sy) to (dx, dy) of the destination, w x h pixels.
    struct Blit {
        int dx, dy, sx, sy, w, h;
    };
    // Makes `image` (owned, unshared) the object's image, releasing the previous one.
    void TakeImage(HBITMAP image);
    // Lets go of this object's share of the image, deleting it when no other object holds it.
    void ReleaseImage();
    bool HasImage() const { return m_bitmap.m_hObject != nullptr; }
    // The copy of frame nFrame cut to the image's width x height; false when nothing of it
    // lies in the image or the sizes give no frame. bLastRowBelow: a frame that starts below
    // the image is taken from the last row of frames.
    bool FrameBlit(int x, int y, int nFrame, bool bLastRowBelow, int width, int height,
                   Blit& blit) const;
    // The transparent copy on either path; pDC is known to have a handle.
    void DrawKeyed(CDC* pDC, const Blit& blit, COLORREF crTransparent, CDC* pMemDC);
    void DrawMasked(HDC dc, HDC memDC, const Blit& blit, COLORREF crTransparent);
    // Whether any of the whole image's rectangle at (x, y) lies in pDC's clipping region.
    bool ImageVisibleAt(CDC* pDC, int x, int y) const;

    // How many objects share m_bitmap's handle; null while this object is its only holder. It
    // stays beside the handle so that copies agree on who deletes it.
    mutable std::atomic<int>* m_pImageRefs;
    COLORREF m_crMaskKey;  // the transparent colour the mask was built for
};
