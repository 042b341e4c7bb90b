#pragma once
// Code pages: the calling thread's ANSI code page and conversions between it (or any code page
// named by number) and wide text, through iconv.
//
// The thread's ANSI code page is, until SetThreadLocale picks a locale for the thread, the
// charset of the process locale (LC_CTYPE as setlocale left it; while that is the plain "C"
// locale, the one the environment names, as setlocale(LC_CTYPE, "") would pick).
//
// Decoding never refuses input: each byte that does not decode becomes U+FFFD. Encoding puts
// the default character ('?' unless given) for each character the code page lacks. The one
// exception is CodePageError, thrown by CodePageConverter when iconv cannot open the code page;
// the Win32-style functions catch it and answer 0 with ERROR_INVALID_PARAMETER instead.
#include <iconv.h>

#include <string>
#include <string_view>
#include <system_error>

#include <platform/base/export.h>
#include <platform/base/types.h>

#define CP_ACP 0u
#define CP_OEMCP 1u
#define CP_THREAD_ACP 3u
#define CP_UTF8 65001u

#define MB_ERR_INVALID_CHARS 0x00000008u
#define WC_NO_BEST_FIT_CHARS 0x00000400u

#define LOCALE_SYSTEM_DEFAULT 0x0800u
#define LOCALE_USER_DEFAULT 0x0400u

// Chooses the locale, and with it the ANSI code page, of the calling thread. Known locales
// include 2052 (Chinese, PRC: 936), 1028 (950), 1041 (932), 1042 (949), 1033 and the other
// western ones (1252), 1049 (1251); LOCALE_USER_DEFAULT and LOCALE_SYSTEM_DEFAULT return the
// thread to the process locale. FALSE with ERROR_INVALID_PARAMETER for an unknown locale.
PLATFORM_API BOOL SetThreadLocale(LCID locale);
// The thread's locale: the one set, or LOCALE_USER_DEFAULT while it follows the process locale.
PLATFORM_API LCID GetThreadLocale();
// The calling thread's ANSI code page (0 when the process locale's charset has no number here).
PLATFORM_API UINT GetACP();

// `byteCount` -1 reads up to and including the terminating zero. With `wideCount` 0 answers the
// length needed; otherwise writes and answers the characters written. 0 on failure:
// ERROR_INSUFFICIENT_BUFFER, ERROR_INVALID_PARAMETER, or with MB_ERR_INVALID_CHARS
// ERROR_NO_UNICODE_TRANSLATION for input that does not decode.
PLATFORM_API int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int byteCount,
                                     LPWSTR wide, int wideCount);
// The same in the other direction. `defaultChar` (null: '?') stands for characters the code
// page lacks; `usedDefaultChar`, when given, tells whether that happened.
PLATFORM_API int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideCount,
                                     LPSTR multiByte, int byteCount, LPCSTR defaultChar,
                                     BOOL* usedDefaultChar);

namespace platform {

// A code page that iconv cannot open; carries the errno of the attempt.
class PLATFORM_API CodePageError : public std::system_error {
public:
    CodePageError(UINT codePage, int err);
    UINT CodePage() const { return m_codePage; }
    int Errno() const { return code().value(); }

private:
    UINT m_codePage;
};

// The iconv name of a code page ("" when there is none here).
PLATFORM_API std::string CodePageCharset(UINT codePage);

// Converts between one code page and wide text. CP_ACP and CP_THREAD_ACP name the calling
// thread's ANSI code page as it is at construction. Not for use by two threads at once.
class PLATFORM_API CodePageConverter {
public:
    // Throws CodePageError when the code page is unknown here or iconv cannot open it.
    explicit CodePageConverter(UINT codePage);
    ~CodePageConverter();
    CodePageConverter(const CodePageConverter&) = delete;
    CodePageConverter& operator=(const CodePageConverter&) = delete;

    UINT CodePage() const { return m_codePage; }

    // Appends the decoded text to `out`; answers false when some byte did not decode. Throws
    // CodePageError when iconv, first needed here, cannot open the code page.
    bool Decode(std::string_view bytes, std::wstring& out);
    // Appends the encoded text to `out`; answers false when the default character was used.
    // Throws as Decode does.
    bool Encode(std::wstring_view text, std::string& out, char defaultChar = '?');

private:
    // iconv is opened on the first text that is not plain ASCII: ASCII text of an
    // ASCII-compatible code page converts without it.
    iconv_t Decoder();
    iconv_t Encoder();

    UINT m_codePage;
    std::string m_charset;
    bool m_asciiCompatible;
    iconv_t m_decoder;
    iconv_t m_encoder;
};

}  // namespace platform
