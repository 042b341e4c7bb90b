#include <platform/user/display/internal/driver_modules.h>

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace platform::display {
namespace {

bool IsDriverName(const std::string& name) {
    if (name.empty()) return false;
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

// corvane-display beside the shared object this function lives in.
std::filesystem::path ModuleFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&LoadDriverModule), &info) == 0 || !info.dli_fname) {
        return {};
    }
    return std::filesystem::path(info.dli_fname).parent_path() / "corvane-display";
}

}  // namespace

BackendFactory LoadDriverModule(const std::string& name, std::string& problem) {
    const std::string driver = "display driver \"" + name + "\"";
    if (!IsDriverName(name)) {
        problem = driver + ": not a driver's name (letters, digits, '-' and '_')";
        return nullptr;
    }
    const std::filesystem::path folder = ModuleFolder();
    if (folder.empty()) {
        problem = driver + ": the folder of the display drivers is unknown";
        return nullptr;
    }
    const std::filesystem::path file = folder / (name + ".so");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        problem = driver + ": no module " + file.string() + " (not built or not installed)";
        return nullptr;
    }
    // Never closed: the driver's libraries keep state of their own until the process ends.
    void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* why = dlerror();
        problem = driver + ": " + file.string() + " does not load: " + (why ? why : "?");
        return nullptr;
    }
    using Entry = BackendFactory (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(module, CORVANE_DISPLAY_DRIVER_ENTRY_NAME));
    BackendFactory factory = entry ? entry() : nullptr;
    if (!factory) {
        problem = driver + ": " + file.string() + " is not a display driver of this version (no " +
                  CORVANE_DISPLAY_DRIVER_ENTRY_NAME + ")";
        return nullptr;
    }
    return factory;
}

}  // namespace platform::display
