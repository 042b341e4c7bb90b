#include <platform/user/resources/module.h>

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include <platform/base/utf8.h>
#include <platform/kernel/error.h>

namespace {

// The start of an object's first loadable segment: an address inside it that dladdr knows.
const void* LoadAddress(const dl_phdr_info& info) {
    ElfW(Addr) lowest = ~ElfW(Addr){0};
    for (int i = 0; i < info.dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info.dlpi_phdr[i];
        if (ph.p_type == PT_LOAD && ph.p_vaddr < lowest) lowest = ph.p_vaddr;
    }
    return lowest == ~ElfW(Addr){0} ? nullptr
                                    : reinterpret_cast<const void*>(info.dlpi_addr + lowest);
}

struct LoadedModule {
    std::string path;
    const void* address;
    bool program;
};

std::string ProgramPath() {
    std::string path(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    path.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return path;
}

std::vector<LoadedModule> LoadedModules() {
    std::vector<LoadedModule> modules;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int {
            auto& list = *static_cast<std::vector<LoadedModule>*>(data);
            const bool program = list.empty();  // the program comes first
            list.push_back(
                {program ? ProgramPath() : info->dlpi_name, LoadAddress(*info), program});
            return 0;
        },
        &modules);
    return modules;
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           SameIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

// Whether a module's file name is `form`, or for a shared library `form` with a version after
// it ("libname.so.1.2" for "libname.so").
bool IsFileOf(std::string_view file, std::string_view form) {
    if (file.size() < form.size() || !SameIgnoringCase(file.substr(0, form.size()), form))
        return false;
    return file.size() == form.size() ||
           (EndsWithIgnoringCase(form, ".so") && file[form.size()] == '.');
}

// Whether a module's file name answers to `wanted`, a name without a path.
bool Answers(std::string_view file, std::string_view wanted, bool program) {
    if (IsFileOf(file, wanted)) return true;
    std::string_view stem = wanted;
    if (EndsWithIgnoringCase(stem, ".dll") || EndsWithIgnoringCase(stem, ".exe")) {
        stem.remove_suffix(4);
    } else if (stem.find('.') != std::string_view::npos) {
        return false;  // an extension of this system's own: only that name
    }
    if (program) return SameIgnoringCase(file, stem);
    return IsFileOf(file, "lib" + std::string(stem) + ".so") ||
           IsFileOf(file, std::string(stem) + ".so");
}

}  // namespace

namespace platform {

HMODULE ModuleFromAddress(const void* address) {
    Dl_info info{};
    if (!address || dladdr(address, &info) == 0) return nullptr;
    return static_cast<HMODULE>(info.dli_fbase);
}

HMODULE ProgramModule() {
    const void* address = nullptr;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int {
            *static_cast<const void**>(data) = LoadAddress(*info);
            return 1;  // the first entry is the program
        },
        &address);
    return ModuleFromAddress(address);
}

}  // namespace platform

HMODULE GetModuleHandleW(LPCWSTR moduleName) {
    if (moduleName == nullptr) return platform::ProgramModule();
    const std::string wanted = platform::ToUtf8(moduleName);
    const bool withPath = wanted.find('/') != std::string::npos;
    for (const LoadedModule& module : LoadedModules()) {
        if (module.path.empty() || module.address == nullptr) continue;
        const bool match =
            withPath ? module.path == wanted
                     : Answers(std::string_view(module.path).substr(module.path.rfind('/') + 1),
                               wanted, module.program);
        if (match) return platform::ModuleFromAddress(module.address);
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}
