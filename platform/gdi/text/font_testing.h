#pragma once
// What tests need to know about fonts. Not for production code.
#include <platform/base/export.h>
#include <platform/base/types.h>

#include <string>
#include <vector>

namespace platform {

// Where the glyphs of the font selected into a context come from.
struct FontSourceForTesting {
    std::string file;   // the font file chosen
    int faceIndex = 0;  // the face within a collection
    std::string family;
    int pixelSize = 0;   // em size in pixels
    int strikeSize = 0;  // the embedded bitmap strike in use, 0 when drawn from outlines
};
// False for a bad context or when no face can be loaded.
PLATFORM_API bool GetFontSourceForTesting(HDC dc, FontSourceForTesting* source);

// The font set text is drawn from.
struct FontSetForTesting {
    std::string configFile;          // the fontconfig configuration, "" when none could be loaded
    std::string folder;              // where the platform's font files were looked for
    std::vector<std::string> files;  // the font files in the set, empty when there is none
};
PLATFORM_API FontSetForTesting GetFontSetForTesting();

}  // namespace platform
