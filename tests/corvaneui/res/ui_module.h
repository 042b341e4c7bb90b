#pragma once
// CorvaneUI's module handle, found through the extension library it linked into the program's
// module state (null when it is not loaded).
#include <dlfcn.h>

#include <cstring>

#include <platform/afx/afx_module.h>

inline HMODULE CorvaneUiModule() {
    for (const CDynLinkLibrary* lib : AfxGetAppModuleState()->m_libraryList) {
        Dl_info info{};
        if (dladdr(lib->m_hModule, &info) && std::strstr(info.dli_fname, "libCorvaneUI")) {
            return lib->m_hModule;
        }
    }
    return nullptr;
}
