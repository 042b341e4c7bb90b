// The locale identifiers that the process locale stands for.
#include <platform/kernel/code_page.h>
#include <platform/kernel/locale.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

// Sets the locale variables of the environment for the life of the object, and the process
// locale to "C", so that what the environment names is what counts.
class ScopedLocaleEnvironment {
public:
    ScopedLocaleEnvironment(const char* lang, const char* messages) {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            m_saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
            ::unsetenv(name);
        }
        if (lang) ::setenv("LANG", lang, 1);
        if (messages) ::setenv("LC_MESSAGES", messages, 1);
        std::setlocale(LC_CTYPE, "C");
        std::setlocale(LC_MESSAGES, "C");
    }
    ~ScopedLocaleEnvironment() {
        for (std::size_t i = 0; i < std::size(kNames); ++i) {
            if (m_saved[i])
                ::setenv(kNames[i], m_saved[i]->c_str(), 1);
            else
                ::unsetenv(kNames[i]);
        }
    }

private:
    static constexpr const char* kNames[] = {"LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LANG"};
    std::vector<std::optional<std::string>> m_saved;
};

TEST(Locales, TheProcessLocaleGivesTheDefaultLocales) {
    struct Case {
        const char* lang;
        const char* messages;
        LCID locale;
        LANGID uiLanguage;
    } cases[] = {
        {"zh_CN.GBK", nullptr, 2052, 2052},
        {"zh_CN.UTF-8", "ja_JP.UTF-8", 2052, 1041},
        {"de_DE.UTF-8@euro", nullptr, 1031, 1031},
        {"es_ES.UTF-8", nullptr, 3082, 3082},
        {"pt", nullptr, 1046, 1046},  // a language alone: its first locale
        {"C.UTF-8", nullptr, 1033, 1033},
        {nullptr, nullptr, 1033, 1033},
        {"xx_YY.UTF-8", "fr_FR.UTF-8", 1033, 1036},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang ? c.lang : "(none)");
        ScopedLocaleEnvironment environment(c.lang, c.messages);
        EXPECT_EQ(GetUserDefaultLCID(), c.locale);
        EXPECT_EQ(GetSystemDefaultLCID(), c.locale);
        EXPECT_EQ(GetThreadLocale(), c.locale);  // a thread that chose none follows it
        EXPECT_EQ(GetUserDefaultUILanguage(), c.uiLanguage);
    }
}

TEST(Locales, AThreadLocaleIsItsOwn) {
    ScopedLocaleEnvironment environment("zh_CN.UTF-8", nullptr);
    ASSERT_TRUE(SetThreadLocale(1033));
    EXPECT_EQ(GetThreadLocale(), 1033u);
    EXPECT_EQ(GetUserDefaultLCID(), 2052u);
    ASSERT_TRUE(SetThreadLocale(LOCALE_USER_DEFAULT));
    EXPECT_EQ(GetThreadLocale(), 2052u);
}

TEST(Locales, AnAnsiCodePageSetForTheProgramGivesItsLocale) {
    ScopedLocaleEnvironment environment("en_US.UTF-8", nullptr);
    ::setenv("CORVANE_ANSI_CODE_PAGE", "936", 1);
    const UINT ansi = GetACP();
    const LCID locale = GetThreadLocale();
    ::unsetenv("CORVANE_ANSI_CODE_PAGE");
    EXPECT_EQ(ansi, 936u);
    EXPECT_EQ(locale, 2052u);  // the locale whose code page it is, as the original answers
}

}  // namespace
