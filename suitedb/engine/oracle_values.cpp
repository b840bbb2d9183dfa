// Oracle NUMBER rounding and DATE texts.
#include "suitedb/engine/oracle_values.h"

#include "suitedb/engine/decimal.h"
#include "suitedb/engine/number_functions.h"

#include <QDate>
#include <QTime>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace korva::suitedb::detail {

namespace {

// |value| as 15 significant digits and the power of ten of the first one.
struct Digits {
    bool negative = false;
    std::string digits; // exactly 15
    // Zero or below for values under 1: 0.5 has exponent 0 and 0.05 has -1. Adding a number of
    // decimal places to it gives the count of leading digits to keep.
    int exponent = 0;   // value = 0.d1d2... x 10^exponent
};

// Works from the printed form, so the decimal digits are the correctly rounded ones. 123.4 prints
// as 1.23400000000000e+02, which gives digits 123400000000000 and exponent 2 + 1 = 3, that is
// 0.1234 x 10^3.
Digits digitsOf(double value) {
    Digits d;
    d.negative = value < 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    // buf: d.dddddddddddddde±XX
    d.digits.push_back(buf[0]);
    // Skips the point at index 1. The 14 decimals end at index 15, so the e is at 16 and the
    // signed exponent starts at 17.
    d.digits.append(buf + 2, 14);
    d.exponent = std::atoi(buf + 17) + 1;
    return d;
}

// Goes through text so that strtod picks the double nearest to the decimal value; scaling by a
// power of ten would add its own rounding error. No digits means zero.
double fromDigits(bool negative, const std::string& digits, int exponent) {
    if (digits.empty())
        return 0.0;
    // strtod follows the C numeric locale, so the point written here has to be that locale's
    // point.
    const std::string text = (negative ? "-0." : "0.") + digits + "e" + std::to_string(exponent);
    return std::strtod(text.c_str(), nullptr);
}

// Rounds on decimal digits rather than on the binary value. For 123.456 at 1 place the exponent 3
// gives keep = 4, the kept digits are 1234, the next digit 5 rounds them up to 1235, and 0.1235 x
// 10^3 is 123.5.
double roundDigits(double value, int places, bool roundUp) {
    if (value == 0.0 || !std::isfinite(value))
        return value;
    Digits d = digitsOf(value);
    const int keep = d.exponent + places; // digits that stay
    // All 15 digits stay, so there is nothing to round, but the value still comes back reduced to
    // those digits. Past this test, index keep is within the digit string.
    if (keep >= 15)
        return fromDigits(d.negative, d.digits, d.exponent);
    // The value is below a tenth of the rounding unit, so it cannot round up: 4 at -2 places has
    // keep = -1. With keep = 0 it still can, as 50 at -2 places becomes 100.
    if (keep < 0)
        return 0.0;
    std::string kept = d.digits.substr(0, static_cast<std::size_t>(keep));
    int exponent = d.exponent;
    // The sign is held apart, so going up in the digits means going away from zero.
    if (roundUp && d.digits[static_cast<std::size_t>(keep)] >= '5') {
        int k = keep - 1;
        while (k >= 0 && kept[static_cast<std::size_t>(k)] == '9') {
            kept[static_cast<std::size_t>(k)] = '0';
            --k;
        }
        if (k >= 0)
            ++kept[static_cast<std::size_t>(k)];
        else {
            // Every kept digit was 9, or none was kept, so the carry adds a leading digit and the
            // exponent grows with it: 9.96 at 1 place turns 99 into 100 with exponent 2, which is
            // 10.
            kept.insert(kept.begin(), '1');
            ++exponent;
        }
    }
    while (!kept.empty() && kept.back() == '0')
        kept.pop_back();
    const double r = fromDigits(d.negative, kept, exponent);
    // Negative zero compares equal to 0.0, so it leaves as plain zero.
    return r == 0.0 ? 0.0 : r;
}

} // namespace

// Drops binary noise beyond 15 significant digits: 0.1 + 0.2 comes back as the same double as 0.3.
// Infinities and NaN pass through unchanged, and negative zero becomes zero.
double normalize(double value) {
    if (!std::isfinite(value) || value == 0.0)
        return value == 0.0 ? 0.0 : value;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    return std::strtod(buf, nullptr);
}

// Halves go away from zero, so -2.5 at 0 places gives -3. Negative places round to the left of the
// point.
double roundNumber(double value, int places) {
    return roundDigits(value, places, true);
}
// Cuts toward zero: -2.7 at 0 places gives -2.
double truncNumber(double value, int places) {
    return roundDigits(value, places, false);
}

