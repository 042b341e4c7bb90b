#pragma once
// Colour values of the original graphics interface. A COLORREF is 0x00BBGGRR; a value whose top
// byte is 1 (PALETTEINDEX) names an entry of the palette selected into the device context, and
// a top byte of 2 (PALETTERGB) is read as the plain colour. A value 0x10FFnnnn (DIBINDEX) is
// entry n of the colour table of the bitmap it is drawn into, where that bitmap has a table (1,
// 4 or 8 bits per pixel) with an entry n; elsewhere it is the pixel value 0 (black at 16 bits
// and more, entry 0 of a table: the original leaves that case undocumented). CLR_INVALID marks
// a failure.
#include <platform/base/types.h>

#define RGB(r, g, b)                                                                               \
    static_cast<COLORREF>(static_cast<BYTE>(r) | (static_cast<DWORD>(static_cast<BYTE>(g)) << 8) | \
                          (static_cast<DWORD>(static_cast<BYTE>(b)) << 16))
#define GetRValue(c) static_cast<BYTE>((c)&0xff)
#define GetGValue(c) static_cast<BYTE>(((c) >> 8) & 0xff)
#define GetBValue(c) static_cast<BYTE>(((c) >> 16) & 0xff)
#define PALETTEINDEX(i) static_cast<COLORREF>(0x01000000u | static_cast<WORD>(i))
#define PALETTERGB(r, g, b) static_cast<COLORREF>(0x02000000u | RGB(r, g, b))
#define DIBINDEX(n) static_cast<COLORREF>(0x10FF0000u | static_cast<WORD>(n))
#define CLR_INVALID 0xFFFFFFFFu

// One colour-table entry of a device-independent bitmap: blue, green, red, zero.
struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

// One entry of a logical palette: red, green, blue, flags (PC_*).
struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};
using LPPALETTEENTRY = PALETTEENTRY*;

#define PC_RESERVED 0x01
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04
