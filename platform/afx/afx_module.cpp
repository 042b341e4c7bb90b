#include <platform/afx/afx_module.h>

#include <algorithm>
#include <mutex>

#include <platform/afx/internal/afx_class_list.h>
#include <platform/user/resources/module.h>
#include <platform/user/resources/resource.h>

namespace {

// One lock for the class and library lists of every module state: they change only while
// modules load and unload, and lookups are short.
std::recursive_mutex& ListMutex() {
    static auto* mutex = new std::recursive_mutex;
    return *mutex;
}

thread_local AFX_MODULE_STATE* t_currentState = nullptr;

bool Unlink(CRuntimeClass*& head, CRuntimeClass* cls) {
    for (CRuntimeClass** link = &head; *link; link = &(*link)->m_pNextClass) {
        if (*link == cls) {
            *link = cls->m_pNextClass;
            cls->m_pNextClass = nullptr;
            return true;
        }
    }
    return false;
}

}  // namespace

AFX_MODULE_STATE::AFX_MODULE_STATE(HINSTANCE instance)
    : m_hCurrentInstanceHandle(instance), m_hCurrentResourceHandle(instance) {}

AFX_MODULE_STATE* AfxGetAppModuleState() {
    static AFX_MODULE_STATE* state = new AFX_MODULE_STATE(platform::ProgramModule());
    return state;
}

AFX_MODULE_STATE* AfxGetModuleState() {
    return t_currentState ? t_currentState : AfxGetAppModuleState();
}

AFX_MODULE_STATE* AfxSetModuleState(AFX_MODULE_STATE* state) {
    AFX_MODULE_STATE* previous = AfxGetModuleState();
    t_currentState = state;
    return previous;
}

AFX_MAINTAIN_STATE2::AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* state) : m_pPrevious(t_currentState) {
    t_currentState = state;
}

AFX_MAINTAIN_STATE2::~AFX_MAINTAIN_STATE2() {
    t_currentState = m_pPrevious;
}

HINSTANCE AfxGetInstanceHandle() {
    return AfxGetModuleState()->m_hCurrentInstanceHandle;
}
HINSTANCE AfxGetResourceHandle() {
    return AfxGetModuleState()->m_hCurrentResourceHandle;
}
void AfxSetResourceHandle(HINSTANCE resource) {
    AfxGetModuleState()->m_hCurrentResourceHandle = resource;
}

HINSTANCE AfxFindResourceHandle(LPCWSTR name, LPCWSTR type) {
    AFX_MODULE_STATE* state = AfxGetModuleState();
    if (!state->m_bSystem) {
        HINSTANCE own = AfxGetResourceHandle();
        if (FindResourceW(own, name, type)) return own;
    }
    {
        std::lock_guard lock(ListMutex());
        for (const CDynLinkLibrary* lib : state->m_libraryList) {
            if (!lib->m_bSystem && lib->m_hResource &&
                FindResourceW(lib->m_hResource, name, type)) {
                return lib->m_hResource;
            }
        }
    }
    return AfxGetResourceHandle();
}

void AfxClassInit(CRuntimeClass* cls) {
    AFX_MODULE_STATE* state = AfxGetModuleState();
    std::lock_guard lock(ListMutex());
    cls->m_pNextClass = state->m_pFirstClass;
    state->m_pFirstClass = cls;
}

void AfxClassTerm(CRuntimeClass* cls) {
    AFX_MODULE_STATE* state = AfxGetAppModuleState();
    std::lock_guard lock(ListMutex());
    if (Unlink(state->m_pFirstClass, cls) || Unlink(state->m_pClassInit, cls)) return;
    for (CDynLinkLibrary* lib : state->m_libraryList) {
        if (Unlink(lib->m_pFirstClass, cls)) return;
    }
}

CRuntimeClass* AfxFindRuntimeClass(const std::function<bool(const CRuntimeClass&)>& match) {
    AFX_MODULE_STATE* state = AfxGetModuleState();
    std::lock_guard lock(ListMutex());
    for (CRuntimeClass* c = state->m_pFirstClass; c; c = c->m_pNextClass) {
        if (match(*c)) return c;
    }
    for (const CDynLinkLibrary* lib : state->m_libraryList) {
        for (CRuntimeClass* c = lib->m_pFirstClass; c; c = c->m_pNextClass) {
            if (match(*c)) return c;
        }
    }
    return nullptr;
}

void AfxSetAsideModuleLists() {
    AFX_MODULE_STATE* state = AfxGetModuleState();
    std::lock_guard lock(ListMutex());
    if (state->m_bClassListSetAside) return;  // an attach already in progress keeps its list
    state->m_pClassInit = state->m_pFirstClass;
    state->m_pFirstClass = nullptr;
    state->m_bClassListSetAside = true;
}

BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& ext, HMODULE module) {
    if (!module) return FALSE;
    AFX_MODULE_STATE* state = AfxGetModuleState();
    std::lock_guard lock(ListMutex());
    if (ext.bInitialized) return TRUE;
    ext.hModule = module;
    ext.hResource = module;
    if (state->m_bClassListSetAside) {
        ext.pFirstSharedClass = state->m_pFirstClass;
        state->m_pFirstClass = state->m_pClassInit;
        state->m_pClassInit = nullptr;
        state->m_bClassListSetAside = false;
    }
    ext.bInitialized = TRUE;
    return TRUE;
}

void AfxTermExtensionModule(AFX_EXTENSION_MODULE& ext, BOOL all) {
    if (!ext.bInitialized) return;
    AFX_MODULE_STATE* state = AfxGetModuleState();
    std::lock_guard lock(ListMutex());
    std::vector<CDynLinkLibrary*> doomed;
    for (CDynLinkLibrary* lib : state->m_libraryList) {
        if (all || lib->m_hModule == ext.hModule) doomed.push_back(lib);
    }
    for (CDynLinkLibrary* lib : doomed) delete lib;  // each unlinks itself
    ext = AFX_EXTENSION_MODULE{};
}

IMPLEMENT_DYNAMIC(CDynLinkLibrary, CCmdTarget)

CDynLinkLibrary::CDynLinkLibrary(AFX_EXTENSION_MODULE& ext, BOOL system)
    : m_hModule(ext.hModule),
      m_hResource(ext.hResource),
      m_pFirstClass(ext.pFirstSharedClass),
      m_bSystem(system),
      m_pModuleState(AfxGetModuleState()) {
    std::lock_guard lock(ListMutex());
    m_pModuleState->m_libraryList.push_back(this);
}

CDynLinkLibrary::CDynLinkLibrary(HINSTANCE module, HINSTANCE resource)
    : m_hModule(module),
      m_hResource(resource),
      m_pFirstClass(nullptr),
      m_bSystem(FALSE),
      m_pModuleState(AfxGetModuleState()) {
    std::lock_guard lock(ListMutex());
    m_pModuleState->m_libraryList.push_back(this);
}

CDynLinkLibrary::~CDynLinkLibrary() {
    std::lock_guard lock(ListMutex());
    std::erase(m_pModuleState->m_libraryList, this);
}
