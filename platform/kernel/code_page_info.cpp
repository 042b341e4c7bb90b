#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>

#include <platform/kernel/code_page.h>
#include <platform/kernel/error.h>

namespace {

struct MultiByteCodePage {
    UINT codePage;
    UINT maxCharSize;
    std::initializer_list<BYTE> leadBytes;  // first and last of each range
};

// Every code page not listed has one byte a character.
const MultiByteCodePage kMultiByte[] = {
    {936, 2, {0x81, 0xFE}},   {949, 2, {0x81, 0xFE}},
    {950, 2, {0x81, 0xFE}},   {932, 2, {0x81, 0x9F, 0xE0, 0xFC}},
    {51949, 2, {0xA1, 0xFE}}, {20932, 3, {0x8E, 0x8F, 0xA1, 0xFE}},
    {54936, 4, {}},           {65001, 4, {}},
};

UINT Resolve(UINT codePage) {
    if (codePage == CP_ACP || codePage == CP_THREAD_ACP) return GetACP();
    if (codePage == CP_OEMCP) return GetOEMCP();
    return codePage;
}

bool Describe(UINT codePage, CPINFO& info) {
    if (platform::CodePageCharset(codePage).empty()) return false;
    info = CPINFO{};
    info.MaxCharSize = 1;
    info.DefaultChar[0] = '?';
    for (const MultiByteCodePage& entry : kMultiByte) {
        if (entry.codePage != codePage) continue;
        info.MaxCharSize = entry.maxCharSize;
        std::copy(entry.leadBytes.begin(), entry.leadBytes.end(), info.LeadByte);
    }
    return true;
}

}  // namespace

BOOL GetCPInfo(UINT codePage, LPCPINFO info) {
    if (info == nullptr || !Describe(Resolve(codePage), *info)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

BOOL GetCPInfoExW(UINT codePage, DWORD flags, LPCPINFOEXW info) {
    if (flags != 0) {
        SetLastError(ERROR_INVALID_FLAGS);
        return FALSE;
    }
    const UINT resolved = Resolve(codePage);
    CPINFO plain;
    if (info == nullptr || !Describe(resolved, plain)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *info = CPINFOEXW{};
    info->MaxCharSize = plain.MaxCharSize;
    std::memcpy(info->DefaultChar, plain.DefaultChar, sizeof info->DefaultChar);
    std::memcpy(info->LeadByte, plain.LeadByte, sizeof info->LeadByte);
    info->UnicodeDefaultChar = L'\xFFFD';
    info->CodePage = resolved;
    const std::string charset = platform::CodePageCharset(resolved);
    const std::wstring name =
        std::to_wstring(resolved) + L" (" + std::wstring(charset.begin(), charset.end()) + L")";
    name.copy(info->CodePageName, std::size(info->CodePageName) - 1);
    return TRUE;
}
