#pragma once
// The class library's basics in one include: strings, geometry, run-time classes, module state
// and resources.
#include <platform/afx/afx_geometry.h>
#include <platform/afx/afx_module.h>
#include <platform/afx/afx_object.h>
#include <platform/afx/afx_string.h>
#include <platform/user/resources/resource.h>
#include <platform/user/windows/rect.h>
