// Construction, shared ownership of the image, and loading from resources.
#include <corvaneui/bitmap/CBitmapEx.h>

#include <new>

#include <platform/afx/afx_module.h>
#include <platform/user/resources/image.h>
#include <platform/user/resources/resource.h>

#include <corvaneui/bitmap/internal/gdi_scope.h>

using namespace corvaneui::bitmap;

// The sizes start at 0 so that an object that never loaded draws nothing and saves nothing.
CBitmapEx::CBitmapEx()
    : m_nWidth(0),
      m_nHeight(0),
      m_nFrameWidth(0),
      m_nFrameHeight(0),
      m_bMaskDirty(false),
      m_pImageRefs(nullptr),
      m_crMaskKey(0) {}

CBitmapEx::CBitmapEx(const CBitmapEx& src)
    : m_nWidth(src.m_nWidth),
      m_nHeight(src.m_nHeight),
      m_nFrameWidth(src.m_nFrameWidth),
      m_nFrameHeight(src.m_nFrameHeight),
      m_bMaskDirty(false),
      m_pImageRefs(nullptr),
      m_crMaskKey(0) {
    if (!src.HasImage()) return;
    // The count is made when sharing begins, so a lone object carries none.
    if (!src.m_pImageRefs) src.m_pImageRefs = new (std::nothrow) std::atomic<int>(1);
    if (!src.m_pImageRefs) return;  // no memory to share with: the copy stays empty
    src.m_pImageRefs->fetch_add(1);
    m_pImageRefs = src.m_pImageRefs;
    // Both wrappers name one handle; the count, not the wrappers, decides who deletes it.
    m_bitmap.m_hObject = src.m_bitmap.m_hObject;
    m_bMaskDirty = true;
}

CBitmapEx::~CBitmapEx() {
    ReleaseImage();
    m_bmpMask.DeleteObject();
}

void CBitmapEx::ReleaseImage() {
    if (!HasImage()) return;
    std::atomic<int>* refs = m_pImageRefs;
    m_pImageRefs = nullptr;
    if (refs && refs->fetch_sub(1) != 1) {
        m_bitmap.Detach();  // another object still draws from it
        return;
    }
    delete refs;
    m_bitmap.DeleteObject();
    m_bitmap.m_hObject = nullptr;  // gone even if GDI refused (it would still be selected)
}

void CBitmapEx::TakeImage(HBITMAP image) {
    ReleaseImage();
    m_bitmap.m_hObject = image;
}

bool CBitmapEx::LoadBitmapW(UINT nIDResource) {
    return LoadBitmapW(MAKEINTRESOURCEW(nIDResource & 0xFFFF));
}

bool CBitmapEx::LoadBitmapW(const wchar_t* lpszResourceName) {
    if (!lpszResourceName) return false;
    const HINSTANCE module = AfxFindResourceHandle(lpszResourceName, RT_BITMAP);
    // Loaded at its own depth first, then copied into the screen's format below.
    OwnedBitmap loaded(static_cast<HBITMAP>(::LoadImageW(module, lpszResourceName, IMAGE_BITMAP, 0,
                                                         0, LR_CREATEDIBSECTION | LR_DEFAULTSIZE)));
    BITMAP bm;
    if (!DescribeBitmap(loaded.get(), bm)) return false;

    ScreenDC desktop(::GetDesktopWindow());
    if (!desktop.get()) return false;
    OwnedBitmap image(::CreateCompatibleBitmap(desktop.get(), bm.bmWidth, bm.bmHeight));
    if (!image.get()) return false;
    {
        MemoryDC imageDC(nullptr), loadedDC(nullptr);
        Selection intoImage(imageDC.get(), image.get());
        Selection fromLoaded(loadedDC.get(), loaded.get());
        if (!intoImage.ok() || !fromLoaded.ok() ||
            !::BitBlt(imageDC.get(), 0, 0, bm.bmWidth, bm.bmHeight, loadedDC.get(), 0, 0,
                      SRCCOPY)) {
            return false;
        }
    }
    // Only now, so that a failed load leaves the size telling the image that is still held.
    TakeImage(image.release());
    m_nWidth = bm.bmWidth;
    m_nHeight = bm.bmHeight;
    m_bMaskDirty = true;
    return true;
}
