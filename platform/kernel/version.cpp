#include <platform/kernel/version.h>

#include <atomic>

namespace {
std::atomic<platform::VersionFamily> g_family{platform::VersionFamily::NT};
}

DWORD GetVersion() {
    if (g_family.load() == platform::VersionFamily::Win9x)
        return 0x80000000u | (2222u << 16) | (10u << 8) | 4u;
    return (2600u << 16) | (1u << 8) | 5u;
}

namespace platform {
void SetVersionFamilyForTesting(VersionFamily family) {
    g_family.store(family);
}
}  // namespace platform
