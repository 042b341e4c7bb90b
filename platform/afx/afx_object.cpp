#include <platform/afx/afx_object.h>

#include <cstring>
#include <string>

#include <platform/afx/internal/afx_class_list.h>

CRuntimeClass CObject::classCObject = {"CObject", sizeof(CObject), 0xFFFF,
                                       nullptr,   nullptr,         nullptr};
static const AFX_CLASSINIT afxClassInit_CObject(RUNTIME_CLASS(CObject));

CRuntimeClass* CObject::GetRuntimeClass() const {
    return RUNTIME_CLASS(CObject);
}

BOOL CObject::IsKindOf(const CRuntimeClass* cls) const {
    return GetRuntimeClass()->IsDerivedFrom(cls);
}

CObject* CRuntimeClass::CreateObject() const {
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
    if (!base) return FALSE;
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass) {
        if (c == base) return TRUE;
    }
    return FALSE;
}

CRuntimeClass* CRuntimeClass::FromName(LPCSTR className) {
    if (!className) return nullptr;
    return AfxFindRuntimeClass([className](const CRuntimeClass& c) {
        return std::strcmp(c.m_lpszClassName, className) == 0;
    });
}

CRuntimeClass* CRuntimeClass::FromName(LPCWSTR className) {
    if (!className) return nullptr;
    // Class names are ASCII identifiers; anything wider cannot match one.
    std::string narrow;
    for (const wchar_t* p = className; *p; ++p) {
        if (*p < 1 || *p > 0x7F) return nullptr;
        narrow.push_back(static_cast<char>(*p));
    }
    return FromName(narrow.c_str());
}

AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* newClass) : m_pClass(newClass) {
    AfxClassInit(newClass);
}

AFX_CLASSINIT::~AFX_CLASSINIT() {
    AfxClassTerm(m_pClass);
}

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)
