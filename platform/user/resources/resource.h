#pragma once
// Resources: per-module tables of (type, name, language) -> bytes, and the lookup functions of
// the original platform.
//
// A type or name is either a 16-bit integer id, passed as MAKEINTRESOURCEW(id), or a string;
// strings match without regard to case, and "#123" stands for the id 123. A module's table is
// registered from the compiled resource file embedded in it (cmake: corvane_add_resources) when
// the module loads, and removed when it unloads; the returned handles and data pointers stay
// valid until then. A null module means the program. The table is guarded for use from any
// thread.
#include <cstddef>

#include <platform/base/export.h>
#include <platform/base/types.h>

#define MAKEINTRESOURCEW(id) \
    (reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(id))))
#define IS_INTRESOURCE(p) ((reinterpret_cast<ULONG_PTR>(p) >> 16) == 0)

#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_FONTDIR MAKEINTRESOURCEW(7)
#define RT_FONT MAKEINTRESOURCEW(8)
#define RT_ACCELERATOR MAKEINTRESOURCEW(9)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_MESSAGETABLE MAKEINTRESOURCEW(11)
#define RT_GROUP_CURSOR MAKEINTRESOURCEW(12)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)
#define RT_VERSION MAKEINTRESOURCEW(16)
#define RT_DLGINCLUDE MAKEINTRESOURCEW(17)
#define RT_MANIFEST MAKEINTRESOURCEW(24)

#define MAKELANGID(primary, sub) \
    static_cast<WORD>((static_cast<WORD>(sub) << 10) | static_cast<WORD>(primary))
#define LANG_NEUTRAL 0x00
#define SUBLANG_NEUTRAL 0x00

// A resource of `type` and `name` in `module`, in the neutral language if there is one,
// otherwise in the lowest-numbered language present. Null when there is none.
PLATFORM_API HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
// The same in one language. Language 0 (neutral) searches as FindResourceW does.
PLATFORM_API HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language);
// The resource's data; LockResource gives its first byte. Both null for a null argument.
PLATFORM_API HGLOBAL LoadResource(HMODULE module, HRSRC resource);
PLATFORM_API LPVOID LockResource(HGLOBAL data);
PLATFORM_API DWORD SizeofResource(HMODULE module, HRSRC resource);
PLATFORM_API BOOL FreeResource(HGLOBAL data);
// String `id` of the module's string tables into buffer (at most bufferMax - 1 characters,
// terminated); returns the characters copied, 0 when there is no such string. The stored text
// is UTF-16, so the original's read-only pointer form (bufferMax 0) is not offered: it answers 0.
PLATFORM_API int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int bufferMax);

namespace platform {

// Registers the resources of a compiled resource file (.res bytes) for `module`, replacing any
// earlier table of that module. The bytes must stay in place until UnregisterModuleResources.
// False, registering nothing, for a null module or a malformed file.
PLATFORM_API bool RegisterModuleResources(HMODULE module, const void* resData, std::size_t size);
PLATFORM_API void UnregisterModuleResources(HMODULE module);

}  // namespace platform
