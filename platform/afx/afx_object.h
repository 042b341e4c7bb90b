#pragma once
// Run-time class information: CObject, the root of the class library's classes, and
// CRuntimeClass, the record each class with DECLARE_DYNAMIC / IMPLEMENT_DYNAMIC carries (name,
// object size, schema, base class, and a creator for DECLARE_DYNCREATE classes).
//
// IMPLEMENT_DYNAMIC registers the class, while its module's static objects are built, in the
// current module state's list of run-time classes (CRuntimeClass::FromName searches it and the
// lists of the registered extension libraries). The records are static and never freed.
#include <platform/base/export.h>
#include <platform/base/types.h>

class CObject;

struct PLATFORM_API CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;                   // 0xFFFF for classes that are not serialised
    CObject* (*m_pfnCreateObject)();  // null unless the class is dynamically creatable
    CRuntimeClass* m_pBaseClass;      // null for CObject
    CRuntimeClass* m_pNextClass;      // link in a module's class list

    // A new object of this class, or null when the class has no creator.
    CObject* CreateObject() const;
    // True when this class is base or derives from it (a null base: false).
    BOOL IsDerivedFrom(const CRuntimeClass* base) const;

    // Searches the current module state's classes, then those of its extension libraries.
    static CRuntimeClass* FromName(LPCSTR className);
    static CRuntimeClass* FromName(LPCWSTR className);
};

// Adds a class to the current module state's class list while its module loads, and takes it
// out of whatever list holds it when the module unloads; used by IMPLEMENT_DYNAMIC.
struct PLATFORM_API AFX_CLASSINIT {
    explicit AFX_CLASSINIT(CRuntimeClass* newClass);
    ~AFX_CLASSINIT();
    AFX_CLASSINIT(const AFX_CLASSINIT&) = delete;
    AFX_CLASSINIT& operator=(const AFX_CLASSINIT&) = delete;

    CRuntimeClass* m_pClass;
};

class PLATFORM_API CObject {
public:
    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject() = default;

    // True when this object's class is `cls` or derives from it.
    BOOL IsKindOf(const CRuntimeClass* cls) const;

    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    static CRuntimeClass classCObject;

protected:
    CObject() = default;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)         \
public:                                     \
    static CRuntimeClass class##class_name; \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name)       \
    static CObject* CreateObject();

#define IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, schema, creator)         \
    CRuntimeClass class_name::class##class_name = {                                  \
        #class_name, sizeof(class class_name),       schema,                         \
        creator,     RUNTIME_CLASS(base_class_name), nullptr};                       \
    static const AFX_CLASSINIT afxClassInit_##class_name(RUNTIME_CLASS(class_name)); \
    CRuntimeClass* class_name::GetRuntimeClass() const {                             \
        return RUNTIME_CLASS(class_name);                                            \
    }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name) \
    CObject* class_name::CreateObject() {                \
        return new class_name;                           \
    }                                                    \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)

// The base of classes that receive commands and messages (windows, documents, applications).
// The message routing itself belongs to the window classes built on it.
class PLATFORM_API CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;
};
