// Applying the user's language to the platform's settings and texts.
#include "session/user_language.h"

#include "platform/rtl/format_settings.h"
#include "platform/rtl/language.h"
#include "platform/rtl/qt_translations.h"
#include "platform/rtl/text.h"

namespace korva {

void applyUserLanguage(int number) {
    const rtl::Language language = rtl::languageOfNumber(number);
    const bool systemLocale = rtl::systemNamesLocale();
    const QLocale locale = systemLocale ? QLocale::system() : rtl::localeOf(language);
    rtl::setTextLanguage(systemLocale ? rtl::languageOf(locale) : language);
    if (!systemLocale)
        QLocale::setDefault(locale); // Qt's own widgets show numbers and dates as ours do

    rtl::FormatSettings settings = rtl::FormatSettings::fromEnvironment(locale);
    // The date format stays as it is (start-up sets it last). A copy of its own: the settings
    // outlive the module, and a literal's text would stay behind in its unmapped memory.
    settings.shortDateFormat = rtl::ownedCopy(rtl::formatSettings().shortDateFormat);
    rtl::setFormatSettings(settings);
    rtl::installQtTranslations(locale);
}

} // namespace korva
