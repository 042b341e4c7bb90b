#pragma once
// Device-independent bitmaps: the BITMAPINFO description, DIB sections (bitmaps whose pixels are
// addressable in the caller's memory), and conversions between any bitmap and a DIB layout.
//
// Formats: BI_RGB at 1, 4, 8 (with a colour table), 16 (5-5-5), 24 and 32 bits per pixel, and
// BI_BITFIELDS at 16 bits with the 5-6-5 masks (0xF800, 0x07E0, 0x001F) or at 32 bits with
// 0xFF0000, 0xFF00, 0xFF. A positive height stores rows bottom-up, a negative one top-down.
// Rows are padded to 4 bytes. Colour usage DIB_RGB_COLORS takes RGBQUAD entries; DIB_PAL_COLORS
// takes WORD indices into the palette selected into the context. Unsupported formats fail.
#include <platform/base/export.h>
#include <platform/base/types.h>
#include <platform/gdi/objects/bitmap.h>
#include <platform/gdi/objects/colour.h>

#define BI_RGB 0
#define BI_RLE8 1
#define BI_RLE4 2
#define BI_BITFIELDS 3

#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
using LPBITMAPINFOHEADER = BITMAPINFOHEADER*;

// The header is followed by the colour table (or the three masks for BI_BITFIELDS); bmiColors is
// declared with one entry as on the original: allocate room for the whole table.
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
using LPBITMAPINFO = BITMAPINFO*;

struct DIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
};

// A DIB section described by info. *bits receives the pixel pointer (zeroed memory that GDI owns
// and frees with the bitmap). section must be null (file mappings are not offered). The colour
// table is taken from info (biClrUsed entries, 0 meaning the full 2^bits). NULL on failure, with
// *bits set to null.
PLATFORM_API HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits,
                                      HANDLE section, DWORD offset);

// Reads lines [start, start + count) of bitmap into bits in the layout that info asks for; scan
// lines count from the bottom for a bottom-up layout and from the top for a top-down one.
// With bits null: for biBitCount 0 fills in the header (size, planes, depth, image size) from the
// bitmap, and for 16 and 32 bits BI_BITFIELDS with the three masks after the header, where the
// colour table would go (room the caller provides, as on the original); otherwise fills in
// biSizeImage and the colour table for the asked depth. The colour
// table written for 1, 4 and 8 bits is the bitmap's own when it is a DIB section of that depth,
// else the palette selected into dc when that is not the default palette, else the fixed
// black-and-white, 16-colour or 256-colour system table. Answer: lines copied (or, for the
// query, the bitmap's height), 0 on failure.
PLATFORM_API int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT count, LPVOID bits,
                           LPBITMAPINFO info, UINT usage);
// Writes lines [start, start + count) of a DIB layout into bitmap, converting formats. Answer:
// lines copied, 0 on failure.
PLATFORM_API int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT count, const void* bits,
                           const BITMAPINFO* info, UINT usage);
// Stretches a DIB layout onto the context with a raster operation and the context's stretch
// mode. As on the original, srcY counts from the bottom of a bottom-up image and from the top
// of a top-down one. Answer: lines of the source drawn, 0 on failure.
PLATFORM_API int StretchDIBits(HDC dc, int x, int y, int width, int height, int srcX, int srcY,
                               int srcWidth, int srcHeight, const void* bits,
                               const BITMAPINFO* info, UINT usage, DWORD rop);

// Colour table of the DIB section selected into dc, entries [start, start + count). Answer:
// entries read or written; 0 when dc holds no DIB section of 8 bits or fewer.
PLATFORM_API UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colours);
PLATFORM_API UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colours);
