#include <platform/gdi/text/internal/font_config.h>
#include <platform/gdi/text/internal/font_files.h>

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace platform::gdi {
namespace {

constexpr const char* kFileName = "corvane-fonts.conf";

// The folder of the shared object this function lives in.
std::filesystem::path LibraryFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&LoadFontConfig), &info) == 0 || !info.dli_fname) {
        return {};
    }
    return std::filesystem::path(info.dli_fname).parent_path();
}

std::vector<std::filesystem::path> Candidates() {
    std::vector<std::filesystem::path> out;
    if (auto folder = LibraryFolder(); !folder.empty()) {
        out.push_back((folder / CORVANE_DATA_FROM_LIBRARY / kFileName).lexically_normal());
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
