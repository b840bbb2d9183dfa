// Display-pattern formatting of numbers and dates, and parsing of numbers and dates.
#include "platform/rtl/formatting.h"

#include "platform/rtl/decimal.h"
#include "platform/rtl/errors.h"
#include "platform/rtl/language.h"
#include "platform/rtl/text.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <limits>

namespace korva::rtl {
namespace {

using detail::Decimal;

// Splits a pattern into its ';' sections, leaving quoted text alone.
QStringList splitSections(const QString& pattern) {
    // Begins with one empty section, so sections.at(0) exists even for an empty pattern. "0;;zero"
    // gives three sections with an empty middle one, which formatFloat treats as absent.
    QStringList sections{QString()};
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            // Only the mark that opened the quote closes it, so an apostrophe inside double quotes
            // stays text. An unclosed quote runs to the end of the pattern.
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u';') {
            sections.append(QString());
            continue;
        }
        // The quote marks stay in the section, because parseSection needs them to tell a literal
        // '0' from a digit placeholder.
        sections.last().append(c);
    }
    return sections;
}

// What one pattern section asks for.
struct Section {
    QString prefix;
    QString suffix;
    bool grouping = false;
    // False for a section of literal text alone, which render() prints without a number.
    bool hasDigits = false;
    // The integer part is padded with leading zeros up to this many digits.
    int minInteger = 0;
    // Trailing zeros are kept down to this many decimals; those between here and maxDecimals are
    // dropped.
    int minDecimals = 0;
    int maxDecimals = 0;
};

// Reads the section in one pass. "#,##0.00 kg" gives grouping, minInteger 1, minDecimals 2,
// maxDecimals 2 and the suffix " kg". Literals go to the prefix until the first digit placeholder
// or decimal point, and to pendingLiteral from then on.
Section parseSection(const QString& text) {
    Section s;
    bool inFraction = false;
    bool seenDigit = false;
    bool seenIntegerZero = false;
    QString pendingLiteral; // literal text after the last digit seen so far
    QChar quote;
    for (QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (seenDigit ? pendingLiteral : s.prefix).append(c);
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'0' || c == u'#') {
            seenDigit = true;
            pendingLiteral.clear(); // literals between digits are dropped
            if (inFraction) {
                ++s.maxDecimals;
                // A '0' also makes the '#' places before it mandatory: ".#0" needs two decimals,
                // ".0#" only one.
                if (c == u'0')
                    s.minDecimals = s.maxDecimals;
            } else if (c == u'0' || seenIntegerZero) {
                // Once a '0' has been seen, a later '#' counts as a required digit too, so "0##"
                // pads 7 to "007". A '#' before it asks for nothing.
                seenIntegerZero = true;
                ++s.minInteger;
            }
        } else if (c == u',') {
            // A comma after the decimal point has no effect and is not printed either.
            if (!inFraction)
                s.grouping = true;
        } else if (c == u'.' && !inFraction) {
            // The point counts as a digit for placing literals, so text after it goes to the
            // suffix. A second '.' fails this branch's condition and is treated as literal text.
            inFraction = true;
            seenDigit = true;
            pendingLiteral.clear();
        } else {
            (seenDigit ? pendingLiteral : s.prefix).append(c);
        }
    }
    s.suffix = pendingLiteral;
    s.hasDigits = seenDigit;
    return s;
}

// A separator goes before each digit, except the first, that has a multiple of three digits from
// itself to the end: "1234567" splits at i = 1 and i = 4 into 1,234,567. Padding zeros are grouped
// too, as render() pads first.
QString groupDigits(const std::string& digits, QChar separator) {
    QString out;
    int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out.append(separator);
        out.append(QChar(digits[static_cast<std::size_t>(i)]));
    }
    return out;
}

// The sign, when there is one, goes right before the digits: "Total:-5".
QString render(const Section& s, Decimal d, const FormatSettings& settings, bool minus = false) {
    // With no digits to stand in front of, the sign goes before the whole text.
    if (!s.hasDigits)
        return (minus ? QStringLiteral("-") : QString()) + s.prefix + s.suffix;
    std::string integer = d.integerDigits();
    if (static_cast<int>(integer.size()) < s.minInteger)
        integer.insert(0, static_cast<std::size_t>(s.minInteger) - integer.size(), '0');
    std::string fraction = d.fractionDigits(s.maxDecimals);
    // Drops zeros only from the end: under "0.0##" the decimals "250" become "25" and "000"
    // becomes "0". When nothing is left, the separator is left out as well.
    while (static_cast<int>(fraction.size()) > s.minDecimals && fraction.back() == '0')
        fraction.pop_back();
    QString out = s.prefix;
    if (minus)
        out += u'-';
    out += s.grouping ? groupDigits(integer, settings.thousandSeparator)
                      : QString::fromLatin1(integer.c_str());
    if (!fraction.empty()) {
        out += settings.decimalSeparator;
        out += QString::fromLatin1(fraction.c_str());
    }
    return out + s.suffix;
}

