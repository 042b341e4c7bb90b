// CorvaneUI's load and unload: what an extension library of the class library does on attach
// and detach, and nothing else.
#include <platform/afx/afx_module.h>
#include <platform/user/resources/module.h>

namespace {

AFX_EXTENSION_MODULE g_corvaneUiModule;

// Runs before this library's static objects are built, so that the run-time classes they
// register gather on a list of the library's own.
__attribute__((constructor(101))) void SetAsideBeforeStatics() {
    AfxSetAsideModuleLists();
}

// Runs after them (default priority comes last).
__attribute__((constructor)) void Attach() {
    const HMODULE self = platform::ModuleFromAddress(&g_corvaneUiModule);
    if (!AfxInitExtensionModule(g_corvaneUiModule, self)) return;  // stays unlinked
    new CDynLinkLibrary(g_corvaneUiModule);
}

__attribute__((destructor)) void Detach() {
    AfxTermExtensionModule(g_corvaneUiModule);
}

}  // namespace
