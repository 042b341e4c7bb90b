#pragma once
// Inside the platform library: the registration of run-time classes in module states, which
// IMPLEMENT_DYNAMIC reaches through AFX_CLASSINIT.
#include <functional>

#include <platform/afx/afx_object.h>

// Adds the class at the head of the current module state's class list.
void AfxClassInit(CRuntimeClass* cls);
// Removes the class from whichever list holds it (its module is unloading).
void AfxClassTerm(CRuntimeClass* cls);
// The first class, in the current module state and then in its libraries, that `match` accepts.
CRuntimeClass* AfxFindRuntimeClass(const std::function<bool(const CRuntimeClass&)>& match);
