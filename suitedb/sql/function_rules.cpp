// Rule tables of Oracle's built-in functions: date languages and error sentences.
#include "suitedb/sql/function_rules.h"

#include "suitedb/sql/oracle_errors.h"

#include <stdexcept>

namespace korva::suitedb::sql {

namespace {

// Holds the constant tables behind date handling and Oracle's error messages, with lookups over
// them. Each lookup fails in its own way: an unknown date language gives null, an unrecognised
// regular expression message gives a general code, and an error number without a sentence throws.
// The spans and pointers returned refer to static storage. words splits at every single space, so
// a doubled space in a table would add an empty name and shift those after it.
QStringList words(const char* text) {
    return QString::fromUtf8(text).split(u' ');
}

// Months run from January and days from Sunday, so a position in the list identifies the month or
// day. The hyphen keeps SEGUNDA-FEIRA one entry. The lists are filled at program start, so another
// file's static initialisers must not rely on them.
const DateLanguage kLanguages[] = {
    {"AMERICAN", "ENGLISH",
     words("JANUARY FEBRUARY MARCH APRIL MAY JUNE JULY AUGUST SEPTEMBER OCTOBER NOVEMBER "
           "DECEMBER"),
     words("JAN FEB MAR APR MAY JUN JUL AUG SEP OCT NOV DEC"),
     words("SUNDAY MONDAY TUESDAY WEDNESDAY THURSDAY FRIDAY SATURDAY"),
     words("SUN MON TUE WED THU FRI SAT")},
    {"BRAZILIAN PORTUGUESE", nullptr,
     words("JANEIRO FEVEREIRO MARÇO ABRIL MAIO JUNHO JULHO AGOSTO SETEMBRO OUTUBRO NOVEMBRO "
           "DEZEMBRO"),
     words("JAN FEV MAR ABR MAI JUN JUL AGO SET OUT NOV DEZ"),
     words("DOMINGO SEGUNDA-FEIRA TERÇA-FEIRA QUARTA-FEIRA QUINTA-FEIRA SEXTA-FEIRA SÁBADO"),
     words("DOM SEG TER QUA QUI SEX SÁB")},
};

// Codes stand without the ORA- prefix. '%1' marks where functionErrorText puts the offending
// value.
const FunctionError kErrors[] = {
    {909, "invalid number of arguments"},
    {1426, "numeric overflow"},
    {1428, "argument '%1' is out of range"},
    {1481, "invalid number format model"},
    {1489, "result of string concatenation is too long"},
    {1722, "invalid number"},
    {1760, "illegal argument for function"},
    {1810, "format code appears twice"},
    {1818, "'HH24' precludes use of meridian indicator"},
    {1820, "format code cannot appear in date input format"},
    {1821, "date format not recognized"},
    {1830, "date format picture ends before converting entire input string"},
    {1839, "date not valid for month specified"},
    {1840, "input value not long enough for date format"},
    {1841, "(full) year must be between -4713 and +9999, and not be 0"},
    {1843, "not a valid month"},
    {1846, "not a valid day of the week"},
    {1847, "day of month must be between 1 and last day of month"},
    {1848, "day of year must be between 1 and 365 (366 for leap year)"},
    {1849, "hour must be between 1 and 12"},
    {1850, "hour must be between 0 and 23"},
    {1851, "minutes must be between 0 and 59"},
    {1852, "seconds must be between 0 and 59"},
    {1853, "seconds in day must be between 0 and 86399"},
    {1854, "julian date must be between 1 and 5373484"},
    {1855, "AM/A.M. or PM/P.M. required"},
    {1858, "a non-numeric character was found where a numeric was expected"},
    {1861, "literal does not match format string"},
    {1862, "the numeric value does not match the length of the format item"},
    {12702, "invalid NLS parameter string used in SQL function"},
    {30001, "trim set should have only one character"},
};

} // namespace

std::span<const DateLanguage> dateLanguages() {
    return kLanguages;
}

const DateLanguage* dateLanguage(const QString& name) {
    // Outer blanks go and inner runs shrink to one, so " brazilian  portuguese " is found; ENGLISH
    // leads to the AMERICAN entry through its alias.
    const QString n = name.simplified().toUpper();
    for (const DateLanguage& l : kLanguages)
        if (n == QLatin1String(l.name) || (l.alias && n == QLatin1String(l.alias)))
            return &l;
    return nullptr;
}

std::span<const char* const> dateModelElements() {
    // An element stands before any shorter one that begins it: MONTH before MON, YYYY before YYY,
    // YY and Y, DDD before DD and D. A reader that takes the first match then gets the longest, so
    // a new element must keep this order.
    static const char* const elements[] = {
        "SSSSS", "MONTH", "YYYY", "IYYY", "RRRR", "HH24", "HH12", "A.M.", "P.M.", "YYY", "MON",
        "DDD",   "DAY",   "YY",   "RR",   "MM",   "DD",   "DY",   "HH",   "MI",   "SS",  "AM",
        "PM",    "WW",    "IW",   "FM",   "FX",   "Y",    "D",    "Q",    "W",    "J"};
    return elements;
}

QString dateModelPunctuation() {
    return QStringLiteral(" -/,.;:");
}

// Matches fragments, since the engines' messages carry other words around them. "parenthes" covers
// both parenthesis and parentheses. The match is case-sensitive.
int regularExpressionError(const QString& reason) {
    const struct {
        const char* pcre;
        const char* postgres;
        int code;
    } reasons[] = {
        {"parenthes", "parenthes", OraError::RegexpParentheses},
        {"terminating ]", "brackets", OraError::RegexpBracket},
        {"non-existent subpattern", "backreference", OraError::RegexpBackReference},
        {"range out of order", "character range", OraError::RegexpRange},
    };
    // Both engines' fragments are tried on each row and the first hit wins: "missing terminating ]
    // for character class" gives RegexpBracket.
    for (const auto& r : reasons)
        if (reason.contains(QLatin1String(r.pcre)) || reason.contains(QLatin1String(r.postgres)))
            return r.code;
    return OraError::RegexpInternal;
}

std::span<const FunctionError> functionErrors() {
    return kErrors;
}

// functionErrorText(1428, "-1") gives "argument '-1' is out of range"; a sentence without the mark
// ignores the value.
QString functionErrorText(int code, const QString& value) {
    for (const FunctionError& e : kErrors)
        if (e.code == code)
            return QString::fromUtf8(e.text).replace(QLatin1String("%1"), value);
    // A code raised through this function must have a row in kErrors, or the caller gets this
    // exception instead of a sentence.
    throw std::out_of_range("no sentence for this ORA error");
}

} // namespace korva::suitedb::sql
