// The language of the platform's own texts, and the locale a user's language stands for.
#pragma once

#include <QLocale>
#include <QString>

namespace korva::rtl {

/// The suite's languages, numbered as its session parameter LANGUAGE numbers them.
enum class Language { Portuguese = 1, Spanish = 2, English = 3 };

/// The language of LANGUAGE's value; Portuguese for any other number.
Language languageOfNumber(int number);

/// The regional conventions of a language where the system names none: Brazil for Portuguese
/// (decimal ",", thousands "."), Spain for Spanish, the United States for English.
QLocale localeOf(Language language);

/// The language of a locale's texts: Portuguese or Spanish by their language, else English.
Language languageOf(const QLocale& locale);

/// True when the system names a locale (LC_ALL, LC_NUMERIC or LANG name one other than C or
/// POSIX); a fresh machine names none.
bool systemNamesLocale();

/// The language the platform's own texts (conversion messages, the grid's built-in texts) come
/// in. English, the platform's built-in language, until a module sets its user's.
Language textLanguage();
void setTextLanguage(Language language);

/// One text in each language; `pick` gives the one of textLanguage().
struct Texts {
    const char* portuguese;
    const char* spanish;
    const char* english;

    QString pick() const;
};

/// What a failed conversion of a text names.
enum class Conversion { Integer, Float, Date };

/// "'text' is not a valid integer value", and so on, in textLanguage().
QString conversionMessage(Conversion conversion, const QString& text);

} // namespace korva::rtl
