#include <platform/gdi/text/internal/font_config.h>
#include <platform/gdi/text/internal/font_files.h>

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace platform::gdi {
namespace {

constexpr const char* kFileName = "corvane-fonts.conf";

// The path of the shared object this function lives in, as the loader opened it.
std::filesystem::path LibraryPath() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&LoadFontConfig), &info) == 0 || !info.dli_fname) {
        return {};
    }
    return info.dli_fname;
}

// The data folder lies at the same place relative to the library folder as when installed:
// from the folder the loader opened the library in, and from where the library really is, since
// the loader may reach it through a link (/lib for /usr/lib on a merged /usr).
std::vector<std::filesystem::path> Candidates() {
    std::vector<std::filesystem::path> out;
    const std::filesystem::path library = LibraryPath();
    std::error_code ec;
    for (const auto& path : {library, std::filesystem::canonical(library, ec)}) {
        if (path.empty()) continue;
        auto file = (path.parent_path() / CORVANE_DATA_FROM_LIBRARY / kFileName).lexically_normal();
        if (out.empty() || out.back() != file) out.push_back(file);
    }
#ifdef CORVANE_FONTS_SOURCE_DIR
    out.push_back(std::filesystem::path(CORVANE_FONTS_SOURCE_DIR) / kFileName);
#endif
    return out;
}

// Our rules alone, with no font yet; null when no candidate parses.
FcConfig* ParseRules(std::string& file, std::string& tried) {
    for (const auto& path : Candidates()) {
        tried += (tried.empty() ? "" : ", ") + path.string();
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) continue;
        FcConfig* config = FcConfigCreate();
        if (!config) return nullptr;
        const auto* name = reinterpret_cast<const FcChar8*>(path.c_str());
        if (FcConfigParseAndLoad(config, name, FcTrue) && FcConfigBuildFonts(config)) {
            file = path.string();
            return config;
        }
        FcConfigDestroy(config);
    }
    return nullptr;
}

}  // namespace

LoadedFontConfig LoadFontConfig() {
    LoadedFontConfig out;
    out.folder = FontFolder();
    std::string tried;
    out.config = ParseRules(out.file, tried);
    if (!out.config) {
        out.problem = "corvane fonts: no font to draw text with: the font configuration " +
                      std::string(kFileName) + " is in none of: " + tried +
                      "; reinstall the library";
        return out;
    }
    FoundFontFiles found = FindFontFiles(out.folder);
    std::size_t added = 0;
    for (const std::string& path : found.paths) {
        if (FcConfigAppFontAddFile(out.config, reinterpret_cast<const FcChar8*>(path.c_str()))) {
            ++added;
            continue;
        }
        // Found but not a font fontconfig can read: as good as missing.
        const std::string name = std::filesystem::path(path).filename().string();
        for (const FontFile& f : PlatformFontFiles()) {
            if (name == f.name) found.missing.push_back(f);
        }
    }
    out.problem = MissingFontsLine(out.folder, found.missing, added == 0);
    if (added == 0) {
        FcConfigDestroy(out.config);
        out.config = nullptr;
    }
    return out;
}

}  // namespace platform::gdi
