#pragma once
// Code pages: the calling thread's ANSI code page and conversions between it (or any code page
// named by number) and wide text, through iconv.
//
// The thread's ANSI code page is, until SetThreadLocale picks a locale for the thread, the one
// the environment variable CORVANE_ANSI_CODE_PAGE names by number (936, 950, 1252, 65001, ...:
// a program's code page without changing its locale; a value not known here is ignored), else
// the charset of the process locale (LC_CTYPE as setlocale left it; while that is the plain "C"
// locale, the one the environment names, as setlocale(LC_CTYPE, "") would pick).
//
// Decoding never refuses input: each byte that does not decode becomes U+FFFD. Encoding puts
// the default character ('?' unless given) for each character the code page lacks. The one
// exception is CodePageError, thrown by CodePageConverter when iconv cannot open the code page;
// the Win32-style functions catch it and answer 0 with ERROR_INVALID_PARAMETER instead.
//
// UTF-7 (code page 65000) is not offered: nothing here reads or writes it, and the encoder at
// hand does not write the bytes the original writes (it sends more characters through base64),
// so it is refused as any code page not known here is (ERROR_INVALID_PARAMETER).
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

#define MB_PRECOMPOSED 0x00000001u
#define MB_COMPOSITE 0x00000002u
#define MB_USEGLYPHCHARS 0x00000004u
#define MB_ERR_INVALID_CHARS 0x00000008u
#define WC_DISCARDNS 0x00000010u
#define WC_SEPCHARS 0x00000020u
#define WC_DEFAULTCHAR 0x00000040u
#define WC_ERR_INVALID_CHARS 0x00000080u
#define WC_COMPOSITECHECK 0x00000200u
#define WC_NO_BEST_FIT_CHARS 0x00000400u

#define LOCALE_SYSTEM_DEFAULT 0x0800u
#define LOCALE_USER_DEFAULT 0x0400u

// Chooses the locale, and with it the ANSI code page, of the calling thread. Known locales
// include 2052 (Chinese, PRC: 936), 1028 (950), 1041 (932), 1042 (949), 1033 and the other
// western ones (1252), 1049 (1251); LOCALE_USER_DEFAULT and LOCALE_SYSTEM_DEFAULT return the
// thread to the process locale. FALSE with ERROR_INVALID_PARAMETER for an unknown locale.
PLATFORM_API BOOL SetThreadLocale(LCID locale);
// The thread's locale: the one set, or while it follows the process locale GetUserDefaultLCID
// (platform/kernel/locale.h), a real locale such as 2052 and never LOCALE_USER_DEFAULT itself.
PLATFORM_API LCID GetThreadLocale();
// The calling thread's ANSI code page (0 when the process locale's charset has no number here).
PLATFORM_API UINT GetACP();
// The OEM code page that goes with it: that of the thread's locale when one is set, else that
// of the system's locale (437 for 1033, 850 for most other western ones, 866 for 1049, the ANSI
// code page itself for the Chinese, Japanese and Korean ones); 65001 with a UTF-8 ANSI code
// page; the ANSI code page when its charset is no known locale's. CP_OEMCP converts with it.
PLATFORM_API UINT GetOEMCP();

// `byteCount` -1 (any negative count, as on the original) reads up to and including the
// terminating zero; 0 is ERROR_INVALID_PARAMETER. With `wideCount` 0 answers the length needed;
// otherwise writes and answers the characters written. 0 on failure: ERROR_INSUFFICIENT_BUFFER
// (after writing the characters that fit), ERROR_INVALID_PARAMETER, or with
// MB_ERR_INVALID_CHARS ERROR_NO_UNICODE_TRANSLATION for input that does not decode. Flags:
// MB_ERR_INVALID_CHARS, and MB_PRECOMPOSED (the form made anyway) except with CP_UTF8 and 54936
// named by number, as on the original; any other flag fails with ERROR_INVALID_FLAGS (MB_COMPOSITE
// and MB_USEGLYPHCHARS too: those forms are not made here).
PLATFORM_API int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int byteCount,
                                     LPWSTR wide, int wideCount);
