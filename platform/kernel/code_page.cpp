#include <platform/kernel/code_page.h>

#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <platform/kernel/error.h>
#include <platform/kernel/internal/latin_letters.h>
#include <platform/kernel/internal/locales.h>
#include <platform/kernel/locale.h>

namespace {

struct CodePageName {
    UINT codePage;
    const char* charset;  // the iconv name, also what nl_langinfo(CODESET) reports
};

// Every code page here keeps ASCII bytes as ASCII, which lets pure ASCII text skip iconv.
constexpr CodePageName kCodePages[] = {
    {65001, "UTF-8"},       {936, "GBK"},
    {936, "GB2312"},        {54936, "GB18030"},
    {950, "BIG5"},          {950, "BIG5-HKSCS"},
    {932, "CP932"},         {932, "SHIFT_JIS"},
    {949, "CP949"},         {51949, "EUC-KR"},
    {20932, "EUC-JP"},      {874, "CP874"},
    {874, "TIS-620"},       {1250, "CP1250"},
    {1251, "CP1251"},       {1252, "CP1252"},
    {1253, "CP1253"},       {1254, "CP1254"},
    {1255, "CP1255"},       {1256, "CP1256"},
    {1257, "CP1257"},       {1258, "CP1258"},
    {437, "CP437"},         {850, "CP850"},
    {866, "CP866"},         {20866, "KOI8-R"},
    {737, "CP737"},         {775, "CP775"},
    {852, "CP852"},         {857, "CP857"},
    {861, "CP861"},         {862, "CP862"},
    {21866, "KOI8-U"},      {20127, "ANSI_X3.4-1968"},
    {28591, "ISO-8859-1"},  {28592, "ISO-8859-2"},
    {28593, "ISO-8859-3"},  {28594, "ISO-8859-4"},
    {28595, "ISO-8859-5"},  {28596, "ISO-8859-6"},
    {28597, "ISO-8859-7"},  {28598, "ISO-8859-8"},
    {28599, "ISO-8859-9"},  {28603, "ISO-8859-13"},
    {28605, "ISO-8859-15"},
};

thread_local LCID t_locale = 0;  // 0: follow the process locale
thread_local UINT t_codePage = 0;

struct AnsiCharset {
    UINT codePage;
    std::string charset;
};

std::string ProcessCharset() {
    const char* current = ::setlocale(LC_CTYPE, nullptr);
    bool plain =
        current == nullptr || std::strcmp(current, "C") == 0 || std::strcmp(current, "POSIX") == 0;
    if (plain) {
        if (locale_t env = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr))) {
            std::string charset = ::nl_langinfo_l(CODESET, env);
            ::freelocale(env);
            return charset;
        }
    }
    return ::nl_langinfo(CODESET);
}

// CORVANE_ANSI_CODE_PAGE=936 (any code page of kCodePages, as a number) gives a program its
// ANSI code page without touching its locale; 0 when unset or not one known here.
UINT EnvironmentCodePage() {
    const char* text = std::getenv("CORVANE_ANSI_CODE_PAGE");
    if (text == nullptr || *text == '\0') return 0;
    char* end = nullptr;
    unsigned long number = std::strtoul(text, &end, 10);
    if (*end != '\0' || number > 0xFFFFu) return 0;
    auto codePage = static_cast<UINT>(number);
    return platform::CodePageCharset(codePage).empty() ? 0 : codePage;
}

// The program's ANSI code page: the environment's setting, else the process locale's charset.
AnsiCharset ProcessAnsiCharset() {
    if (UINT codePage = EnvironmentCodePage())
        return {codePage, platform::CodePageCharset(codePage)};
    std::string charset = ProcessCharset();
    for (const CodePageName& entry : kCodePages) {
        if (::strcasecmp(entry.charset, charset.c_str()) == 0)
            return {entry.codePage, entry.charset};
    }
    return {0, charset};
}

AnsiCharset ThreadAnsiCharset() {
    if (t_locale != 0) return {t_codePage, platform::CodePageCharset(t_codePage)};
    return ProcessAnsiCharset();
}

bool IsAsciiCompatible(UINT codePage) {
    for (const CodePageName& entry : kCodePages) {
        if (entry.codePage == codePage) return true;
    }
    return false;
}

iconv_t OpenOrThrow(const char* to, const char* from, UINT codePage) {
    iconv_t cd = ::iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) throw platform::CodePageError(codePage, errno);
    return cd;
}

// Runs `cd` over all of `in`, growing `out` from `outStart`; `onBadInput(out, at)` handles the
// input unit at `at` that does not convert and answers how many units to skip.
template <typename OnBad>
void RunIconv(iconv_t cd, const char* in, std::size_t inLeft, std::string& out, std::size_t unit,
              OnBad&& onBadInput) {
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::size_t used = out.size();
    out.resize(used + inLeft + 16);
    auto* inp = const_cast<char*>(in);
    for (;;) {
        char* outp = out.data() + used;
        std::size_t outLeft = out.size() - used;
        std::size_t rc = inLeft == 0 ? ::iconv(cd, nullptr, nullptr, &outp, &outLeft)
                                     : ::iconv(cd, &inp, &inLeft, &outp, &outLeft);
        used = out.size() - outLeft;
        if (rc != static_cast<std::size_t>(-1)) {
            if (inLeft == 0) break;
            continue;
        }
        if (errno == E2BIG) {
            out.resize(out.size() * 2 + 16);
            continue;
        }
        // EILSEQ or EINVAL (a sequence cut short by the end of the input).
        out.resize(used);
        std::size_t skip = onBadInput(out, inp) * unit;
        if (skip > inLeft) skip = inLeft;
        inp += skip;
        inLeft -= skip;
        used = out.size();
        out.resize(used + inLeft + 16);
        ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(used);
}

}  // namespace

