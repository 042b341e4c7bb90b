#pragma once
// Device-independent bitmaps: the BITMAPINFO description, DIB sections (bitmaps whose pixels are
// addressable in the caller's memory), and conversions between any bitmap and a DIB layout.
//
// Formats: BI_RGB at 1, 4, 8 (with a colour table), 16 (5-5-5), 24 and 32 bits per pixel, and
// BI_BITFIELDS at 16 bits with the 5-5-5 or 5-6-5 masks (0x7C00, 0x03E0, 0x001F; 0xF800,
// 0x07E0, 0x001F) or at 32 bits with 0xFF0000, 0xFF00, 0xFF. A positive height stores rows
// bottom-up, a negative one top-down. Rows are padded to 4 bytes. The colour table has biClrUsed
// entries (0: all 2^bits; more than that: 2^bits). Colour usage DIB_RGB_COLORS takes RGBQUAD
// entries; DIB_PAL_COLORS takes WORD indices into the palette selected into the context.
// biPlanes is not looked at: any count is taken as one plane (the original accepts at least 0
// to 64). Unsupported formats fail.
//
// Scan lines: GetDIBits, SetDIBits and StretchDIBits number an image's lines from its bottom,
// 0 being the bottom line, for a top-down layout just as for a bottom-up one; the row order
// decides only where each line lies in memory.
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
// table is taken from info and has its entries (biClrUsed, 0 meaning the full 2^bits): colours
// drawn into the section take the nearest of them, and GetObjectW and GetDIBColorTable report
// that many. NULL on failure, with *bits set to null.
PLATFORM_API HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits,
                                      HANDLE section, DWORD offset);

// Reads scan lines [start, start + count) of bitmap into bits in the layout that info asks for.
// The lines are the bitmap's, counted from its bottom (see above), and only those inside both
// the bitmap and the layout's height are read; bits receives those lines alone, in the layout's
// row order (a top-down layout starts with the highest of them). So with a top-down layout,
// start 0 and count 1 give the bottom line. Layouts of another height than the bitmap's are
// read so (the bottom lines of the two meet); the original's answer there is not documented.
//
// With bits null: for biBitCount 0 fills in the header (size, positive height also for a
// top-down section, planes, depth, image size, biClrUsed 0) from the bitmap, and for 16 and 32
// bits BI_BITFIELDS with the three masks after the header, where the colour table would go (room
// the caller provides, as on the original). Otherwise, and also with bits given, it fills in
// biSizeImage, biClrUsed (0; for a DIB section whose table is shorter than its depth's, which
// the original leaves undocumented, the entries written), the masks of a
// BI_BITFIELDS layout (zero masks asked for get 5-6-5 at 16 bits and 0xFF0000, 0xFF00, 0xFF at
// 32, and the lines are read in them) and the colour table for the asked depth. The colour
// table written for 1, 4 and 8 bits is the bitmap's own when it is a DIB section of that depth,
// else the palette selected into dc when that is not the default palette, else the fixed
// black-and-white, 16-colour or 256-colour system table. Answer: lines copied; for the queries
// (bits null, or count 0 with bits given, which succeeds on the original too, with a value it
// does not document) the bitmap's height; 0 on failure, and when no line of the band lies in
// both bitmap and layout.
PLATFORM_API int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT count, LPVOID bits,
                           LPBITMAPINFO info, UINT usage);
// Writes scan lines [start, start + count) of a DIB layout into bitmap, converting formats. The
// lines count from the bottom as for GetDIBits, bits holds them alone in the layout's row order,
// and only those inside both the bitmap and the layout are written. Answer: lines written; 0 on
// failure, and when no line of the band lies in both bitmap and layout.
PLATFORM_API int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT count, const void* bits,
                           const BITMAPINFO* info, UINT usage);
// Stretches a DIB layout onto the context with a raster operation and the context's stretch
// mode. srcY counts from the bottom of the image, also for a top-down one (a source rectangle
// at 0, 0 of height 1 is the bottom line); a negative source height mirrors scan lines
// srcY + srcHeight + 1 .. srcY. A top-down image with a negative source width or height draws
// nothing and answers 0, as on the original. Answer: lines of the source drawn (|srcHeight|),
// 0 on failure.
PLATFORM_API int StretchDIBits(HDC dc, int x, int y, int width, int height, int srcX, int srcY,
                               int srcWidth, int srcHeight, const void* bits,
                               const BITMAPINFO* info, UINT usage, DWORD rop);

// Colour table of the DIB section selected into dc, entries [start, start + count). Answer:
// entries read or written; 0 when dc holds no DIB section of 8 bits or fewer.
PLATFORM_API UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colours);
PLATFORM_API UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colours);
