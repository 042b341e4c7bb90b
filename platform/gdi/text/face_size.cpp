#include <platform/gdi/text/font.h>
#include <platform/gdi/text/internal/face_size.h>

#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdlib>

namespace platform::gdi {
namespace {

int RoundDiv(long long a, long long b) {
    return b == 0 ? 0 : static_cast<int>((a * 2 + (a >= 0 ? b : -b)) / (2 * b));
}

const TT_OS2* Os2(FT_Face f) {
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
    return os2 && os2->version != 0xFFFF ? os2 : nullptr;
}

// Windows-style ascent and descent in font units: the OS/2 clipping metrics, else hhea.
void DesignAscentDescent(FT_Face f, long& ascent, long& descent) {
    const TT_OS2* os2 = Os2(f);
    if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
        ascent = os2->usWinAscent;
        descent = os2->usWinDescent;
    } else {
        ascent = f->ascender;
        descent = -f->descender;
    }
}

int StrikePixels(FT_Face f, int i) {
    return static_cast<int>((f->available_sizes[i].y_ppem + 32) >> 6);
}

// The strike of exactly `pixels`, -1 when there is none.
int StrikeOf(FT_Face f, int pixels) {
    for (int i = 0; FT_HAS_FIXED_SIZES(f) && i < f->num_fixed_sizes; ++i) {
        if (StrikePixels(f, i) == pixels) return i;
    }
    return -1;
}

// For a face without outlines: the strike nearest to `pixels`.
int NearestStrike(FT_Face f, int pixels) {
    int nearest = 0;
    for (int i = 1; i < f->num_fixed_sizes; ++i) {
        if (std::abs(StrikePixels(f, i) - pixels) < std::abs(StrikePixels(f, nearest) - pixels)) {
            nearest = i;
        }
    }
    return nearest;
}

// The em that gives a cell of `cell` pixels.
int EmForCell(FT_Face f, int cell) {
    long ascent, descent;
    DesignAscentDescent(f, ascent, descent);
    if (!FT_IS_SCALABLE(f) || ascent + descent <= 0) return cell;
    return std::max(1, RoundDiv(static_cast<long long>(cell) * f->units_per_EM, ascent + descent));
}

// Whether the face holds a character set: its OS/2 code page bits, else a telling character.
bool HasCharSet(FT_Face f, BYTE charSet) {
    const TT_OS2* os2 = Os2(f);
    const bool ranges = os2 && os2->version >= 1 && (os2->ulCodePageRange1 != 0);
    switch (charSet) {
        case ANSI_CHARSET:
            return ranges ? (os2->ulCodePageRange1 & (1ul << 0)) != 0
                          : FT_Get_Char_Index(f, U'A') != 0;
        case GB2312_CHARSET:
            return ranges ? (os2->ulCodePageRange1 & (1ul << 18)) != 0
                          : FT_Get_Char_Index(f, U'中') != 0;
        case SYMBOL_CHARSET:
            if (ranges) return (os2->ulCodePageRange1 & (1ul << 31)) != 0;
            for (int i = 0; i < f->num_charmaps; ++i) {
                if (f->charmaps[i]->encoding == FT_ENCODING_MS_SYMBOL) return true;
            }
            return false;
        default:
            return false;
    }
}

}  // namespace

FaceSize ChooseFaceSize(FT_Face f, int em, int cell) {
    FaceSize size;
    const int pixels = std::clamp(em > 0 ? em : cell, 1, kMaxPixelHeight);
    if (const int strike = StrikeOf(f, pixels); strike >= 0) {
        return FaceSize{pixels, strike, pixels};
    }
    if (!FT_IS_SCALABLE(f) && FT_HAS_FIXED_SIZES(f)) {
        const int strike = NearestStrike(f, pixels);
        const int own = StrikePixels(f, strike);
        return FaceSize{own, strike, em > 0 ? own : pixels};
    }
    if (em > 0) {
        size.ppem = pixels;
    } else {
        size.ppem = std::clamp(EmForCell(f, pixels), 1, kMaxPixelHeight);
        size.cell = pixels;
        size.strike = StrikeOf(f, size.ppem);
    }
    return size;
}

bool ApplyFaceSize(FT_Face f, const FaceSize& size) {
    if (size.strike >= 0) return FT_Select_Size(f, size.strike) == 0;
    return FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(size.ppem)) == 0;
}

FontMetrics MeasureFaceSize(FT_Face f, const FaceSize& size) {
    const FT_Size_Metrics& m = f->size->metrics;
    FontMetrics out;
    long ascent = 0, descent = 0;
    DesignAscentDescent(f, ascent, descent);
    const long long upem = f->units_per_EM;
    const bool design = FT_IS_SCALABLE(f) && upem > 0;
    if (size.cell > 0) {
        out.height = size.cell;
        if (size.strike >= 0) {
            out.ascent = static_cast<int>((m.ascender + 63) >> 6);
        } else if (design) {
            out.ascent = RoundDiv(static_cast<long long>(ascent) * size.cell, ascent + descent);
        } else {
            out.ascent = size.cell;
        }
        out.ascent = std::clamp(out.ascent, 0, size.cell);
        out.descent = size.cell - out.ascent;
    } else {
        out.ascent = RoundDiv(static_cast<long long>(ascent) * size.ppem, upem);
        out.descent = RoundDiv(static_cast<long long>(descent) * size.ppem, upem);
        out.height = out.ascent + out.descent;
    }
    out.internalLeading = std::max(0, out.height - size.ppem);
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(f, FT_SFNT_HHEA));
    if (design && hhea) {
        const long gap = hhea->Ascender - hhea->Descender + hhea->Line_Gap - (ascent + descent);
        out.externalLeading = std::max(0, RoundDiv(static_cast<long long>(gap) * size.ppem, upem));
    }
    const TT_OS2* os2 = Os2(f);
    if (os2 && os2->xAvgCharWidth > 0 && upem > 0) {
        out.aveCharWidth = RoundDiv(static_cast<long long>(os2->xAvgCharWidth) * size.ppem, upem);
    } else {
        out.aveCharWidth = std::max(1, size.ppem / 2);
    }
    out.maxCharWidth = std::max(out.aveCharWidth, static_cast<int>((m.max_advance + 63) >> 6));
    return out;
}

BYTE RealizedCharSet(FT_Face f, BYTE asked) {
    if (asked != DEFAULT_CHARSET && HasCharSet(f, asked)) return asked;
    const BYTE order[] = {GB2312_CHARSET, ANSI_CHARSET, SYMBOL_CHARSET};
    for (BYTE charSet : order) {
        if (HasCharSet(f, charSet)) return charSet;
    }
    return ANSI_CHARSET;
}

}  // namespace platform::gdi
