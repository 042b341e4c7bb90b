#pragma once
// Logical palettes. The display has no palette of its own to change: at 8 bits or fewer it uses
// a fixed system palette (8 bits: the 20 static colours at indices 0..9 and 246..255 with a
// 6x6x6 colour cube and grey steps between; 4 bits: the 16 standard colours; 1 bit: black and
// white). Realizing a palette therefore maps nothing (RealizePalette answers 0). A palette
// selected into a context gives meaning to PALETTEINDEX colours and supplies colour tables
// (see dib.h).
#include <platform/base/export.h>
#include <platform/base/types.h>
#include <platform/gdi/objects/colour.h>

struct LOGPALETTE {
    WORD palVersion;  // 0x300
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];  // palNumEntries entries
};
using LPLOGPALETTE = LOGPALETTE*;

// 1..1024 entries; NULL otherwise.
PLATFORM_API HPALETTE CreatePalette(const LOGPALETTE* palette);
// Answers the previously selected palette, NULL on failure.
PLATFORM_API HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
// Entries newly mapped into the system palette (always 0), GDI_ERROR for a bad context.
PLATFORM_API UINT RealizePalette(HDC dc);
// Copies entries [start, start + count); a null buffer asks for the entry count.
PLATFORM_API UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count,
                                    LPPALETTEENTRY entries);
PLATFORM_API UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count,
                                    const PALETTEENTRY* entries);
// Index of the entry nearest to colour (CLR_INVALID for a bad palette).
PLATFORM_API UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF colour);
// The nearest colour the context's bitmap can show.
PLATFORM_API COLORREF GetNearestColor(HDC dc, COLORREF colour);
// Entries [start, start + count) of the system palette (a null buffer asks for its size). A
// display of more than 8 bits has none: it writes the 20 static colours at 0..9 and 246..255
// and black at the other indices below 256, and answers 0 (also for a null buffer).
PLATFORM_API UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, LPPALETTEENTRY entries);