// The same in the other direction: `wideCount` negative reads up to the zero; the buffer too
// small fails with ERROR_INSUFFICIENT_BUFFER after writing the whole characters that fit.
// `defaultChar` (null: '?'; two bytes when it starts with a lead byte of a double-byte code
// page) stands for characters the code page lacks; `usedDefaultChar`, when given, tells whether
// it was used. A character that a single-byte code page lacks is first given its best fit, a
// similar character the code page has, and counts as no default. The best fit known here is
// small: the Latin letters with diacritics from U+00C0 to U+017F become their plain letters
// (U+0100 "Ā" is "A" in 1252; U+00C0 "À", which 1252 has, is written as itself there and as "A"
// in 437 or 1251). The original's tables go further (punctuation, symbols, other scripts, the
// double-byte code pages), which is not done here.
//
// Flags, as the original takes them: WC_NO_BEST_FIT_CHARS (the default character instead of a
// best fit); WC_COMPOSITECHECK, which writes a letter and a following combining mark (U+0300 to
// U+036F) as the one letter they make where the code page has it (for the letters of the range
// above), and otherwise, by WC_DISCARDNS, drops the mark, by WC_DEFAULTCHAR writes the default
// character for both, by WC_SEPCHARS or none of them writes them apart (the original says to
// give one of the three; given several, the first here wins, its own choice not known to us).
// Any other flag fails with ERROR_INVALID_FLAGS. CP_UTF8 and 54936 (GB18030) named by number
// take no flag but WC_ERR_INVALID_CHARS, which refuses what is no character (a lone surrogate:
// ERROR_NO_UNICODE_TRANSLATION), and without it write U+FFFD for it; CP_UTF8 refuses a
// `defaultChar` or `usedDefaultChar` (ERROR_INVALID_PARAMETER). CP_ACP takes every flag and
// argument also when the ANSI code page is UTF-8 here, as MultiByteToWideChar does.
PLATFORM_API int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideCount,
                                     LPSTR multiByte, int byteCount, LPCSTR defaultChar,
                                     BOOL* usedDefaultChar);

#define MAX_LEADBYTES 12
#define MAX_DEFAULTCHAR 2

struct CPINFO {
    UINT MaxCharSize;
    BYTE DefaultChar[MAX_DEFAULTCHAR];
    BYTE LeadByte[MAX_LEADBYTES];  // pairs of first and last lead byte, ended by a zero pair
};
using LPCPINFO = CPINFO*;

struct CPINFOEXW {
    UINT MaxCharSize;
    BYTE DefaultChar[MAX_DEFAULTCHAR];
    BYTE LeadByte[MAX_LEADBYTES];
    WCHAR UnicodeDefaultChar;
    UINT CodePage;
    WCHAR CodePageName[260];  // MAX_PATH
};
using LPCPINFOEXW = CPINFOEXW*;

// What a code page is like, for any code page this platform converts (CP_ACP, CP_OEMCP and
// CP_THREAD_ACP name the ones in use): the longest character in bytes (4 for 65001 and 54936,
// 3 for 20932, 2 for the double-byte ones, else 1), the default character "?", the lead-byte
// ranges of the double-byte ones (81-FE for 936, 949 and 950; 81-9F and E0-FC for 932).
// UnicodeDefaultChar is U+FFFD, what decoding puts for a byte that does not decode here;
// CodePageName is the number and the charset, "936 (GBK)". FALSE with ERROR_INVALID_PARAMETER
// for a code page not known here or a null record; `flags` is reserved and must be 0
// (ERROR_INVALID_FLAGS).
PLATFORM_API BOOL GetCPInfo(UINT codePage, LPCPINFO info);
PLATFORM_API BOOL GetCPInfoExW(UINT codePage, DWORD flags, LPCPINFOEXW info);

namespace platform {

// A code page that iconv cannot open; carries the errno of the attempt.
class PLATFORM_API CodePageError : public std::system_error {
public:
    CodePageError(UINT codePage, int err);
    UINT CodePage() const { return codePage_; }
    int Errno() const { return code().value(); }

private:
    UINT codePage_;
};

// The iconv name of a code page ("" when there is none here).
PLATFORM_API std::string CodePageCharset(UINT codePage);

// What CodePageConverter::Encode writes for a character the code page lacks.
struct Substitute {
    std::string_view defaultChar = "?";  // the bytes written for it
    bool bestFit = false;  // first a similar plain letter, where there is one (see above)
};

// Converts between one code page and wide text. CP_ACP and CP_THREAD_ACP name the calling
// thread's ANSI code page as it is at construction. Not for use by two threads at once.
class PLATFORM_API CodePageConverter {
public:
    // Throws CodePageError when the code page is unknown here or iconv cannot open it.
    explicit CodePageConverter(UINT codePage);
    ~CodePageConverter();
    CodePageConverter(const CodePageConverter&) = delete;
    CodePageConverter& operator=(const CodePageConverter&) = delete;

    UINT CodePage() const { return codePage_; }

    // Appends the decoded text to `out`; answers false when some byte did not decode. Throws
    // CodePageError when iconv, first needed here, cannot open the code page.
    bool Decode(std::string_view bytes, std::wstring& out);
    // Appends the encoded text to `out`; answers false when the default character was used.
    // Throws as Decode does.
    bool Encode(std::wstring_view text, std::string& out, const Substitute& substitute = {});

private:
    // iconv is opened on the first text that is not plain ASCII: ASCII text of an
    // ASCII-compatible code page converts without it.
    iconv_t Decoder();
    iconv_t Encoder();

    UINT codePage_;
    std::string charset_;
    bool asciiCompatible_;
    iconv_t decoder_;
    iconv_t encoder_;
};

}  // namespace platform
