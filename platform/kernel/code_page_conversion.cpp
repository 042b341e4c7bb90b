// MultiByteToWideChar and WideCharToMultiByte: the original's arguments, flags and answers
// around CodePageConverter.
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>

#include <platform/kernel/code_page.h>
#include <platform/kernel/error.h>
#include <platform/kernel/internal/code_page_chars.h>
#include <platform/kernel/internal/latin_letters.h>

namespace {

constexpr UINT kGb18030 = 54936;

// The flags WideCharToMultiByte takes for a code page other than UTF-8 and GB18030.
constexpr DWORD kEncodeFlags =
    WC_COMPOSITECHECK | WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR | WC_NO_BEST_FIT_CHARS;

int Fail(DWORD error) {
    SetLastError(error);
    return 0;
}

// The shared tail of the two conversions: the copy into the caller's buffer. When the result
// does not fit, the part of it that does is written, in whole characters (`fitting` answers how
// many units of the result those are for a room of so many units), and the call fails.
template <typename Char, typename Text, typename Fitting>
int Deliver(const Text& result, Char* buffer, int capacity, Fitting fitting) {
    if (result.size() > static_cast<std::size_t>(INT32_MAX)) return Fail(ERROR_INSUFFICIENT_BUFFER);
    const int length = static_cast<int>(result.size());
    if (capacity == 0) return length;
    if (length > capacity) {
        std::memcpy(buffer, result.data(),
                    fitting(static_cast<std::size_t>(capacity)) * sizeof(Char));
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(buffer, result.data(), result.size() * sizeof(Char));
    return length;
}

// The flags MultiByteToWideChar takes. UTF-8 and GB18030 named by number take none but
// MB_ERR_INVALID_CHARS, as on the original; the ANSI code page takes MB_PRECOMPOSED also when
// it is UTF-8 here, since no program written for the original expects it to be. The composite
// and glyph forms are not made here.
bool DecodeFlagsValid(UINT codePage, DWORD flags) {
    if (codePage == CP_UTF8 || codePage == kGb18030) return (flags & ~MB_ERR_INVALID_CHARS) == 0;
    return (flags & ~(MB_PRECOMPOSED | MB_ERR_INVALID_CHARS)) == 0;
}

// The bytes that stand for a character the code page lacks: '?', or the caller's character,
// which takes two bytes when it starts with a lead byte of a double-byte code page.
std::string_view DefaultBytes(UINT codePage, LPCSTR defaultChar) {
    if (defaultChar == nullptr) return "?";
    const bool pair = platform::detail::IsLeadByte(codePage, static_cast<BYTE>(defaultChar[0])) &&
                      defaultChar[1] != '\0';
    return std::string_view(defaultChar, pair ? 2 : 1);
}

// Encodes with WC_COMPOSITECHECK: a letter followed by a combining mark is written as the one
// letter they make where the code page has it; otherwise WC_DISCARDNS drops the mark,
// WC_DEFAULTCHAR writes the default character for the pair, and WC_SEPCHARS (also when none is
// given; the first of these three wins when several are) writes both as they are.
bool EncodeComposites(platform::CodePageConverter& converter, std::wstring_view text, DWORD flags,
                      const platform::Substitute& substitute, std::string& out) {
    bool clean = true;
    std::wstring run;  // what is encoded as it stands, up to the next default character
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i + 1 < text.size() && platform::detail::IsCombiningMark(text[i + 1]) &&
            !platform::detail::IsCombiningMark(text[i])) {
            const wchar_t composed = platform::detail::ComposedLetter(text[i], text[i + 1]);
            std::string probe;
            if (composed != 0 && converter.Encode(std::wstring_view(&composed, 1), probe)) {
                run.push_back(composed);
                ++i;
                continue;
            }
            if (flags & WC_DISCARDNS) {
                run.push_back(text[i++]);
                continue;
            }
            if (flags & WC_DEFAULTCHAR) {
                clean = converter.Encode(run, out, substitute) && clean;
                run.clear();
                out.append(substitute.defaultChar);
                clean = false;
                ++i;
                continue;
            }
        }
        run.push_back(text[i]);
    }
    return converter.Encode(run, out, substitute) && clean;
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int byteCount, LPWSTR wide,
                        int wideCount) {
    if (multiByte == nullptr || byteCount == 0 || wideCount < 0 ||
        (wideCount > 0 && wide == nullptr))
        return Fail(ERROR_INVALID_PARAMETER);
    if (!DecodeFlagsValid(codePage, flags)) return Fail(ERROR_INVALID_FLAGS);
    // Any negative length reads up to the terminating zero, as -1 does.
    const std::size_t length =
        byteCount < 0 ? std::strlen(multiByte) + 1 : static_cast<std::size_t>(byteCount);
    try {
        platform::CodePageConverter converter(codePage);
        std::wstring result;
        const bool clean = converter.Decode(std::string_view(multiByte, length), result);
        if (!clean && (flags & MB_ERR_INVALID_CHARS)) return Fail(ERROR_NO_UNICODE_TRANSLATION);
        return Deliver(result, wide, wideCount, [](std::size_t room) { return room; });
    } catch (const platform::CodePageError&) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideCount, LPSTR multiByte,
                        int byteCount, LPCSTR defaultChar, BOOL* usedDefaultChar) {
    if (wide == nullptr || wideCount == 0 || byteCount < 0 ||
        (byteCount > 0 && multiByte == nullptr))
        return Fail(ERROR_INVALID_PARAMETER);
    // UTF-8 and GB18030 named by number have every character: there is no default to give, and
    // the one flag is to refuse what is no character.
    const bool unicode = codePage == CP_UTF8 || codePage == kGb18030;
    if (codePage == CP_UTF8 && (defaultChar != nullptr || usedDefaultChar != nullptr))
        return Fail(ERROR_INVALID_PARAMETER);
    if (flags & ~(unicode ? WC_ERR_INVALID_CHARS : kEncodeFlags)) return Fail(ERROR_INVALID_FLAGS);
    const std::size_t length =
        wideCount < 0 ? std::wcslen(wide) + 1 : static_cast<std::size_t>(wideCount);
    const std::wstring_view text(wide, length);
    try {
        platform::CodePageConverter converter(codePage);
        const UINT resolved = converter.CodePage();
        std::string result;
        bool clean;
        if (unicode) {
            // What is no character (a lone surrogate) becomes U+FFFD, as the code page writes it.
            std::string replacement;
            converter.Encode(L"\xFFFD", replacement);
            clean = converter.Encode(text, result, {replacement, false});
            if (!clean && (flags & WC_ERR_INVALID_CHARS)) return Fail(ERROR_NO_UNICODE_TRANSLATION);
        } else {
            const platform::Substitute substitute{
                DefaultBytes(resolved, defaultChar),
                platform::detail::IsSingleByte(resolved) && !(flags & WC_NO_BEST_FIT_CHARS)};
            clean = flags & WC_COMPOSITECHECK
                        ? EncodeComposites(converter, text, flags, substitute, result)
                        : converter.Encode(text, result, substitute);
        }
        if (usedDefaultChar) *usedDefaultChar = clean ? FALSE : TRUE;
        return Deliver(result, multiByte, byteCount, [&](std::size_t room) {
            return platform::detail::WholeCharacters(resolved, result, room);
        });
    } catch (const platform::CodePageError&) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
}
