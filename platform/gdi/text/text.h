#pragma once
// Text output in the selected font: TextOutW, ExtTextOutW, DrawTextW and measuring.
//
// Text is drawn with its cell's top-left corner at the given point (the baseline lies tmAscent
// below it), in the context's text colour, into bitmaps of every depth, within the context's
// clip. In OPAQUE background mode the text cell (the measured extent) is first filled with the
// background colour; TRANSPARENT leaves it. Characters that no face of the font set (font.h) has
// draw as the face's missing-glyph box. Glyphs are one-bit (grey levels for ANTIALIASED_QUALITY
// and CLEARTYPE_QUALITY fonts). With no font at all, every text call fails. Bad contexts, null text
// with a non-zero count and negative counts (except DrawTextW's -1) fail with FALSE / 0.
#include <platform/base/export.h>
#include <platform/base/geometry.h>
#include <platform/base/types.h>

// ExtTextOutW options.
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

// DrawTextW formats. DT_TOP and DT_LEFT are 0.
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_SINGLELINE 0x00000020
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_HIDEPREFIX 0x00100000

// Width of the text in the selected font and the font's cell height (also for no text).
PLATFORM_API BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size);
PLATFORM_API BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count);
// As TextOutW, and: ETO_OPAQUE fills rect with the background colour whatever the background
// mode (also with no text); ETO_CLIPPED keeps the text inside rect. dx, when given, holds the
// advance of each character in place of the font's.
PLATFORM_API BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text,
                              UINT count, const INT* dx);

// Draws text formatted in rect. count -1 reads text up to its terminating zero.
// - Lines: with DT_SINGLELINE one line, in which line breaks draw as spaces; otherwise the text
//   breaks into lines at "\r\n", "\n" and "\r", each one cell high (plus the external leading
//   with DT_EXTERNALLEADING).
// - Horizontal: DT_LEFT, DT_CENTER (left + (width - text width) / 2, rounded down), DT_RIGHT.
//   Vertical, single line only: DT_TOP, DT_VCENTER, DT_BOTTOM, like the horizontal ones.
// - Prefixes: unless DT_NOPREFIX, "&" is not drawn, the character after it is underlined
//   (not with DT_HIDEPREFIX) and "&&" draws one "&".
// - Clipping to rect unless DT_NOCLIP.
// - DT_CALCRECT draws nothing and sets rect's right to left + the widest line's width and its
//   bottom to top + the text's height.
// Answers the text's height, or with DT_VCENTER / DT_BOTTOM the distance from rect's top to the
// bottom of the text; 0 on failure. An empty text draws nothing and measures one line high.
PLATFORM_API int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format);
