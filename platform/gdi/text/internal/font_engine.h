#pragma once
// The font engine behind logical fonts: fontconfig ranks the faces of the platform's own font
// set (font_config.h), FreeType loads and renders them. Internal to GDI.
//
// A RealizedFont is a LOGFONTW made real: its primary face at one pixel size (face_size.h), its
// metrics and character set, and the faces fontconfig ranks after it, used for characters the
// primary face lacks. Faces,
// realizations and glyphs are cached, each cache bounded (dropped whole when full; whoever
// still holds an entry keeps it alive through its shared_ptr). Every entry point takes the
// engine's own lock, so objects may be released from any thread; drawing callers also hold
// GdiLock(), which keeps the Glyph pointers of one layout valid while it is used.
#include <platform/gdi/text/font.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::gdi {

// One rendered glyph: a coverage mask (0 nothing, 255 full) placed relative to the pen on the
// baseline, and the pen's advance, in whole pixels.
struct Glyph {
    int left = 0;  // mask's left edge from the pen
    int top = 0;   // mask's top row above the baseline
    int width = 0;
    int height = 0;
    int advance = 0;
    std::vector<std::uint8_t> coverage;  // width * height, rows top to bottom
};

class SizedFace;

struct FontMetrics {
    int height = 0;  // ascent + descent
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;
    int externalLeading = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
};

// Where a font's glyphs come from, for tests and diagnostics.
struct FontSource {
    std::string file;
    int faceIndex = 0;
    std::string family;
    int pixelSize = 0;   // the em size in pixels
    int strikeSize = 0;  // the embedded bitmap strike's size, 0 when drawn from outlines
};

// A face as fontconfig ranks it for a logical font.
struct RankedFace {
    std::string file;
    int index = 0;
    std::string family;
};

class RealizedFont {
public:
    ~RealizedFont();
    RealizedFont(const RealizedFont&) = delete;
    RealizedFont& operator=(const RealizedFont&) = delete;

    const FontMetrics& Metrics() const { return metrics_; }
    BYTE CharSet() const { return charSet_; }  // the realized character set
    FontSource Source() const;
    bool Underline() const { return underline_; }
    bool StrikeOut() const { return strikeOut_; }

    // The glyph for a character: from the primary face, else from the first ranked face that
    // has it (sized for the same logical height), else the primary face's missing-glyph box.
    // Valid until the next Trim.
    const Glyph& GlyphFor(char32_t c);
    // Drops glyph caches that have grown past their bound. Call before a layout, never during.
    void Trim();

private:
    friend std::shared_ptr<RealizedFont> RealizeFont(const LOGFONTW& font);
    RealizedFont() = default;

    struct Resolved {
        SizedFace* face;
        std::uint32_t glyph;
    };
    Resolved Resolve(char32_t c);

    FontMetrics metrics_;
    BYTE charSet_ = 0;
    int em_ = 0, cell_ = 0;  // the size asked, for the fallback faces
    std::shared_ptr<SizedFace> primary_;
    bool grey_ = false;
    bool underline_ = false;
    bool strikeOut_ = false;
    std::vector<RankedFace> fallbacks_;                      // ranked after the primary face
    std::vector<std::shared_ptr<SizedFace>> fallbackFaces_;  // by rank, opened on first need
    std::vector<bool> fallbackTried_;
    std::unordered_map<char32_t, Resolved> resolved_;  // characters the primary lacks
};

// The character height used for a logical height of 0.
inline constexpr int kDefaultPixelHeight = 11;
// Heights past this are drawn at it, which keeps glyph masks of a sane size.
inline constexpr int kMaxPixelHeight = 1024;

// The realization of a logical font, shared with every equal LOGFONTW; null only when no face
// at all can be loaded (no fonts installed).
std::shared_ptr<RealizedFont> RealizeFont(const LOGFONTW& font);

// The font set in use, for tests and diagnostics.
struct FontSetDescription {
    std::string configFile;          // "" when none could be loaded
    std::string folder;              // the folder the platform's font files were looked for in
    std::vector<std::string> files;  // the files fontconfig holds, sorted; empty without fonts
};
FontSetDescription DescribeFontSet();

}  // namespace platform::gdi
