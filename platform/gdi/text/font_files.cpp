#include <platform/gdi/text/internal/font_files.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

namespace platform::gdi {
namespace {

constexpr const char* kDefaultFolder = "/usr/share/fonts";
// Deep enough for any font tree; a symbolic link that loops ends here.
constexpr int kMaxDepth = 16;

}  // namespace

const std::vector<FontFile>& PlatformFontFiles() {
    static const std::vector<FontFile> files = {
        {"uming.ttc", "fonts-arphic-uming"},
        {"DejaVuSansCondensed.ttf", "fonts-dejavu-extra"},
        {"DejaVuSansCondensed-Bold.ttf", "fonts-dejavu-extra"},
        {"DejaVuSans.ttf", "fonts-dejavu-core"},
        {"DejaVuSans-Bold.ttf", "fonts-dejavu-core"},
        {"DejaVuSerif.ttf", "fonts-dejavu-core"},
        {"DejaVuSerif-Bold.ttf", "fonts-dejavu-core"},
        {"DejaVuSansMono.ttf", "fonts-dejavu-core"},
        {"DejaVuSansMono-Bold.ttf", "fonts-dejavu-core"},
    };
    return files;
}

std::string FontFolder() {
    const char* folder = std::getenv("CORVANE_FONT_DIR");
    return folder && *folder ? folder : kDefaultFolder;
}

FoundFontFiles FindFontFiles(const std::string& folder) {
    std::map<std::string, std::string> first;  // file name -> first path in byte order
    for (const FontFile& f : PlatformFontFiles()) first.emplace(f.name, std::string());
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::recursive_directory_iterator it(folder,
                                        fs::directory_options::follow_directory_symlink |
                                            fs::directory_options::skip_permission_denied,
                                        ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it.depth() >= kMaxDepth) it.disable_recursion_pending();
        const auto found = first.find(it->path().filename().string());
        if (found == first.end() || !it->is_regular_file(ec)) continue;
        const std::string path = it->path().string();
        if (found->second.empty() || path < found->second) found->second = path;
    }
    FoundFontFiles out;
    for (const FontFile& f : PlatformFontFiles()) {
        const std::string& path = first[f.name];
        if (path.empty()) {
            out.missing.push_back(f);
        } else {
            out.paths.push_back(path);
        }
    }
    return out;
}

std::string MissingFontsLine(const std::string& folder, const std::vector<FontFile>& missing,
                             bool none) {
    if (missing.empty() && !none) return "";
    std::string names, packages;
    std::set<std::string> listed;
    for (const FontFile& f : missing) {
        names += (names.empty() ? "" : ", ") + std::string(f.name);
        if (listed.insert(f.package).second) packages += std::string(" ") + f.package;
    }
    std::string line = "corvane fonts: ";
    line +=
        none ? "no font to draw text with: " : "some text is drawn in other faces or as boxes: ";
    line += names + (missing.size() == 1 ? " is" : " are") + " missing from " + folder;
    line += "; install with: apt-get install" + packages;
    line += " (or set CORVANE_FONT_DIR to a folder that holds them)";
    return line;
}

}  // namespace platform::gdi