// The width is a minimum, so 12 with width 1 still prints "12".
void appendPadded(QString& out, int value, int width) {
    out += QString::number(value).rightJustified(width, u'0');
}

// Callers pass the text as they received it, not the trimmed or rewritten copy, so the message
// quotes what was typed.
[[noreturn]] void conversionError(const QString& text, Conversion what) {
    throw ConversionError(conversionMessage(what, text));
}

} // namespace

QString formatFloat(const QString& pattern, double value, const FormatSettings& settings) {
    // NaN and the infinities are answered before the pattern is read, so their text ignores every
    // section and literal.
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (pattern.isEmpty())
        return floatToString(value, settings);
    QStringList sections = splitSections(pattern);
    Section first = parseSection(sections.at(0));

    // The decimals to round to come from the section the sign selects.
    bool negative = value < 0;
    QString chosenText = sections.at(0);
    if (negative && sections.size() > 1 && !sections.at(1).isEmpty())
        chosenText = sections.at(1);
    Section chosen = parseSection(chosenText);
    Decimal d = Decimal::fromDouble(value);
    // Rounding comes before the zero test: -0.004 under "0.00" becomes zero here and so loses its
    // sign. The number of places may differ by section, which is why the negative one is parsed
    // first.
    d.roundTo(chosen.maxDecimals);

    if (d.isZero()) {
        if (sections.size() > 2 && !sections.at(2).isEmpty())
            return render(parseSection(sections.at(2)), d, settings);
        Decimal zero;
        return render(first, zero, settings);
    }
    // A negative section supplies its own sign through its literals, so none is added: -5 under
    // "0.00;(0.00)" gives "(5.00)".
    if (negative && sections.size() > 1 && !sections.at(1).isEmpty())
        return render(chosen, d, settings);
    return render(first, d, settings, negative);
}

QString formatDateTime(const QString& pattern, const DateTime& value) {
    QDate date = value.date();
    int secs = value.secondOfDay();
    int hour = secs / 3600, minute = secs / 60 % 60, second = secs % 60;
    QString out;
    // True from an hour token until the next other token. Separators and quoted text leave it
    // alone, so in "hh:mm dd/mm" the first "mm" is minutes and the second the month.
    bool lastWasHour = false;
    qsizetype i = 0;
    while (i < pattern.size()) {
        QChar c = pattern.at(i);
        QChar lower = c.toLower();
        if (c == u'\'' || c == u'"') {
            qsizetype end = pattern.indexOf(c, i + 1);
            // An unclosed quote takes the rest of the pattern as text, and the index then passes
            // the end and stops the loop.
            if (end < 0)
                end = pattern.size();
            out += pattern.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        // Runs are counted without regard to case, so "DD" and "Dd" work as "dd". Day, month,
        // hour, minute and second runs longer than two letters still pad to two digits.
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern.at(i + run).toLower() == lower)
            ++run;
        bool isHour = false;
        switch (lower.unicode()) {
        case u'd':
            appendPadded(out, date.day(), run >= 2 ? 2 : 1);
            break;
        case u'm':
            if (lastWasHour)
                appendPadded(out, minute, run >= 2 ? 2 : 1);
            else
                appendPadded(out, date.month(), run >= 2 ? 2 : 1);
            break;
        case u'y':
            // One or two letters give the last two digits, so 2005 prints "05"; three or more give
            // the full year.
            if (run >= 3)
                appendPadded(out, date.year(), 4);
            else
                appendPadded(out, date.year() % 100, 2);
            break;
        case u'h':
            appendPadded(out, hour, run >= 2 ? 2 : 1);
            isHour = true;
            break;
        case u'n':
            appendPadded(out, minute, run >= 2 ? 2 : 1);
            break;
        case u's':
            appendPadded(out, second, run >= 2 ? 2 : 1);
            break;
        case u'z':
            out += run >= 3 ? QStringLiteral("000") : QStringLiteral("0");
            break;
        default:
            out += pattern.mid(i, run);
            i += run;
            continue; // separators keep the hour context for "hh:mm"
        }
        lastWasHour = isHour;
        i += run;
    }
    return out;
}

