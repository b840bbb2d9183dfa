// The platform's texts in the user's language.
#include "platform/rtl/language.h"

#include <QByteArray>
#include <QtGlobal>
#include <atomic>

namespace korva::rtl {

namespace {

// Atomic, so one thread can change the language while another builds a text. Strings already built
// keep the language they were made in.
std::atomic<Language> currentLanguage{Language::English};

} // namespace

Language languageOfNumber(int number) {
    switch (number) {
    case 2:
        return Language::Spanish;
    case 3:
        return Language::English;
    default:
        return Language::Portuguese;
    }
}

QLocale localeOf(Language language) {
    switch (language) {
    case Language::Spanish:
        return QLocale(QLocale::Spanish, QLocale::Spain);
    case Language::English:
        return QLocale(QLocale::English, QLocale::UnitedStates);
    // Shares the final return, so a value outside the enumeration also gets Brazil's conventions.
    case Language::Portuguese:
        break;
    }
    return QLocale(QLocale::Portuguese, QLocale::Brazil);
}

Language languageOf(const QLocale& locale) {
    switch (locale.language()) {
    case QLocale::Portuguese:
        return Language::Portuguese;
    case QLocale::Spanish:
        return Language::Spanish;
    default:
        return Language::English;
    }
}

bool systemNamesLocale() {
    // The variables in the order the C library reads them for numbers; the first one set
    // decides. "C.UTF-8" names no more than "C" does.
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        // An empty variable counts as unset and the next one is asked. With LC_NUMERIC "C" and
        // LANG "pt_BR.UTF-8" the answer is false, because LC_NUMERIC decides first.
        const QByteArray value = qgetenv(variable);
        if (value.isEmpty())
            continue;
        return value != "C" && value != "POSIX" && !value.startsWith("C.");
    }
    return false;
}

Language textLanguage() {
    return currentLanguage.load();
}

void setTextLanguage(Language language) {
    currentLanguage.store(language);
}

QString Texts::pick() const {
    // The language is read at each call, so a static Texts follows later changes of
    // setTextLanguage(). The bytes must be UTF-8.
    switch (textLanguage()) {
    case Language::Portuguese:
        return QString::fromUtf8(portuguese);
    case Language::Spanish:
        return QString::fromUtf8(spanish);
    case Language::English:
        break;
    }
    return QString::fromUtf8(english);
}

QString conversionMessage(Conversion conversion, const QString& text) {
    static constexpr Texts messages[] = {
        {"'%1' não é um valor inteiro válido", "'%1' no es un valor entero válido",
         "'%1' is not a valid integer value"},
        {"'%1' não é um valor de ponto flutuante válido",
         "'%1' no es un valor de coma flotante válido", "'%1' is not a valid floating point value"},
        {"'%1' não é uma data válida", "'%1' no es una fecha válida", "'%1' is not a valid date"},
    };
    // The enumerator's value is the row index, so the rows must keep the order of Conversion:
    // integer, float, date. A single arg() call means a "%1" inside the user's text is left as it
    // is.
    return messages[static_cast<int>(conversion)].pick().arg(text);
}

} // namespace korva::rtl
