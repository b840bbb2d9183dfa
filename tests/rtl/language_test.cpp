// The platform's own texts in the user's language, and when the system names a locale.
#include "platform/rtl/errors.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/formatting.h"
#include "platform/rtl/language.h"

#include "tests/support/qt_printers.h"
#include "tests/support/scoped_environment.h"

#include <gtest/gtest.h>

using namespace korva::rtl;

namespace {

// A fresh machine's environment for each test, put back after it.
class LocaleEnvironment : public ::testing::Test {
protected:
    void TearDown() override { setTextLanguage(Language::English); }

private:
    korva::test::ScopedEnvironment environment_ = korva::test::ScopedEnvironment::withoutLocale();
};

TEST_F(LocaleEnvironment, TheSystemNamesALocaleOnlyWithARealName) {
    struct Case {
        const char* lcAll;
        const char* lcNumeric;
        const char* lang;
        bool names;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, false},      {nullptr, nullptr, "C", false},
        {nullptr, nullptr, "POSIX", false},      {nullptr, nullptr, "C.UTF-8", false},
        {nullptr, nullptr, "pt_BR.UTF-8", true}, {"C", nullptr, "pt_BR.UTF-8", false},
        {nullptr, "de_DE.UTF-8", "C", true},     {"", nullptr, "en_US.UTF-8", true},
    };
    for (const Case& c : cases) {
        for (const auto& [name, value] :
             {std::pair{"LC_ALL", c.lcAll}, std::pair{"LC_NUMERIC", c.lcNumeric},
              std::pair{"LANG", c.lang}})
            value ? qputenv(name, value) : qunsetenv(name);
        EXPECT_EQ(systemNamesLocale(), c.names)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcNumeric ? c.lcNumeric : "-") << " "
            << (c.lang ? c.lang : "-");
    }
}

TEST_F(LocaleEnvironment, WithoutASystemLocaleTheLanguageGivesTheSeparators) {
    struct Case {
        int language;
        char16_t decimal;
        char16_t thousands;
    };
    for (const Case& c : {Case{1, u',', u'.'}, Case{2, u',', u'.'}, Case{3, u'.', u','}}) {
        const FormatSettings s =
            FormatSettings::fromEnvironment(localeOf(languageOfNumber(c.language)));
        EXPECT_EQ(s.decimalSeparator, QChar(c.decimal)) << c.language;
        EXPECT_EQ(s.thousandSeparator, QChar(c.thousands)) << c.language;
    }
    // The overrides still win.
    qputenv("KORVA_DECIMAL_SEPARATOR", ".");
    qputenv("KORVA_THOUSAND_SEPARATOR", " ");
    const FormatSettings s = FormatSettings::fromEnvironment(localeOf(Language::Portuguese));
    EXPECT_EQ(s.decimalSeparator, QChar(u'.'));
    EXPECT_EQ(s.thousandSeparator, QChar(u' '));
}

TEST_F(LocaleEnvironment, ConversionMessagesComeInTheTextLanguage) {
    struct Case {
        Language language;
        const char* integer;
        const char* date;
    };
    const Case cases[] = {
        {Language::Portuguese, "'1a' não é um valor inteiro válido", "'1a' não é uma data válida"},
        {Language::Spanish, "'1a' no es un valor entero válido", "'1a' no es una fecha válida"},
        {Language::English, "'1a' is not a valid integer value", "'1a' is not a valid date"},
    };
    for (const Case& c : cases) {
        setTextLanguage(c.language);
        try {
            parseInteger(QStringLiteral("1a"));
            ADD_FAILURE() << "no error";
        } catch (const ConversionError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.integer));
        }
        EXPECT_EQ(conversionMessage(Conversion::Date, QStringLiteral("1a")),
                  QString::fromUtf8(c.date));
    }
    EXPECT_EQ(languageOfNumber(7), Language::Portuguese) << "an unknown number: the first";
}

} // namespace
