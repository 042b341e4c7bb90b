#pragma once
// Locale identifiers (LCID: the language in the low word, the sort order above it) as the
// original reports them. This platform has one locale, the process locale (LC_CTYPE as
// setlocale left it; while that is the plain "C" locale, the one the environment names), and
// it stands for both the user's and the system's: "zh_CN.GBK" and "zh_CN.UTF-8" are 2052
// (Chinese, PRC). A locale name that names no locale known here ("C.UTF-8", say) gives the
// first known locale of the ANSI code page (936: 2052, 1252: 1033), and 1033 (English, United
// States) when there is none. The thread's own locale is in platform/kernel/code_page.h.
#include <platform/base/export.h>
#include <platform/base/types.h>

#define LANGIDFROMLCID(lcid) static_cast<LANGID>(lcid)

// The user's and the system's default locale (one and the same here, as said above).
PLATFORM_API LCID GetUserDefaultLCID();
PLATFORM_API LCID GetSystemDefaultLCID();
// The language of the user interface: that of the messages' locale (LC_MESSAGES, found as for
// LC_CTYPE) when it is a locale known here, else that of GetUserDefaultLCID.
PLATFORM_API LANGID GetUserDefaultUILanguage();
