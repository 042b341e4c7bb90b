#include <platform/user/resources/module.h>

#include <dlfcn.h>
#include <link.h>

namespace platform {

HMODULE ModuleFromAddress(const void* address) {
    Dl_info info{};
    if (!address || dladdr(address, &info) == 0) return nullptr;
    return static_cast<HMODULE>(info.dli_fbase);
}

HMODULE ProgramModule() {
    // The first object that dl_iterate_phdr reports is the program. Asking dladdr about the
    // start of its first loadable segment gives the same handle as any address inside it.
    struct Found {
        const void* address = nullptr;
    } found;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int {
            ElfW(Addr) lowest = ~ElfW(Addr){0};
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& ph = info->dlpi_phdr[i];
                if (ph.p_type == PT_LOAD && ph.p_vaddr < lowest) lowest = ph.p_vaddr;
            }
            if (lowest != ~ElfW(Addr){0}) {
                static_cast<Found*>(data)->address =
                    reinterpret_cast<const void*>(info->dlpi_addr + lowest);
            }
            return 1;  // only the first entry
        },
        &found);
    return ModuleFromAddress(found.address);
}

}  // namespace platform