// Checks the grammar itself and rewrites the text with a point for strtod. Under a comma separator
// "1,5" is 1.5, while under a point it is refused; group separators are refused too. Blank text
// gives no value.
std::optional<double> parseNumber(const QString& text, QChar decimal) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    std::string ascii;
    bool digits = false;
    bool point = false;
    bool exp = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit()) {
            digits = true;
            ascii.push_back(static_cast<char>(c.unicode()));
        } else if (c == decimal && !point && !exp) {
            point = true;
            // One separator at most, and none once the exponent has begun.
            ascii.push_back('.');
        } else if ((c == u'+' || c == u'-') && (i == 0 || ascii.back() == 'e')) {
            // A sign may stand first or directly after the exponent letter. At any later position
            // ascii already holds a character, so back() is valid.
            ascii.push_back(static_cast<char>(c.unicode()));
        } else if ((c == u'e' || c == u'E') && digits && !exp) {
            exp = true;
            ascii.push_back('e');
            if (i + 1 >= t.size())
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    // Refuses a text of only a sign or a separator.
    if (!digits)
        return std::nullopt;
    return normalize(std::strtod(ascii.c_str(), nullptr));
}

QString numberText(double value, QChar decimal) {
    if (!std::isfinite(value))
        return QString::number(value);
    // Every digit, however long: 1E70 is 71 characters.
    return QString::fromStdString(oracleNumberText(Decimal::fromDouble(normalize(value)), decimal));
}

// Zero-padded fields from year to second, so for four-digit years the texts sort in time order.
QString storageText(const rtl::DateTime& value) {
    const QDate d = value.date();
    const QTime t = value.time();
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(),
                             t.hour(), t.minute(), t.second());
}

// Stricter than parseStorageText, which also takes the shorter forms. The loop checks the shape,
// and the parse then refuses impossible dates such as 2023-02-30.
bool isStorageText(const QString& s) {
    if (s.size() != 19)
        return false;
    for (qsizetype i = 0; i < 19; ++i) {
        const QChar c = s[i];
        const bool ok = (i == 4 || i == 7)     ? c == u'-'
                        : i == 10              ? c == u' '
                        : (i == 13 || i == 16) ? c == u':'
                                               : c.isDigit();
        if (!ok)
            return false;
    }
    return parseStorageText(s).has_value();
}

