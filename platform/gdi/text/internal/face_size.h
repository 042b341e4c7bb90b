#pragma once
// How a FreeType face is sized for a logical height, the metrics that size gives, and the
// character set a face realizes. Internal to GDI.
//
// A positive logical height is the cell (ascent + descent), a negative one the character (em)
// height. Scalable faces take their ascent and descent from the design (OS/2 clipping metrics,
// else hhea): for a cell of n pixels, the em is n scaled by the design's em over its ascent plus
// descent, the ascent is n scaled likewise, and the descent is the rest, so that the cell is n
// exactly; for an em of n pixels, ascent and descent are each scaled and rounded.
//
// An embedded bitmap strike of n pixels draws a size of n pixels whenever the face has one: for
// an em of n, or for a cell of n. Its cell is its em, as on the original's bitmap Song face: the
// strike's own ascent, and the rest of the n pixels below the baseline. A cell that no strike
// has gives the em from the design, drawn from a strike of that em if there is one.
#include <platform/base/types.h>
#include <platform/gdi/text/internal/font_engine.h>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace platform::gdi {

struct FaceSize {
    int ppem = 0;     // the em in pixels
    int strike = -1;  // the embedded bitmap strike drawn from, -1 for outlines
    int cell = 0;     // the cell in pixels; 0: as the design's ascent and descent give it
};
// em > 0: a character height; else cell > 0: a cell height.
FaceSize ChooseFaceSize(FT_Face face, int em, int cell);

// Sets the size on the face; false when FreeType refuses it.
bool ApplyFaceSize(FT_Face face, const FaceSize& size);

// The metrics of a face once ApplyFaceSize has set the size.
FontMetrics MeasureFaceSize(FT_Face face, const FaceSize& size);

// The character set a face realizes for the one asked (lfCharSet): the asked one when the face
// has it; otherwise, and for DEFAULT_CHARSET, GB2312 when the face has it (as on the original's
// Chinese systems), else ANSI, else SYMBOL.
BYTE RealizedCharSet(FT_Face face, BYTE asked);

}  // namespace platform::gdi
