#pragma once
// Internal: the locales known here and their code pages, shared by the code-page and locale
// sources of the kernel. Not installed.
#include <platform/base/types.h>

namespace platform::detail {

// The ANSI and the OEM code page of a locale; 0 for a locale not known here.
UINT LocaleAnsiCodePage(LCID locale);
UINT LocaleOemCodePage(LCID locale);

// The ANSI code page of the process locale, whatever a thread has chosen (code_page.cpp); 0
// when its charset has no number here.
UINT ProcessAnsiCodePage();

}  // namespace platform::detail