QString floatToString(double value, const FormatSettings& settings) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    Decimal d = Decimal::fromDouble(value);
    if (d.isZero())
        return QStringLiteral("0");
    QString sign = d.negative ? QStringLiteral("-") : QString();
    // The value is 0.DIGITS times 10^exponent, so in plain notation exponent counts the integer
    // digits. Digits "1" with exponent 16 is 10^15 and prints "1E15"; the printed power is one
    // less because the mantissa has one digit before the separator.
    if (d.exponent > 15 || d.exponent < -4) {
        QString mantissa = QChar(d.digits[0]);
        if (d.digits.size() > 1)
            mantissa += settings.decimalSeparator + QString::fromLatin1(d.digits.substr(1).c_str());
        return sign + mantissa + QStringLiteral("E") + QString::number(d.exponent - 1);
    }
    std::string integer = d.integerDigits();
    // For 1234.5 the digits "12345" and exponent 4 leave one decimal. For 1200 the digits "12" and
    // exponent 4 give -2, and no separator is written.
    int decimals = static_cast<int>(d.digits.size()) - d.exponent;
    QString out =
        sign + (integer.empty() ? QStringLiteral("0") : QString::fromLatin1(integer.c_str()));
    if (decimals > 0)
        out += settings.decimalSeparator + QString::fromLatin1(d.fractionDigits(decimals).c_str());
    return out;
}

QString dateTimeToString(const DateTime& value, const FormatSettings& settings) {
    QString out = formatDateTime(settings.shortDateFormat, value);
    // A time of exactly midnight is left out, so the text then reads as a plain date.
    if (value.secondOfDay() != 0)
        out += u' ' + formatDateTime(QStringLiteral("hh:nn:ss"), value);
    return out;
}

std::int64_t parseInteger(const QString& text) {
    QString t = trim(text);
    // The pattern settles the form, and toLongLong then only has to catch overflow:
    // 9223372036854775808 matches but does not fit.
    static const QRegularExpression re(QStringLiteral("^[+-]?[0-9]+$"));
    if (!re.match(t).hasMatch())
        conversionError(text, Conversion::Integer);
    bool ok = false;
    qlonglong v = t.toLongLong(&ok);
    if (!ok)
        conversionError(text, Conversion::Integer);
    return v;
}

double parseFloat(const QString& text, const FormatSettings& settings) {
    QString t = trim(text);
    // With "," as the separator, a '.' is refused before the replacement; otherwise "1.234" would
    // be read as a number just over one. "1,2,3" becomes "1.2.3", which the pattern below rejects.
    if (settings.decimalSeparator != u'.') {
        if (t.contains(u'.'))
            conversionError(text, Conversion::Float);
        t.replace(settings.decimalSeparator, u'.');
    }
    // A digit is needed on at least one side of the point: "5." and ".5" pass, "." does not.
    static const QRegularExpression re(
        QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    if (!re.match(t).hasMatch())
        conversionError(text, Conversion::Float);
    bool ok = false;
    double v = t.toDouble(&ok);
    // Catches numbers in good form but too large for a double, such as "1e999".
    if (!ok || !std::isfinite(v))
        conversionError(text, Conversion::Float);
    return v;
}

DateTime parseDateTime(const QString& text, const FormatSettings& settings) {
    QString t = trim(text);
    // The order of day, month and year follows the short date format.
    QString order;
    // Keeps the first appearance of each letter, so "yyyy-mm-dd" gives "ymd". A format that lacks
    // one of the three falls back to day, month, year.
    for (QChar c : settings.shortDateFormat.toLower())
        if ((c == u'd' || c == u'm' || c == u'y') && !order.contains(c))
            order += c;
    if (order.size() != 3)
        order = QStringLiteral("dmy");
    static const QRegularExpression re(
        QStringLiteral("^(\\d{1,4})[/.-](\\d{1,2})[/.-](\\d{1,4})"
                       "(?:\\s+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?$"));
    auto m = re.match(t);
    if (!m.hasMatch())
        conversionError(text, Conversion::Date);
    // A letter's position in order is the index of its number here: with "mdy", "3/4/2024" gives
    // day 4 and month 3.
    int parts[3] = {m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()};
    int day = parts[order.indexOf(u'd')];
    int month = parts[order.indexOf(u'm')];
    int year = parts[order.indexOf(u'y')];
    // Goes by the digits typed, not the value: "49" is 2049, "50" is 1950, and "0049" stays year
    // 49.
    if (m.captured(order.indexOf(u'y') + 1).size() <= 2)
        year += year < 50 ? 2000 : 1900;
    // Groups that did not match are empty and convert to 0, so a date without a time is midnight
    // and missing seconds are zero.
    int hour = m.captured(4).toInt(), minute = m.captured(5).toInt(),
        second = m.captured(6).toInt();
    // isValid() knows month lengths and leap years, so 31/02 is refused here and does not reach
    // fromParts().
    if (!QDate::isValid(year, month, day) || hour > 23 || minute > 59 || second > 59)
        conversionError(text, Conversion::Date);
    return DateTime::fromParts(year, month, day, hour, minute, second);
}

} // namespace korva::rtl
