// Rule tables of Oracle's built-in functions that every back end shares: date languages and the
// sentences of the functions' errors.
#pragma once

#include <QString>
#include <QStringList>
#include <span>

namespace korva::suitedb::sql {

/// Names of months and days in one NLS_DATE_LANGUAGE, upper case; days start on Sunday.
/// `alias` is another name Oracle accepts for the same language, or nullptr.
struct DateLanguage {
    const char* name;
    const char* alias;
    QStringList months;
    QStringList monthAbbreviations;
    QStringList days;
    QStringList dayAbbreviations;
};

/// Every date language the back ends know; the first is a session's default.
std::span<const DateLanguage> dateLanguages();

/// The language of an NLS_DATE_LANGUAGE name or alias (AMERICAN, ENGLISH, BRAZILIAN PORTUGUESE),
/// without regard to case or repeated blanks; nullptr when it is none of them.
const DateLanguage* dateLanguage(const QString& name);

/// The elements of a date format model (TO_CHAR, TO_DATE), longest first, so that reading a
/// model by the first element that matches never takes a prefix of a longer one.
std::span<const char* const> dateModelElements();

/// The punctuation a date format model may hold as it stands, besides its elements.
QString dateModelPunctuation();

/// The ORA-127xx error for a pattern an engine's regular expressions refuse, from the engine's
/// reason (PCRE's or PostgreSQL's words): unmatched parentheses or bracket, a back reference
/// to no subexpression, a range out of order; anything else ORA-12722.
int regularExpressionError(const QString& reason);

/// The sentence of an ORA error the built-in functions raise.
struct FunctionError {
    int code;
    const char* text; // "%1" stands for the offending value where the sentence names one
};

/// Every such error: format models, conversions, dates, text functions, LISTAGG.
std::span<const FunctionError> functionErrors();

/// The sentence of `code` from functionErrors() with `%1` replaced by `value`; throws
/// std::out_of_range for a code the table does not hold.
QString functionErrorText(int code, const QString& value = QString());

} // namespace korva::suitedb::sql
