#pragma once
// Logical fonts: CreateFontW / CreateFontIndirectW, the stock fonts and GetTextMetricsW.
//
// A font is an object (object.h): the caller frees it with DeleteObject once no device context
// holds it selected; stock fonts need no freeing. GetObjectW on a font copies its LOGFONTW.
// Selecting a font into a context answers the font it replaces; every context starts with the
// stock DEFAULT_GUI_FONT ("MS Sans Serif", 8 points: a character height of 11 pixels).
//
// Heights: a positive lfHeight is the cell height (tmHeight = ascent + descent), a negative one
// the character (em) height (tmHeight - tmInternalLeading), 0 the default (an 11-pixel character
// height). A face's embedded bitmap strike of the asked size draws it, and a strike's cell is its
// em, as on the original's bitmap Song face: "宋体" at 12 draws the 12-pixel strike in a 12-pixel
// cell, for either sign.
//
// Faces: text is drawn only from the platform's own font files (AR PL UMing CN from
// fonts-arphic-uming, DejaVu Sans, Serif and Sans Mono from fonts-dejavu-core, DejaVu Sans
// Condensed from fonts-dejavu-extra), found by name under /usr/share/fonts, or under
// $CORVANE_FONT_DIR when that is set; fontconfig ranks them with the platform's configuration
// alone, never the system's, so nothing else installed can take their place. "宋体" and
// "SimSun" are AR PL UMing CN; "MS Sans Serif" is DejaVu Sans Condensed, which measures as the
// original (dialog base units of 6 x 13 at 8 points); other names are DejaVu Sans, or DejaVu
// Serif or Sans Mono by their pitch and family. Characters a face lacks come from AR PL UMing CN,
// sized for the same logical height, so that CJK text looks the same in every face. When the
// files are missing, the first text call writes one line to standard error naming them and the
// packages that install them; with none at all, text calls fail.
//
// tmCharSet is the realized character set: the asked one where the face has it; for
// DEFAULT_CHARSET, and where the face lacks it, GB2312_CHARSET from a face that has it (as on
// the original's Chinese systems), else ANSI_CHARSET.
#include <platform/base/export.h>
#include <platform/base/types.h>

#define LF_FACESIZE 32

// Weights.
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900

// Character sets.
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define GB2312_CHARSET 134
#define OEM_CHARSET 255

// Precisions, qualities, pitches and families: accepted and kept, not used for matching
// except ANTIALIASED_QUALITY and CLEARTYPE_QUALITY, which draw with grey levels.
#define OUT_DEFAULT_PRECIS 0
#define OUT_TT_PRECIS 4
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30

// Stock fonts (GetStockObject).
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17

// TEXTMETRICW tmPitchAndFamily bits.
#define TMPF_FIXED_PITCH 0x01  // set for a variable-pitch font, as the original has it
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04

struct LOGFONTW {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
};
using LPLOGFONTW = LOGFONTW*;

struct TEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
using LPTEXTMETRICW = TEXTMETRICW*;

// A new font (a null or empty face name means the default face); NULL only when the handle
// table is full. Nothing is looked up until the font is first used. Escapement, orientation and
// lfWidth are kept, but text is always drawn upright at the face's own width.
PLATFORM_API HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight,
                               DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                               DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                               DWORD pitchAndFamily, LPCWSTR faceName);
// NULL for a null description.
PLATFORM_API HFONT CreateFontIndirectW(const LOGFONTW* font);

// Metrics of the font selected into the context; FALSE for a bad context or null argument.
PLATFORM_API BOOL GetTextMetricsW(HDC dc, LPTEXTMETRICW metrics);
// Copies the selected font's face name (at most count characters with the terminator) and
// answers the characters copied; with a null buffer, the length including the terminator.
PLATFORM_API int GetTextFaceW(HDC dc, int count, LPWSTR faceName);
