#include <platform/user/resources/image.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include <platform/gdi/gdi.h>
#include <platform/user/resources/packed_dib.h>
#include <platform/user/resources/resource.h>

namespace {

// A BITMAPINFO in the normalised 40-byte form, with room for the colour table or the masks.
std::vector<BYTE> InfoFor(const platform::DibView& dib) {
    const std::size_t extra = dib.bitFields ? 3 * sizeof(DWORD) : dib.palette.size() * 4;
    std::vector<BYTE> storage(sizeof(BITMAPINFOHEADER) + std::max<std::size_t>(extra, 4));
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = dib.width;
    header.biHeight = dib.topDown ? -dib.height : dib.height;
    header.biPlanes = 1;
    header.biBitCount = dib.bitCount;
    header.biCompression = dib.bitFields ? BI_BITFIELDS : BI_RGB;
    header.biClrUsed = static_cast<DWORD>(dib.palette.size());
    std::memcpy(storage.data(), &header, sizeof header);
    BYTE* table = storage.data() + sizeof header;
    if (dib.bitFields) {
        const DWORD masks[3] = {dib.redMask, dib.greenMask, dib.blueMask};
        std::memcpy(table, masks, sizeof masks);
    } else {
        for (std::size_t i = 0; i < dib.palette.size(); ++i) {
            const RGBQUAD q{dib.palette[i].blue, dib.palette[i].green, dib.palette[i].red, 0};
            std::memcpy(table + 4 * i, &q, sizeof q);
        }
    }
    return storage;
}

// Draws the whole DIB, stretched to the target's size, into `target`.
bool StretchInto(HDC screen, HBITMAP target, int width, int height, const platform::DibView& dib,
                 const BITMAPINFO* info) {
    HDC memory = CreateCompatibleDC(screen);
    if (!memory) return false;
    HGDIOBJ old = SelectObject(memory, target);
    bool ok = false;
    if (old) {
        SetStretchBltMode(memory, COLORONCOLOR);
        ok = StretchDIBits(memory, 0, 0, width, height, 0, 0, dib.width, dib.height, dib.bits, info,
                           DIB_RGB_COLORS, SRCCOPY) != 0;
        SelectObject(memory, old);
    }
    DeleteDC(memory);
    return ok;
}

HBITMAP MakeBitmap(HDC screen, const platform::DibView& dib, int width, int height, UINT flags) {
    const std::vector<BYTE> storage = InfoFor(dib);
    const auto* info = reinterpret_cast<const BITMAPINFO*>(storage.data());
    const bool sameSize = width == dib.width && height == dib.height;
    HBITMAP bitmap = nullptr;
    void* bits = nullptr;
    if (flags & LR_CREATEDIBSECTION) {
        std::vector<BYTE> sized = storage;
        auto* sizedInfo = reinterpret_cast<BITMAPINFO*>(sized.data());
        sizedInfo->bmiHeader.biWidth = width;
        sizedInfo->bmiHeader.biHeight = dib.topDown ? -height : height;
        bitmap = CreateDIBSection(screen, sizedInfo, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!bitmap) return nullptr;
        if (sameSize) {
            // Same layout on both sides: the rows, palette indices included, copy unchanged.
            std::memcpy(bits, dib.bits, dib.stride * static_cast<std::size_t>(dib.height));
            return bitmap;
        }
    } else {
        bitmap = (flags & LR_MONOCHROME) ? CreateBitmap(width, height, 1, 1, nullptr)
                                         : CreateCompatibleBitmap(screen, width, height);
        if (!bitmap) return nullptr;
        if (sameSize) {
            if (SetDIBits(screen, bitmap, 0, static_cast<UINT>(dib.height), dib.bits, info,
                          DIB_RGB_COLORS) == dib.height) {
                return bitmap;
            }
            DeleteObject(bitmap);
            return nullptr;
        }
    }
    if (StretchInto(screen, bitmap, width, height, dib, info)) return bitmap;
    DeleteObject(bitmap);
    return nullptr;
}

}  // namespace

HANDLE LoadImageW(HINSTANCE module, LPCWSTR name, UINT type, int cx, int cy, UINT flags) {
    if (!module || type != IMAGE_BITMAP || (flags & LR_LOADFROMFILE) || cx < 0 || cy < 0) {
        return nullptr;
    }
    const HRSRC res = FindResourceW(module, name, RT_BITMAP);
    if (!res) return nullptr;
    const void* data = LockResource(LoadResource(module, res));
    platform::DibView dib;
    if (!platform::DecodePackedDib(data, SizeofResource(module, res), dib)) return nullptr;

    HDC screen = GetDC(nullptr);
    if (!screen) return nullptr;
    HBITMAP bitmap = MakeBitmap(screen, dib, cx ? cx : dib.width, cy ? cy : dib.height, flags);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

HBITMAP LoadBitmapW(HINSTANCE module, LPCWSTR name) {
    return static_cast<HBITMAP>(LoadImageW(module, name, IMAGE_BITMAP, 0, 0, 0));
}
