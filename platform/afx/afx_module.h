#pragma once
// Module state and extension libraries.
//
// A module state holds the instance and resource handles that resource lookups start from, the
// list of run-time classes registered for it and the extension libraries (CDynLinkLibrary
// objects) linked into it. There is one application module state for the process; the program
// and its extension libraries share it. Each thread has a current module state (the
// application's unless AFX_MANAGE_STATE switched it).
//
// An extension library follows this protocol in its load and unload functions:
//   load, before its static objects are built:  AfxSetAsideModuleLists();
//   load, after them:   AfxInitExtensionModule(module, handle), then new CDynLinkLibrary(module);
//   unload:             AfxTermExtensionModule(module), which deletes that CDynLinkLibrary.
// Setting aside lets the library's own classes gather on a list of their own, which its
// CDynLinkLibrary then carries. The lists are guarded, so libraries may load on any thread.
#include <vector>

#include <platform/afx/afx_object.h>
#include <platform/base/export.h>
#include <platform/base/types.h>

class CDynLinkLibrary;

struct PLATFORM_API AFX_MODULE_STATE {
    // Both handles start as `instance`.
    explicit AFX_MODULE_STATE(HINSTANCE instance);
    AFX_MODULE_STATE(const AFX_MODULE_STATE&) = delete;
    AFX_MODULE_STATE& operator=(const AFX_MODULE_STATE&) = delete;

    HINSTANCE m_hCurrentInstanceHandle;
    HINSTANCE m_hCurrentResourceHandle;
    // A system module's own resources are not searched by AfxFindResourceHandle.
    BOOL m_bSystem = FALSE;

    CRuntimeClass* m_pFirstClass = nullptr;  // classes registered here, newest first
    CRuntimeClass* m_pClassInit = nullptr;   // the list set aside during an extension's load
    bool m_bClassListSetAside = false;
    std::vector<CDynLinkLibrary*> m_libraryList;  // in registration order
};

// The program's module state; never destroyed, so unload code may still reach it.
PLATFORM_API AFX_MODULE_STATE* AfxGetAppModuleState();
// The calling thread's current module state.
PLATFORM_API AFX_MODULE_STATE* AfxGetModuleState();
// Makes `state` current for the calling thread (null: the application's); returns the previous.
PLATFORM_API AFX_MODULE_STATE* AfxSetModuleState(AFX_MODULE_STATE* state);

// Switches the thread's module state for its own lifetime.
class PLATFORM_API AFX_MAINTAIN_STATE2 {
public:
    explicit AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* state);
    ~AFX_MAINTAIN_STATE2();
    AFX_MAINTAIN_STATE2(const AFX_MAINTAIN_STATE2&) = delete;
    AFX_MAINTAIN_STATE2& operator=(const AFX_MAINTAIN_STATE2&) = delete;

private:
    AFX_MODULE_STATE* m_pPrevious;
};
#define AFX_MANAGE_STATE(state) AFX_MAINTAIN_STATE2 afxManageState_(state)

PLATFORM_API HINSTANCE AfxGetInstanceHandle();
PLATFORM_API HINSTANCE AfxGetResourceHandle();
PLATFORM_API void AfxSetResourceHandle(HINSTANCE resource);

// The module whose resources hold (type, name): the current module state's resource handle
// first, then the extension libraries in the order they registered. When none holds it, the
// answer is AfxGetResourceHandle(), so that a load from it fails cleanly.
PLATFORM_API HINSTANCE AfxFindResourceHandle(LPCWSTR name, LPCWSTR type);

struct AFX_EXTENSION_MODULE {
    BOOL bInitialized = FALSE;
    HMODULE hModule = nullptr;
    HMODULE hResource = nullptr;
    CRuntimeClass* pFirstSharedClass = nullptr;  // the library's classes, set aside at load
};

// Puts the current module state's class list aside, so that the classes an extension library
// registers while its static objects are built form a list of their own.
PLATFORM_API void AfxSetAsideModuleLists();
// Takes the classes registered since AfxSetAsideModuleLists into `state` and restores the list
// that was set aside. FALSE for a null module handle. Initialising twice is harmless.
PLATFORM_API BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE module);
// Deletes the CDynLinkLibrary objects of this module (of every module when `all`), which unlinks
// their classes and resources, and marks `state` uninitialised.
PLATFORM_API void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL all = FALSE);

// Links an extension library's classes and resources into the current module state's search
// chain for as long as it lives. Allocate it with new; AfxTermExtensionModule deletes it.
class PLATFORM_API CDynLinkLibrary : public CCmdTarget {
    DECLARE_DYNAMIC(CDynLinkLibrary)
public:
    explicit CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL system = FALSE);
    CDynLinkLibrary(HINSTANCE module, HINSTANCE resource);
    ~CDynLinkLibrary() override;

    HMODULE m_hModule;
    HMODULE m_hResource;
    CRuntimeClass* m_pFirstClass;  // this library's run-time classes
    BOOL m_bSystem;

private:
    AFX_MODULE_STATE* m_pModuleState;  // the state it linked itself into
};
