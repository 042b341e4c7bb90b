#include <platform/gdi/text/internal/font_config.h>

#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#include <vector>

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
    if (auto folder = LibraryFolder(); !folder.empty()) out.push_back(folder / kFileName);
#ifdef CORVANE_FONTS_SOURCE_DIR
    out.push_back(std::filesystem::path(CORVANE_FONTS_SOURCE_DIR) / kFileName);
#endif
    return out;
}

}  // namespace

LoadedFontConfig LoadFontConfig() {
    for (const auto& path : Candidates()) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) continue;
        FcConfig* config = FcConfigCreate();
        if (!config) break;
        const auto* name = reinterpret_cast<const FcChar8*>(path.c_str());
        if (FcConfigParseAndLoad(config, name, FcTrue) && FcConfigBuildFonts(config)) {
            return {config, path.string()};
        }
        FcConfigDestroy(config);
    }
    return {FcInitLoadConfigAndFonts(), {}};
}

}  // namespace platform::gdi
