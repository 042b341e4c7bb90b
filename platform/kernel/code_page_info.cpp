#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>

#include <platform/kernel/code_page.h>
#include <platform/kernel/error.h>
#include <platform/kernel/internal/code_page_chars.h>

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

const MultiByteCodePage* MultiByte(UINT codePage) {
    for (const MultiByteCodePage& entry : kMultiByte) {
        if (entry.codePage == codePage) return &entry;
    }
    return nullptr;
}

// The length of the character that starts `rest` (not empty), in bytes.
std::size_t CharacterLength(UINT codePage, std::string_view rest) {
    const auto byte = [&](std::size_t i) {
        return i < rest.size() ? static_cast<BYTE>(rest[i]) : BYTE{0};
    };
    const BYTE first = byte(0);
    switch (codePage) {
        case CP_UTF8:
            return first < 0xC0 ? 1 : first < 0xE0 ? 2 : first < 0xF0 ? 3 : 4;
        case 54936:  // one byte, two, or four when the second is a digit
            if (first < 0x81 || first == 0xFF) return 1;
            return byte(1) >= 0x30 && byte(1) <= 0x39 ? 4 : 2;
        case 20932:  // EUC-JP: 0x8F starts three bytes
            if (first == 0x8F) return 3;
            break;
        default:
            break;
    }
    return platform::detail::IsLeadByte(codePage, first) ? 2 : 1;
}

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
    if (const MultiByteCodePage* entry = MultiByte(codePage)) {
        info.MaxCharSize = entry->maxCharSize;
        std::copy(entry->leadBytes.begin(), entry->leadBytes.end(), info.LeadByte);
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

namespace platform::detail {

bool IsSingleByte(UINT codePage) {
    return MultiByte(codePage) == nullptr;
}

bool IsLeadByte(UINT codePage, BYTE byte) {
    const MultiByteCodePage* entry = MultiByte(codePage);
    if (entry == nullptr) return false;
    for (auto range = entry->leadBytes.begin(); range != entry->leadBytes.end(); range += 2) {
        if (byte >= range[0] && byte <= range[1]) return true;
    }
    return false;
}

std::size_t WholeCharacters(UINT codePage, std::string_view bytes, std::size_t room) {
    std::size_t whole = 0;
    while (whole < bytes.size()) {
        const std::size_t next = whole + CharacterLength(codePage, bytes.substr(whole));
        if (next > room) break;
        whole = next;
    }
    return whole;
}

}  // namespace platform::detail
