#include <platform/kernel/locale.h>

#include <locale.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <platform/kernel/code_page.h>
#include <platform/kernel/internal/locales.h>

namespace {

struct KnownLocale {
    LCID locale;
    const char* name;  // language_TERRITORY, as POSIX locale names begin
    UINT ansiCodePage;
    UINT oemCodePage;
};

// The first locale of each ANSI code page is the one that stands for that code page.
constexpr KnownLocale kLocales[] = {
    {2052, "zh_CN", 936, 936},   {4100, "zh_SG", 936, 936},  {1028, "zh_TW", 950, 950},
    {3076, "zh_HK", 950, 950},   {5124, "zh_MO", 950, 950},  {1041, "ja_JP", 932, 932},
    {1042, "ko_KR", 949, 949},   {1054, "th_TH", 874, 874},  {1049, "ru_RU", 1251, 866},
    {1058, "uk_UA", 1251, 866},  {1026, "bg_BG", 1251, 866}, {1045, "pl_PL", 1250, 852},
    {1029, "cs_CZ", 1250, 852},  {1038, "hu_HU", 1250, 852}, {1051, "sk_SK", 1250, 852},
    {1060, "sl_SI", 1250, 852},  {1048, "ro_RO", 1250, 852}, {1032, "el_GR", 1253, 737},
    {1055, "tr_TR", 1254, 857},  {1037, "he_IL", 1255, 862}, {1025, "ar_SA", 1256, 720},
    {1061, "et_EE", 1257, 775},  {1062, "lv_LV", 1257, 775}, {1063, "lt_LT", 1257, 775},
    {1066, "vi_VN", 1258, 1258}, {1033, "en_US", 1252, 437}, {2057, "en_GB", 1252, 850},
    {3081, "en_AU", 1252, 850},  {4105, "en_CA", 1252, 850}, {1031, "de_DE", 1252, 850},
    {1036, "fr_FR", 1252, 850},  {3082, "es_ES", 1252, 850}, {1034, "es_ES", 1252, 850},
    {1040, "it_IT", 1252, 850},  {1043, "nl_NL", 1252, 850}, {1046, "pt_BR", 1252, 850},
    {2070, "pt_PT", 1252, 850},  {1030, "da_DK", 1252, 850}, {1035, "fi_FI", 1252, 850},
    {1044, "nb_NO", 1252, 850},  {1053, "sv_SE", 1252, 850}, {1039, "is_IS", 1252, 861},
};

constexpr LCID kEnglishUnitedStates = 1033;

const KnownLocale* Known(LCID locale) {
    for (const KnownLocale& entry : kLocales) {
        if (entry.locale == locale) return &entry;
    }
    return nullptr;
}

// The name of a category's locale as the process has it: the one set, or while that is the
// plain "C" locale the one the environment names (as setlocale(category, "") would pick).
std::string ProcessLocaleName(int category, const char* variable) {
    const char* current = ::setlocale(category, nullptr);
    if (current && std::strcmp(current, "C") != 0 && std::strcmp(current, "POSIX") != 0)
        return current;
    for (const char* name : {"LC_ALL", variable, "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return value;
    }
    return "C";
}

// The locale a POSIX locale name ("zh_CN.GBK", "de_DE@euro", "fr") stands for; 0 for none.
LCID LocaleFromName(std::string_view name) {
    name = name.substr(0, name.find_first_of(".@"));
    for (const KnownLocale& entry : kLocales) {
        if (name == entry.name) return entry.locale;
    }
    // A language alone, or with a territory not listed: its first locale.
    const std::string_view language = name.substr(0, name.find('_'));
    for (const KnownLocale& entry : kLocales) {
        if (language.size() == 2 && language == std::string_view(entry.name, 2))
            return entry.locale;
    }
    return 0;
}

LCID ProcessLocale() {
    const UINT ansi = platform::detail::ProcessAnsiCodePage();
    const LCID named = LocaleFromName(ProcessLocaleName(LC_CTYPE, "LC_CTYPE"));
    // UTF-8 is no locale's ANSI code page on the original: any named locale goes with it.
    if (named != 0 && (ansi == CP_UTF8 || Known(named)->ansiCodePage == ansi)) return named;
    for (const KnownLocale& entry : kLocales) {
        if (entry.ansiCodePage == ansi) return entry.locale;
    }
    return named != 0 ? named : kEnglishUnitedStates;
}

}  // namespace

namespace platform::detail {

UINT LocaleAnsiCodePage(LCID locale) {
    const KnownLocale* entry = Known(locale);
    return entry ? entry->ansiCodePage : 0;
}

UINT LocaleOemCodePage(LCID locale) {
    const KnownLocale* entry = Known(locale);
    return entry ? entry->oemCodePage : 0;
}

}  // namespace platform::detail

LCID GetUserDefaultLCID() {
    return ProcessLocale();
}

LCID GetSystemDefaultLCID() {
    return ProcessLocale();
}

LANGID GetUserDefaultUILanguage() {
    const LCID messages = LocaleFromName(ProcessLocaleName(LC_MESSAGES, "LC_MESSAGES"));
    return LANGIDFROMLCID(messages != 0 ? messages : GetUserDefaultLCID());
}
