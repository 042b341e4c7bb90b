#include <platform/gdi/text/internal/face_size.h>
#include <platform/gdi/text/internal/font_config.h>
#include <platform/gdi/text/internal/font_engine.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

#include <platform/base/utf8.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <set>

namespace platform::gdi {

// One FreeType face set to one pixel size, with its rendered glyphs.
class SizedFace {
public:
    ~SizedFace();

    FT_Face face = nullptr;
    std::string file;
    int index = 0;
    std::string family;
    int ppem = 0;
    int strike = -1;  // the selected embedded bitmap strike, -1 for outlines
    bool grey = false;
    FontMetrics metrics;

    const Glyph& GlyphAt(std::uint32_t glyphIndex);
    void TrimIfFull();

private:
    std::unordered_map<std::uint32_t, Glyph> glyphs_;
    std::size_t glyphBytes_ = 0;
};

namespace {

constexpr std::size_t kMaxFaces = 32;
constexpr std::size_t kMaxRealizations = 64;
constexpr std::size_t kMaxGlyphsPerFace = 2048;
constexpr std::size_t kMaxGlyphBytesPerFace = std::size_t{8} << 20;
constexpr std::size_t kMaxResolvedPerFont = 4096;
constexpr long long kMaxGlyphPixels = std::size_t{16} << 20;

struct Engine {
    std::recursive_mutex lock;
    bool started = false;
    FT_Library library = nullptr;
    FcConfig* config = nullptr;
    std::string configFile;
    std::string folder;
    std::unordered_map<std::string, std::shared_ptr<SizedFace>> faces;
    std::unordered_map<std::string, std::shared_ptr<RealizedFont>> realizations;
};

// Never destroyed: fonts held by GDI objects may be released during process exit.
Engine& TheEngine() {
    static Engine* engine = new Engine;
    return *engine;
}

// Frees the fontconfig configuration when the process exits; fonts realized by then keep
// working, new ones fail. FreeType stays, since fonts may still be freed after this runs.
struct ConfigCloser {
    ~ConfigCloser() {
        Engine& e = TheEngine();
        std::lock_guard lock(e.lock);
        if (e.config) FcConfigDestroy(e.config);
        e.config = nullptr;
    }
};

// With the lock held. False when FreeType or fontconfig cannot start (or has been closed).
bool Start(Engine& e) {
    if (!e.started) {
        e.started = true;
        if (FT_Init_FreeType(&e.library) != 0) e.library = nullptr;
        LoadedFontConfig loaded = LoadFontConfig();
        e.config = loaded.config;
        e.configFile = std::move(loaded.file);
        e.folder = std::move(loaded.folder);
        // Once per process, before the first text is drawn (or fails to be).
        if (!loaded.problem.empty()) std::fprintf(stderr, "%s\n", loaded.problem.c_str());
        static ConfigCloser closer;
    }
    return e.library && e.config;
}

// Opens a face at an em size (em > 0) or a cell height (cell > 0); null when it cannot.
std::shared_ptr<SizedFace> OpenFace(Engine& e, const std::string& file, int index,
                                    const std::string& family, int em, int cell, bool grey) {
    const std::string key = file + '\n' + std::to_string(index) + '\n' + std::to_string(em) + '\n' +
                            std::to_string(cell) + (grey ? "g" : "m");
    if (auto it = e.faces.find(key); it != e.faces.end()) return it->second;

    auto sized = std::make_shared<SizedFace>();
    if (FT_New_Face(e.library, file.c_str(), index, &sized->face) != 0) {
        sized->face = nullptr;
        return nullptr;
    }
    const FaceSize size = ChooseFaceSize(sized->face, em, cell);
    if (!ApplyFaceSize(sized->face, size)) return nullptr;
    sized->file = file;
    sized->index = index;
    sized->family = family;
    sized->ppem = size.ppem;
    sized->strike = size.strike;
    sized->grey = grey;
    sized->metrics = MeasureFaceSize(sized->face, size);
    if (e.faces.size() >= kMaxFaces) e.faces.clear();
    e.faces.emplace(key, sized);
    return sized;
}

// Copies a rendered FreeType bitmap into a coverage mask.
void CopyCoverage(const FT_Bitmap& source, bool grey, Glyph& g) {
    FT_Bitmap converted;
    FT_Bitmap_Init(&converted);
    const FT_Bitmap* b = &source;
    FT_Library library = TheEngine().library;
    const bool direct = source.pixel_mode == FT_PIXEL_MODE_MONO ||
                        source.pixel_mode == FT_PIXEL_MODE_GRAY ||
                        source.pixel_mode == FT_PIXEL_MODE_BGRA;
    if (!direct) {
        if (FT_Bitmap_Convert(library, &source, &converted, 1) != 0) return;
        b = &converted;
    }
    g.width = static_cast<int>(b->width);
    g.height = static_cast<int>(b->rows);
    g.coverage.assign(static_cast<std::size_t>(g.width) * g.height, 0);
    const int levels =
        b->pixel_mode == FT_PIXEL_MODE_GRAY && b->num_grays > 1 ? b->num_grays - 1 : 255;
    for (int y = 0; y < g.height; ++y) {
        // A negative pitch means the rows are stored bottom-up.
        const unsigned char* row =
            b->pitch >= 0 ? b->buffer + static_cast<std::ptrdiff_t>(y) * b->pitch
                          : b->buffer + static_cast<std::ptrdiff_t>(g.height - 1 - y) * -b->pitch;
        std::uint8_t* out = g.coverage.data() + static_cast<std::size_t>(y) * g.width;
        for (int x = 0; x < g.width; ++x) {
            int v;
            switch (b->pixel_mode) {
                case FT_PIXEL_MODE_MONO:
                    v = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
                    break;
                case FT_PIXEL_MODE_BGRA:
                    v = row[4 * x + 3];
                    break;
                default:
                    v = row[x] * 255 / levels;
                    break;
            }
            // One-bit text stays one-bit whatever the face stores.
            out[x] = static_cast<std::uint8_t>(grey ? v : (v >= 128 ? 255 : 0));
        }
    }
    FT_Bitmap_Done(library, &converted);
}

bool Grey(const LOGFONTW& font) {
    return font.lfQuality == ANTIALIASED_QUALITY || font.lfQuality == CLEARTYPE_QUALITY;
}

// What decides a realization; face names compare without regard to case, as fontconfig's do.
std::string RealizationKey(const LOGFONTW& font, const std::string& face) {
    std::string key;
    for (char c : face) key += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    key += '\n' + std::to_string(font.lfHeight) + ',' + std::to_string(font.lfWeight) + ',' +
           std::to_string(font.lfItalic != 0) + std::to_string(font.lfUnderline != 0) +
           std::to_string(font.lfStrikeOut != 0) + std::to_string(Grey(font)) + ',' +
           std::to_string(font.lfPitchAndFamily) + ',' + std::to_string(font.lfCharSet);
    return key;
}

FcPattern* PatternFor(const LOGFONTW& font, const std::string& face) {
    FcPattern* p = FcPatternCreate();
    if (!p) return nullptr;
    if (!face.empty()) {
        FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
    }
    // The pitch and family hints name a generic family to try after the face.
    const int family = font.lfPitchAndFamily & 0xF0;
    const char* generic = nullptr;
    if ((font.lfPitchAndFamily & 3) == FIXED_PITCH || family == FF_MODERN) {
        generic = "monospace";
    } else if (family == FF_ROMAN) {
        generic = "serif";
    }
    if (generic) FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(generic));
    const int weight = font.lfWeight <= 0 ? FW_NORMAL : std::min<LONG>(font.lfWeight, 1000);
    FcPatternAddInteger(p, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(p, FC_SLANT, font.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // The language ranks faces after strongly bound names; fixed here, so that the locale does
    // not choose. A GB2312 font prefers a face that has the charset, as the original's mapper.
    const char* lang = font.lfCharSet == GB2312_CHARSET ? "zh-cn" : "en";
    FcPatternAddString(p, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
    return p;
}

}  // namespace

// ---- SizedFace ----

SizedFace::~SizedFace() {
    std::lock_guard lock(TheEngine().lock);
    if (face) FT_Done_Face(face);
}

const Glyph& SizedFace::GlyphAt(std::uint32_t glyphIndex) {
    if (auto it = glyphs_.find(glyphIndex); it != glyphs_.end()) return it->second;
    Glyph g;
    FT_Int32 flags = grey ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO;
    if (strike < 0) flags |= FT_LOAD_NO_BITMAP;
    if (FT_Load_Glyph(face, glyphIndex, flags) == 0) {
        FT_GlyphSlot slot = face->glyph;
        g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        const bool rendered =
            slot->format == FT_GLYPH_FORMAT_BITMAP ||
            FT_Render_Glyph(slot, grey ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) == 0;
        const long long pixels =
            static_cast<long long>(slot->bitmap.width) * static_cast<long long>(slot->bitmap.rows);
        if (rendered && pixels > 0 && pixels <= kMaxGlyphPixels) {
            CopyCoverage(slot->bitmap, grey, g);
            g.left = slot->bitmap_left;
            g.top = slot->bitmap_top;
        }
    } else {
        g.advance = std::max(1, ppem / 2);  // an unloadable glyph still moves the pen
    }
    glyphBytes_ += g.coverage.size();
    return glyphs_.emplace(glyphIndex, std::move(g)).first->second;
}

void SizedFace::TrimIfFull() {
    if (glyphs_.size() >= kMaxGlyphsPerFace || glyphBytes_ >= kMaxGlyphBytesPerFace) {
        glyphs_.clear();
        glyphBytes_ = 0;
    }
}

// ---- RealizedFont ----

RealizedFont::~RealizedFont() {
    std::lock_guard lock(TheEngine().lock);
    resolved_.clear();
    fallbackFaces_.clear();
    primary_.reset();
}

FontSource RealizedFont::Source() const {
    FontSource s;
    s.file = primary_->file;
    s.faceIndex = primary_->index;
    s.family = primary_->family;
    s.pixelSize = primary_->ppem;
    s.strikeSize = primary_->strike >= 0 ? primary_->ppem : 0;
    return s;
}

RealizedFont::Resolved RealizedFont::Resolve(char32_t c) {
    if (const FT_UInt g = FT_Get_Char_Index(primary_->face, c); g != 0) {
        return {primary_.get(), g};
    }
    if (auto it = resolved_.find(c); it != resolved_.end()) return it->second;
    if (resolved_.size() >= kMaxResolvedPerFont) resolved_.clear();

    Resolved r{primary_.get(), 0};  // the missing-glyph box
    Engine& e = TheEngine();
    for (std::size_t i = 0; i < fallbacks_.size(); ++i) {
        if (!fallbackTried_[i]) {
            fallbackTried_[i] = true;
            // Sized as the logical font asks, so that a character looks the same in every face
            // that falls back to this one.
            const RankedFace& f = fallbacks_[i];
            fallbackFaces_[i] = OpenFace(e, f.file, f.index, f.family, em_, cell_, grey_);
        }
        if (SizedFace* face = fallbackFaces_[i].get()) {
            if (const FT_UInt g = FT_Get_Char_Index(face->face, c); g != 0) {
                r = {face, g};
                break;
            }
        }
    }
    resolved_.emplace(c, r);
    return r;
}

const Glyph& RealizedFont::GlyphFor(char32_t c) {
    std::lock_guard lock(TheEngine().lock);
    const Resolved r = Resolve(c);
    return r.face->GlyphAt(r.glyph);
}

void RealizedFont::Trim() {
    std::lock_guard lock(TheEngine().lock);
    primary_->TrimIfFull();
    for (auto& face : fallbackFaces_) {
        if (face) face->TrimIfFull();
    }
}

std::shared_ptr<RealizedFont> RealizeFont(const LOGFONTW& font) {
    Engine& e = TheEngine();
    std::lock_guard lock(e.lock);
    if (!Start(e)) return nullptr;
    std::size_t faceLength = 0;
    while (faceLength < LF_FACESIZE && font.lfFaceName[faceLength]) ++faceLength;
    const std::string face = platform::ToUtf8(std::wstring_view(font.lfFaceName, faceLength));
    const std::string key = RealizationKey(font, face);
    if (auto it = e.realizations.find(key); it != e.realizations.end()) return it->second;

    FcPattern* pattern = PatternFor(font, face);
    if (!pattern) return nullptr;
    FcConfigSubstitute(e.config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* set = FcFontSort(e.config, pattern, FcTrue, nullptr, &result);
    FcPatternDestroy(pattern);
    if (!set) return nullptr;
    // Copied out, so that no fontconfig object outlives the configuration.
    std::vector<RankedFace> ranked;
    for (int i = 0; i < set->nfont; ++i) {
        FcChar8* file = nullptr;
        int index = 0;
        FcChar8* family = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
        FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
        FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family);
        ranked.push_back({reinterpret_cast<const char*>(file), index,
                          family ? reinterpret_cast<const char*>(family) : ""});
    }
    FcFontSetDestroy(set);

    int em = 0, cell = 0;
    if (font.lfHeight < 0) {
        em = static_cast<int>(
            std::min<long long>(-static_cast<long long>(font.lfHeight), kMaxPixelHeight));
    } else if (font.lfHeight > 0) {
        cell = std::min<int>(font.lfHeight, kMaxPixelHeight);
    } else {
        em = kDefaultPixelHeight;
    }
    const bool grey = Grey(font);

    std::shared_ptr<RealizedFont> realized(new RealizedFont);
    std::size_t next = 0;
    while (next < ranked.size() && !realized->primary_) {
        const RankedFace& f = ranked[next++];
        realized->primary_ = OpenFace(e, f.file, f.index, f.family, em, cell, grey);
    }
    if (!realized->primary_) return nullptr;
    realized->em_ = em;
    realized->cell_ = cell;
    realized->fallbacks_.assign(ranked.begin() + static_cast<std::ptrdiff_t>(next), ranked.end());
    realized->fallbackFaces_.resize(realized->fallbacks_.size());
    realized->fallbackTried_.resize(realized->fallbacks_.size(), false);
    realized->grey_ = grey;
    realized->underline_ = font.lfUnderline != 0;
    realized->strikeOut_ = font.lfStrikeOut != 0;
    realized->metrics_ = realized->primary_->metrics;
    realized->charSet_ = RealizedCharSet(realized->primary_->face, font.lfCharSet);
    if (e.realizations.size() >= kMaxRealizations) e.realizations.clear();
    e.realizations.emplace(key, realized);
    return realized;
}

FontSetDescription DescribeFontSet() {
    Engine& e = TheEngine();
    std::lock_guard lock(e.lock);
    const bool started = Start(e);
    FontSetDescription out{e.configFile, e.folder, {}};
    if (!started) return out;
    // What fontconfig holds, not what was given to it.
    FcPattern* all = FcPatternCreate();
    FcObjectSet* fields = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* fonts = all && fields ? FcFontList(e.config, all, fields) : nullptr;
    std::set<std::string> files;
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch) {
            files.insert(reinterpret_cast<const char*>(file));
        }
    }
    out.files.assign(files.begin(), files.end());
    if (fonts) FcFontSetDestroy(fonts);
    if (fields) FcObjectSetDestroy(fields);
    if (all) FcPatternDestroy(all);
    return out;
}

}  // namespace platform::gdi