std::optional<rtl::DateTime> parseStorageText(const QString& s) {
    // The lengths are those of a date alone, a date with HH:mm, and a date with HH:mm:ss. A date
    // alone means midnight.
    if (s.size() != 10 && s.size() != 16 && s.size() != 19)
        return std::nullopt;
    const QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return std::nullopt;
    QTime t(0, 0, 0);
    if (s.size() > 10) {
        if (s[10] != u' ')
            return std::nullopt;
        t = QTime::fromString(s.mid(11), s.size() == 16 ? QStringLiteral("HH:mm")
                                                        : QStringLiteral("HH:mm:ss"));
        if (!t.isValid())
            return std::nullopt;
    }
    return rtl::DateTime::fromParts(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

namespace {
const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                               "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
// The first match wins, so a longer element must stand before its own prefix: YYYY before YY, HH24
// and HH12 before HH.
const char* const kElements[] = {"YYYY", "RRRR", "HH24", "HH12", "MON", "YY", "RR",
                                 "MM",   "DD",   "HH",   "MI",   "SS",  "AM", "PM"};

// Matches in any case but returns the table's upper-case spelling, which the callers compare with
// ==. An empty result means that the character at i is a literal.
QString elementAt(const QString& model, qsizetype i) {
    for (const char* e : kElements)
        if (model.mid(i, static_cast<qsizetype>(std::strlen(e)))
                .compare(QLatin1String(e), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(e);
    return {};
}
} // namespace

QString formatDate(const rtl::DateTime& value, const QString& model) {
    const QDate d = value.date();
    const QTime t = value.time();
    QString out;
    for (qsizetype i = 0; i < model.size();) {
        if (model[i] == u'"') {
            const auto end = model.indexOf(u'"', i + 1);
            // Quoted text is copied without its quotes and not searched for elements; an unclosed
            // quote runs to the end of the model.
            out += model.mid(i + 1, (end < 0 ? model.size() : end) - i - 1);
            i = end < 0 ? model.size() : end + 1;
            continue;
        }
        const QString e = elementAt(model, i);
        if (e.isEmpty()) {
            out += model[i++];
            continue;
        }
        i += e.size();
        auto two = [](int v) { return QString::asprintf("%02d", v); };
        if (e == QLatin1String("YYYY") || e == QLatin1String("RRRR"))
            out += QString::asprintf("%04d", d.year());
        else if (e == QLatin1String("YY") || e == QLatin1String("RR"))
            out += two(d.year() % 100);
        else if (e == QLatin1String("MM"))
            out += two(d.month());
        else if (e == QLatin1String("MON"))
            out += QLatin1String(kMonths[d.month() - 1]);
        else if (e == QLatin1String("DD"))
            out += two(d.day());
        else if (e == QLatin1String("HH24"))
            out += two(t.hour());
        else if (e == QLatin1String("HH12") || e == QLatin1String("HH"))
            out += two(t.hour() % 12 == 0 ? 12 : t.hour() % 12);
        else if (e == QLatin1String("MI"))
            out += two(t.minute());
        else if (e == QLatin1String("SS"))
            out += two(t.second());
        else
            out += t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
    }
    return out;
}

// Walks model and text side by side, i in the model and p in the text. The loop stops when either
// runs out, and fields not reached keep their defaults: 1 January of year 1, midnight.
std::optional<rtl::DateTime> parseDate(const QString& input, const QString& model) {
    const QString text = input.trimmed();
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    bool pm = false, twelve = false;
    qsizetype p = 0;
    // Takes up to maxDigits digits and moves p past them. The limit lets unseparated fields split,
    // so 20240305 under YYYYMMDD reads as 2024, 03, 05, while fewer digits also pass.
    auto readNumber = [&](int maxDigits, int& out) {
        qsizetype start = p;
        while (p < text.size() && text[p].isDigit() && p - start < maxDigits)
            ++p;
        if (p == start)
            return false;
        out = text.mid(start, p - start).toInt();
        return true;
    };
    qsizetype i = 0;
    for (; i < model.size() && p < text.size();) {
        const QString e = elementAt(model, i);
        if (e.isEmpty()) {
            // A literal: any punctuation or blank of the text stands for any of the model.
            if (text[p].isLetterOrNumber())
                return std::nullopt;
            ++p;
            ++i;
            continue;
        }
        i += e.size();
        bool ok = true;
        if (e == QLatin1String("YYYY") || e == QLatin1String("RRRR")) {
            ok = readNumber(4, year);
        } else if (e == QLatin1String("YY") || e == QLatin1String("RR")) {
            ok = readNumber(2, year);
            // Two-digit years pivot at 50: 49 becomes 2049 and 50 becomes 1950.
            year += year < 50 ? 2000 : 1900;
        } else if (e == QLatin1String("MM")) {
            ok = readNumber(2, month);
        } else if (e == QLatin1String("MON")) {
            ok = false;
            for (int m = 0; m < 12; ++m)
                if (text.mid(p, 3).compare(QLatin1String(kMonths[m]), Qt::CaseInsensitive) == 0) {
                    month = m + 1;
                    p += 3;
                    ok = true;
                }
        } else if (e == QLatin1String("DD")) {
            ok = readNumber(2, day);
        } else if (e == QLatin1String("HH24")) {
            ok = readNumber(2, hour);
        } else if (e == QLatin1String("HH12") || e == QLatin1String("HH")) {
            ok = readNumber(2, hour);
            twelve = true;
        } else if (e == QLatin1String("MI")) {
            ok = readNumber(2, minute);
        } else if (e == QLatin1String("SS")) {
            ok = readNumber(2, second);
        } else {
            pm = text.mid(p, 2).compare(QLatin1String("PM"), Qt::CaseInsensitive) == 0;
            p += 2;
        }
        if (!ok)
            return std::nullopt;
    }
    // Lets "2024-03-05 14:30" pass under YYYY-MM-DD; the time must follow a blank, and any other
    // leftover text is refused.
    if (p < text.size()) {
        // A time after the whole model: " HH24:MI[:SS]".
        const QTime t = QTime::fromString(text.mid(p).trimmed(), QStringLiteral("H:mm:ss"));
        const QTime t2 = QTime::fromString(text.mid(p).trimmed(), QStringLiteral("H:mm"));
        if (i < model.size() || (!t.isValid() && !t2.isValid()) || !text[p].isSpace())
            return std::nullopt;
        const QTime tt = t.isValid() ? t : t2;
        hour = tt.hour();
        minute = tt.minute();
        second = tt.second();
    }
    if (twelve) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        // 12 counts as 0 before the half day is added: 12 AM gives 0, 12 PM gives 12 and 1 PM
        // gives 13.
        hour = hour % 12 + (pm ? 12 : 0);
    }
    // The fields were read without range checks, so month 13 or 31 April is caught here, before
    // the value is built.
    if (!QDate::isValid(year, month, day) || !QTime::isValid(hour, minute, second))
        return std::nullopt;
    return rtl::DateTime::fromParts(year, month, day, hour, minute, second);
}

} // namespace korva::suitedb::detail
