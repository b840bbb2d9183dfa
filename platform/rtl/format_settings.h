// Regional settings used to turn numbers and dates into text and back.
#pragma once

#include <QChar>
#include <QLocale>
#include <QString>

namespace korva::rtl {

/// The separators and the short date format the module formats and parses with.
struct FormatSettings {
    QChar decimalSeparator = u'.';
    QChar thousandSeparator = u',';
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy");

    /// Separators of the system's locale, or of `fallback` when the system names none (see
    /// systemNamesLocale()); the environment variables KORVA_DECIMAL_SEPARATOR and
    /// KORVA_THOUSAND_SEPARATOR (one character each) override them. Short date "dd/mm/yyyy".
    static FormatSettings fromEnvironment(const QLocale& fallback = QLocale::c());
};

/// The process-wide settings; initialised from FormatSettings::fromEnvironment() on first use.
FormatSettings& formatSettings();

/// Replaces the process-wide settings (start-up and tests).
void setFormatSettings(const FormatSettings& settings);

} // namespace korva::rtl
