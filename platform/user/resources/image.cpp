#include <platform/user/resources/image.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include <platform/gdi/gdi.h>
#include <platform/kernel/file.h>
#include <platform/user/resources/packed_dib.h>
#include <platform/user/resources/resource.h>

namespace {

// The formats GDI takes as they are (platform/gdi/objects/dib.h); the decoder reads more.
bool GdiTakesAsIs(const platform::DibView& dib) {
    if (!dib.bitFields) return true;
    const DWORD r = dib.redMask, g = dib.greenMask, b = dib.blueMask;
    if (dib.bitCount == 16) {
        return (r == 0xF800 && g == 0x07E0 && b == 0x001F) ||
               (r == 0x7C00 && g == 0x03E0 && b == 0x001F);
    }
    return r == 0xFF0000 && g == 0x00FF00 && b == 0x0000FF;
}

// Bit fields GDI does not take (channels swapped, other widths): the pixels as decoded, in 32
// bits without masks, stored in `storage`.
platform::DibView ExpandToRgb32(const platform::DibView& dib, std::vector<BYTE>& storage) {
    platform::DibView wide;
    wide.width = dib.width;
    wide.height = dib.height;
    wide.topDown = true;
    wide.bitCount = 32;
    wide.redMask = 0xFF0000, wide.greenMask = 0x00FF00, wide.blueMask = 0x0000FF;
    wide.stride = static_cast<std::size_t>(dib.width) * 4;
    storage.resize(wide.stride * static_cast<std::size_t>(dib.height));
    BYTE* out = storage.data();
    for (int y = 0; y < dib.height; ++y) {
        for (int x = 0; x < dib.width; ++x, out += 4) {
            const platform::DibColor c = platform::DibPixel(dib, x, y);
            out[0] = c.blue, out[1] = c.green, out[2] = c.red, out[3] = 0;
        }
    }
    wide.bits = storage.data();
    return wide;
}

// The whole file, or false. Files of 4 GiB or more hold no bitmap the decoder takes.
bool ReadWholeFile(LPCWSTR path, std::vector<BYTE>& bytes) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD high = 0;
    const DWORD size = GetFileSize(file, &high);
    bool ok = high == 0 && size != INVALID_FILE_SIZE;
    if (ok) {
        bytes.resize(size);
        DWORD done = 0;
        while (ok && done < size) {
            DWORD got = 0;
            ok = ReadFile(file, bytes.data() + done, size - done, &got, nullptr) && got > 0;
            done += got;
        }
    }
    CloseHandle(file);
    return ok;
}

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
    if (type != IMAGE_BITMAP || cx < 0 || cy < 0 || !name) return nullptr;
    std::vector<BYTE> file;
    platform::DibView dib;
    if (flags & LR_LOADFROMFILE) {
        // The name is a path; the module plays no part.
        if (IS_INTRESOURCE(name) || !ReadWholeFile(name, file) ||
            !platform::DecodeBmpFile(file.data(), file.size(), dib)) {
            return nullptr;
        }
    } else {
        if (!module) return nullptr;
        const HRSRC res = FindResourceW(module, name, RT_BITMAP);
        if (!res) return nullptr;
        const void* data = LockResource(LoadResource(module, res));
        if (!platform::DecodePackedDib(data, SizeofResource(module, res), dib)) return nullptr;
    }
    std::vector<BYTE> expanded;
    if (!GdiTakesAsIs(dib)) dib = ExpandToRgb32(dib, expanded);

    HDC screen = GetDC(nullptr);
    if (!screen) return nullptr;
    HBITMAP bitmap = MakeBitmap(screen, dib, cx ? cx : dib.width, cy ? cy : dib.height, flags);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

HBITMAP LoadBitmapW(HINSTANCE module, LPCWSTR name) {
    return static_cast<HBITMAP>(LoadImageW(module, name, IMAGE_BITMAP, 0, 0, 0));
}
