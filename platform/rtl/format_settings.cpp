// Process-wide regional settings, from the user's locale with environment overrides.
#include "platform/rtl/format_settings.h"

#include "platform/rtl/language.h"

#include <QtGlobal>

namespace korva::rtl {
namespace {

// Chooses the number separators from the locale, then lets environment variables replace them. A
// variable counts only if it holds exactly one character; otherwise the value chosen before stays.
// The settings are built on the first call of formatSettings() and later replaced in place, so
// references already handed out see the change.
QChar overrideChar(const char* variable, QChar fallback) {
    QString value = qEnvironmentVariable(variable);
    return value.size() == 1 ? value.at(0) : fallback;
}

} // namespace

FormatSettings FormatSettings::fromEnvironment(const QLocale& fallback) {
    const QLocale locale = systemNamesLocale() ? QLocale::system() : fallback;
    FormatSettings s;
    QString dec = locale.decimalPoint();
    QString group = locale.groupSeparator();
    // A separator that is not exactly one character cannot fit a QChar, so a fixed one is used.
    s.decimalSeparator = dec.size() == 1 ? dec.at(0) : QChar(u'.');
    s.thousandSeparator = group.size() == 1 ? group.at(0) : QChar(u',');
    s.decimalSeparator = overrideChar("KORVA_DECIMAL_SEPARATOR", s.decimalSeparator);
    s.thousandSeparator = overrideChar("KORVA_THOUSAND_SEPARATOR", s.thousandSeparator);
    return s;
}

FormatSettings& formatSettings() {
    static FormatSettings settings = FormatSettings::fromEnvironment();
    return settings;
}

void setFormatSettings(const FormatSettings& settings) {
    formatSettings() = settings;
}

} // namespace korva::rtl