namespace platform {

CodePageError::CodePageError(UINT codePage, int err)
    : std::system_error(err, std::generic_category(),
                        "code page " + std::to_string(codePage) + " cannot be converted"),
      codePage_(codePage) {}

std::string CodePageCharset(UINT codePage) {
    for (const CodePageName& entry : kCodePages) {
        if (entry.codePage == codePage) return entry.charset;
    }
    return "";
}

CodePageConverter::CodePageConverter(UINT codePage)
    : decoder_(reinterpret_cast<iconv_t>(-1)), encoder_(reinterpret_cast<iconv_t>(-1)) {
    if (codePage == CP_ACP || codePage == CP_THREAD_ACP) {
        AnsiCharset ansi = ThreadAnsiCharset();
        codePage_ = ansi.codePage;
        charset_ = ansi.charset;
    } else {
        codePage_ = codePage == CP_OEMCP ? GetOEMCP() : codePage;
        charset_ = CodePageCharset(codePage_);
    }
    if (charset_.empty()) throw CodePageError(codePage, EINVAL);
    asciiCompatible_ = IsAsciiCompatible(codePage_);
    // Opened now when ASCII text cannot bypass it, so that an unusable charset shows at once.
    if (!asciiCompatible_) Decoder();
}

CodePageConverter::~CodePageConverter() {
    if (decoder_ != reinterpret_cast<iconv_t>(-1)) ::iconv_close(decoder_);
    if (encoder_ != reinterpret_cast<iconv_t>(-1)) ::iconv_close(encoder_);
}

iconv_t CodePageConverter::Decoder() {
    if (decoder_ == reinterpret_cast<iconv_t>(-1))
        decoder_ = OpenOrThrow("WCHAR_T", charset_.c_str(), codePage_);
    return decoder_;
}

iconv_t CodePageConverter::Encoder() {
    if (encoder_ == reinterpret_cast<iconv_t>(-1))
        encoder_ = OpenOrThrow(charset_.c_str(), "WCHAR_T", codePage_);
    return encoder_;
}

bool CodePageConverter::Decode(std::string_view bytes, std::wstring& out) {
    bool ascii = asciiCompatible_;
    for (std::size_t i = 0; ascii && i < bytes.size(); ++i)
        ascii = static_cast<unsigned char>(bytes[i]) < 0x80;
    if (ascii) {
        std::size_t start = out.size();
        out.resize(start + bytes.size());
        for (std::size_t i = 0; i < bytes.size(); ++i)
            out[start + i] = static_cast<wchar_t>(bytes[i]);
        return true;
    }
    bool clean = true;
    std::string raw;
    RunIconv(Decoder(), bytes.data(), bytes.size(), raw, 1,
             [&](std::string& produced, const char*) {
                 clean = false;
                 wchar_t replacement = L'\xFFFD';
                 produced.append(reinterpret_cast<const char*>(&replacement), sizeof replacement);
                 return std::size_t{1};
             });
    std::size_t start = out.size();
    out.resize(start + raw.size() / sizeof(wchar_t));
    std::memcpy(out.data() + start, raw.data(), raw.size() / sizeof(wchar_t) * sizeof(wchar_t));
    return clean;
}

bool CodePageConverter::Encode(std::wstring_view text, std::string& out,
                               const Substitute& substitute) {
    bool ascii = asciiCompatible_;
    for (std::size_t i = 0; ascii && i < text.size(); ++i)
        ascii = static_cast<std::uint32_t>(text[i]) < 0x80;
    if (ascii) {
        std::size_t start = out.size();
        out.resize(start + text.size());
        for (std::size_t i = 0; i < text.size(); ++i) out[start + i] = static_cast<char>(text[i]);
        return true;
    }
    bool clean = true;
    RunIconv(Encoder(), reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t),
             out, sizeof(wchar_t), [&](std::string& produced, const char* at) {
                 wchar_t c;
                 std::memcpy(&c, at, sizeof c);
                 // Every code page here has the plain letters, as ASCII.
                 if (const char base = substitute.bestFit ? detail::BaseLetter(c) : 0) {
                     produced.push_back(base);
                 } else {
                     produced.append(substitute.defaultChar);
                     clean = false;
                 }
                 return std::size_t{1};
             });
    return clean;
}

}  // namespace platform

BOOL SetThreadLocale(LCID locale) {
    if (locale == LOCALE_USER_DEFAULT || locale == LOCALE_SYSTEM_DEFAULT) {
        t_locale = 0;
        t_codePage = 0;
        return TRUE;
    }
    if (UINT codePage = platform::detail::LocaleAnsiCodePage(locale); codePage != 0) {
        t_locale = locale;
        t_codePage = codePage;
        return TRUE;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

LCID GetThreadLocale() {
    return t_locale != 0 ? t_locale : GetUserDefaultLCID();
}

UINT GetACP() {
    return ThreadAnsiCharset().codePage;
}

UINT GetOEMCP() {
    if (t_locale != 0) return platform::detail::LocaleOemCodePage(t_locale);
    const UINT ansi = platform::detail::ProcessAnsiCodePage();
    if (ansi == CP_UTF8) return CP_UTF8;
    const LCID system = GetSystemDefaultLCID();
    // A charset that is no locale's ANSI code page (ASCII, ISO-8859-x) serves as OEM as well.
    return platform::detail::LocaleAnsiCodePage(system) == ansi
               ? platform::detail::LocaleOemCodePage(system)
               : ansi;
}

namespace platform::detail {

UINT ProcessAnsiCodePage() {
    return ProcessAnsiCharset().codePage;
}

}  // namespace platform::detail
