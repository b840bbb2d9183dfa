// Oracle's format models: dates and numbers to text and back.
#include "suitedb/engine/format_models.h"

#include "suitedb/engine/decimal.h"

#include "suitedb/engine/server_error.h"
#include "suitedb/sql/function_rules.h"
#include "suitedb/sql/oracle_errors.h"

#include <QDate>
#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace korva::suitedb::detail {

namespace {

// Callers count on this not returning: dateElements, for one, would go on to use an index of -1
// after an unclosed quote. The message is looked up from the same code, so a new code needs its
// text in sql::functionErrorText too.
[[noreturn]] void fail(int code) {
    throw ServerError(code, sql::functionErrorText(code));
}

// ---- Date models ---------------------------------------------------------------------------

enum class E {
    Literal, // text of the model kept as written
    Quoted,  // "text"
    // A switch rather than a flag: each FM in a model reverses the effect of the one before it.
    FM,
    // Matters when text is read; formatDateModel accepts it and prints nothing for it.
    FX,
    YYYY,
    YYY,
    YY,
    Y,
    // The year the ISO week belongs to, which can differ from the calendar year around 1 January.
    // Output only: parseDateModel refuses it.
    IYYY,
    RRRR,
    // Prints the same two digits as YY; the two differ only in the century chosen when text is
    // read.
    RR,
    MM,
    MON,
    MONTH,
    DD,
    DDD,
    D,
    DY,
    DAY,
    HH,
    HH12,
    HH24,
    MI,
    SS,
    // Seconds since midnight, 0 to 86399.
    SSSSS,
    AM,    // AM or PM
    AMDot, // A.M. or P.M.
    Q,
    WW,
    IW,
    W,
    J,
};

// One row of the table that ties an element's spelling to its kind. Several spellings may share a
// kind, as AM and PM do.
struct ElementName {
    const char* text;
    E kind;
};

// What each element of the shared list (sql::dateModelElements(), longest first) is.
const ElementName kElementKinds[] = {
    {"SSSSS", E::SSSSS}, {"MONTH", E::MONTH}, {"YYYY", E::YYYY}, {"IYYY", E::IYYY},
    {"RRRR", E::RRRR},   {"HH24", E::HH24},   {"HH12", E::HH12}, {"A.M.", E::AMDot},
    {"P.M.", E::AMDot},  {"YYY", E::YYY},     {"MON", E::MON},   {"DDD", E::DDD},
    {"DAY", E::DAY},     {"YY", E::YY},       {"RR", E::RR},     {"MM", E::MM},
    {"DD", E::DD},       {"DY", E::DY},       {"HH", E::HH},     {"MI", E::MI},
    {"SS", E::SS},       {"AM", E::AM},       {"PM", E::AM},     {"WW", E::WW},
    {"IW", E::IW},       {"FM", E::FM},       {"FX", E::FX},     {"Y", E::Y},
    {"D", E::D},         {"Q", E::Q},         {"W", E::W},       {"J", E::J},
};

// The shared list in its order, each with its kind.
const std::vector<ElementName>& dateElementNames() {
    // Built on first use and kept for the life of the program. The order comes from the shared
    // list and not from kElementKinds, because dateElements takes the first spelling that matches.
    static const std::vector<ElementName> names = [] {
        std::vector<ElementName> out;
        for (const char* text : sql::dateModelElements()) {
            const auto k = std::find_if(
                std::begin(kElementKinds), std::end(kElementKinds),
                [text](const ElementName& n) { return std::string_view(n.text) == text; });
            // An element added to the shared list but not to kElementKinds stops here at the first
            // use of any date model, instead of being treated as an unknown character later.
            if (k == std::end(kElementKinds))
                throw std::logic_error("a date model element without its kind");
            out.push_back(*k);
        }
        return out;
    }();
    return names;
}

// One piece of a split date model. The spelling is kept beside the kind because "MON", "Mon" and
// "mon" share a kind but print in different cases.
struct Element {
    E kind;
    QString text; // as written in the model (for the case of names), or the literal
};

bool isModelPunctuation(QChar c) {
    static const QString punctuation = sql::dateModelPunctuation();
    return punctuation.contains(c);
}

// Splits a model from left to right into elements. At each position a quoted text is tried first,
// then the named elements, then a single punctuation character; anything else fails. "YYYY-MM"
// gives YYYY, the literal "-" and MM. An empty model gives an empty list.
std::vector<Element> dateElements(const QString& model) {
    std::vector<Element> out;
    for (qsizetype i = 0; i < model.size();) {
        const QChar c = model[i];
        if (c == u'"') {
            // Text between quotes is taken whole, so letters in it that spell an element are not
            // read as one. The quotes themselves are dropped.
            const qsizetype end = model.indexOf(u'"', i + 1);
            if (end < 0)
                fail(OraError::DateFormatNotRecognized);
            out.push_back({E::Quoted, model.mid(i + 1, end - i - 1)});
            i = end + 1;
            continue;
        }
        bool matched = false;
        // The first hit wins, which is why longer names must come first: with "MON" ahead of
        // "MONTH", the model "MONTH" would leave "TH" behind and fail. Names go before punctuation
        // so that "A.M." is taken as one element, dots included.
        for (const ElementName& n : dateElementNames()) {
            const auto len = static_cast<qsizetype>(std::char_traits<char>::length(n.text));
            if (model.mid(i, len).compare(QLatin1String(n.text), Qt::CaseInsensitive) == 0) {
                out.push_back({n.kind, model.mid(i, len)});
                i += len;
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        if (!isModelPunctuation(c))
            fail(OraError::DateFormatNotRecognized);
        out.push_back({E::Literal, QString(c)});
        ++i;
    }
    return out;
}

// A name in the case of the element that asked for it: "Mon" Initcap, "mon" lower, else upper.
QString inCaseOf(const QString& name, const QString& element) {
    // Only the first two characters of the element decide: "month" gives lower case, "Month"
    // capitals at word starts, "MONTH" the name as the language table has it.
    if (element.isEmpty() || element[0].isLower())
        return name.toLower();
    if (element.size() > 1 && element[1].isLower()) {
        QString s = name.toLower();
        // Every letter that follows a non-letter is raised, so names of several words or with
        // hyphens get a capital in each part. Padding blanks pass through unchanged.
        bool start = true;
        for (qsizetype i = 0; i < s.size(); ++i) {
            if (s[i].isLetter()) {
                if (start)
                    s[i] = s[i].toUpper();
                start = false;
            } else {
                start = true;
            }
        }
        return s;
    }
    return name;
}

// The width to which MONTH and DAY are padded, taken from the language in use, so that every name
// of that language fills the same space. 0 for an empty list.
qsizetype longest(const QStringList& names) {
    qsizetype n = 0;
    for (const QString& s : names)
        n = std::max(n, s.size());
    return n;
}

// Sunday 0 ... Saturday 6.
int weekday(const QDate& d) {
    // Qt numbers Monday 1 to Sunday 7, so the remainder moves Sunday to 0. The result indexes the
    // day name lists, which therefore have to start with Sunday.
    return d.dayOfWeek() % 7;
}

// The Julian day number Oracle's J counts (1 is 1 January 4712 BC).
qint64 julianDay(const QDate& d) {
    return d.toJulianDay();
}

// Pads with zeros on the left and never cuts: 7 at width 2 gives "07", or "7" when fill is off.
// Callers reduce the value to the wanted digits beforehand, as YY does with the remainder by 100.
QString number(qint64 value, int width, bool fill) {
    QString s = QString::number(value);
    if (fill && s.size() < width)
        s = QString(width - s.size(), u'0') + s;
    return s;
}

} // namespace

// Prints a date by walking the model once and appending each element's text. Elements that
// parseDateModel refuses, such as Q and WW, are allowed here because they can be derived from a
// full date.
QString formatDateModel(const rtl::DateTime& value, const QString& model,
                        const DateLanguage& language) {
    const QDate d = value.date();
    const QTime t = value.time();
    // The name lookups below index with month and weekday, so an invalid date has to be stopped
    // before them. The year limits also keep YYYY within four digits.
    if (!d.isValid() || d.year() < 1 || d.year() > 9999)
        fail(OraError::InvalidYear);
    // Padding is on until the first FM and applies to zeros before numbers and blanks after names
    // alike. In "FMMonth DD, FMYYYY" the year is padded again, as the second FM turns it back on.
    bool fill = true;
    QString out;
    for (const Element& e : dateElements(model)) {
        switch (e.kind) {
        case E::Literal:
        case E::Quoted:
            out += e.text;
            break;
        case E::FM:
            fill = !fill;
            break;
        case E::FX:
            break;
        case E::YYYY:
        case E::RRRR:
            out += number(d.year(), 4, fill);
            break;
        case E::IYYY: {
            int isoYear = 0;
            // weekNumber hands back the year of the week through its argument: 1 January 2021 lies
            // in week 53 of 2020, so IYYY prints 2020 where YYYY prints 2021.
            d.weekNumber(&isoYear);
            out += number(isoYear, 4, fill);
            break;
        }
        case E::YYY:
            out += number(d.year() % 1000, 3, fill);
            break;
        case E::YY:
        case E::RR:
            out += number(d.year() % 100, 2, fill);
            break;
        case E::Y:
            out += number(d.year() % 10, 1, fill);
            break;
        case E::MM:
            out += number(d.month(), 2, fill);
            break;
        case E::MON:
            out += inCaseOf(language.monthAbbreviations[d.month() - 1], e.text);
            break;
        case E::MONTH: {
            QString name = language.months[d.month() - 1];
            // Padded to the longest month name of the language: with English names "May" takes
            // nine characters, the length of "September".
            if (fill)
                name = name.leftJustified(longest(language.months));
            out += inCaseOf(name, e.text);
            break;
        }
        case E::DD:
            out += number(d.day(), 2, fill);
            break;
        case E::DDD:
            out += number(d.dayOfYear(), 3, fill);
            break;
        case E::D:
            // Sunday prints as 1 and Saturday as 7, one more than the index used for the name
            // lists.
            out += number(weekday(d) + 1, 1, fill);
            break;
        case E::DY:
            out += inCaseOf(language.dayAbbreviations[weekday(d)], e.text);
            break;
        case E::DAY: {
            QString name = language.days[weekday(d)];
            if (fill)
                name = name.leftJustified(longest(language.days));
            out += inCaseOf(name, e.text);
            break;
        }
        case E::HH:
        case E::HH12:
            // Midnight and noon have no remainder and must show as 12: hour 0 gives 12, 12 gives
            // 12, 13 gives 01.
            out += number(t.hour() % 12 == 0 ? 12 : t.hour() % 12, 2, fill);
            break;
        case E::HH24:
            out += number(t.hour(), 2, fill);
            break;
        case E::MI:
            out += number(t.minute(), 2, fill);
            break;
        case E::SS:
            out += number(t.second(), 2, fill);
            break;
        case E::SSSSS:
            out += number(t.msecsSinceStartOfDay() / 1000, 5, fill);
            break;
        case E::AM:
            out += inCaseOf(t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"), e.text);
            break;
        case E::AMDot:
            out +=
                inCaseOf(t.hour() < 12 ? QStringLiteral("A.M.") : QStringLiteral("P.M."), e.text);
            break;
        case E::Q:
            // The integer division groups months by three: May gives (5 - 1) / 3 + 1 = 2.
            out += number((d.month() - 1) / 3 + 1, 1, fill);
            break;
        case E::WW:
            // Weeks of seven days counted from 1 January whatever its weekday, so 8 January opens
            // week 2. IW below follows the ISO weeks that start on Monday.
            out += number((d.dayOfYear() - 1) / 7 + 1, 2, fill);
            break;
        case E::IW:
            out += number(d.weekNumber(), 2, fill);
            break;
        case E::W:
            // Counted from the first of the month in the same way: days 1 to 7 are week 1, and the
            // 15th is in week 3.
            out += number((d.day() - 1) / 7 + 1, 1, fill);
            break;
        case E::J:
            out += number(julianDay(d), 7, fill);
            break;
        }
    }
    return out;
}

namespace {

// Reads a date text against a model, field by field.
class DateReader {
public:
    // Keeps a reference to the text, not a copy, so the string must outlive the reader; a
    // temporary must not be passed.
    explicit DateReader(const QString& text) : text_(text) {}

    bool atEnd() const { return p_ >= text_.size(); }
    qsizetype position() const { return p_; }

    void skipBlanks() {
        while (p_ < text_.size() && text_[p_].isSpace())
            ++p_;
    }

    // A numeric field of at most `width` digits (exactly `width` when `exact`).
    int digits(int width, bool exact) {
        // Stops at the width even if more digits follow, which lets "20240115" be split by
        // YYYYMMDD without separators. No digit at all is an error, and with `exact` so is a
        // shorter run: "7" for MM fails where "07" passes.
        const qsizetype start = p_;
        while (p_ < text_.size() && p_ - start < width && text_[p_].isDigit())
            ++p_;
        if (p_ == start)
            fail(OraError::NonNumericForNumeric);
        if (exact && p_ - start < width)
            fail(OraError::LengthMismatch);
        // Remembered because the value alone can't tell "24" from "0024", and the year elements
        // treat these differently.
        digitCount_ = static_cast<int>(p_ - start);
        return text_.mid(start, p_ - start).toInt();
    }
    int lastDigitCount() const { return digitCount_; }

    // The index of the longest name of the lists the text continues with, or -1.
    int name(std::initializer_list<const QStringList*> lists) {
        int best = -1;
        qsizetype bestLength = 0;
        for (const QStringList* names : lists) {
            for (int i = 0; i < names->size(); ++i) {
                const QString& n = (*names)[i];
                // Taking the longest match makes "March" consume five letters; stopping at "Mar"
                // would leave "ch" to upset the next element. The strict comparison also keeps an
                // empty name from ever matching.
                if (n.size() > bestLength &&
                    text_.mid(p_, n.size()).compare(n, Qt::CaseInsensitive) == 0) {
                    best = i;
                    bestLength = n.size();
                }
            }
        }
        p_ += bestLength;
        return best;
    }

    // Case is ignored, and the position moves only on a match, so a caller can try several
    // spellings one after another, as the AM/PM case does.
    bool literal(const QString& s) {
        if (text_.mid(p_, s.size()).compare(s, Qt::CaseInsensitive) != 0)
            return false;
        p_ += s.size();
        return true;
    }

    // Gives a null character at the end of the text, which is neither a letter nor a digit.
    // advance() makes no such check, so callers test atEnd() first.
    QChar peek() const { return atEnd() ? QChar() : text_[p_]; }
    void advance() { ++p_; }

private:
    const QString& text_;
    qsizetype p_ = 0;
    int digitCount_ = 0;
};

// What a TO_DATE model may set; each at most once.
enum Field {
    Year,
    Month,
    Day,
    Hour,
    Minute,
    Second,
    Meridian,
    Julian,
    YearDay,
    DaySeconds,
    Weekday,
    // Not a field but the size of the `seen` array, so it has to stay last.
    FieldCount
};

// Elements that set the same part of the date share a field, which is how YYYY with RR, or HH24
// with HH12, is caught as a duplicate. The default is meant for D, DY and DAY; the caller sorts
// out literals, FM, FX and the output-only elements first. A new element without a case here would
// silently count as a weekday.
Field fieldOf(E kind) {
    switch (kind) {
    case E::YYYY:
    case E::YYY:
    case E::YY:
    case E::Y:
    case E::RRRR:
    case E::RR:
        return Year;
    case E::MM:
    case E::MON:
    case E::MONTH:
        return Month;
    case E::DD:
        return Day;
    case E::HH:
    case E::HH12:
    case E::HH24:
        return Hour;
    case E::MI:
        return Minute;
    case E::SS:
        return Second;
    case E::AM:
    case E::AMDot:
        return Meridian;
    case E::J:
        return Julian;
    case E::DDD:
        return YearDay;
    case E::SSSSS:
        return DaySeconds;
    default:
        return Weekday;
    }
}

// Two-digit years: RR picks the century nearest the current year, YY takes the current one.
int twoDigitYear(int yy, int currentYear, bool rr) {
    // With 2024 as the current year, RR turns 49 into 2049 and 50 into 1950, while YY turns 50
    // into 2050. With 2060 as the current year, RR turns 49 into 2149 and 50 into 2050.
    const int century = currentYear / 100 * 100;
    if (!rr)
        return century + yy;
    const int current = currentYear % 100;
    if (current < 50)
        return yy < 50 ? century + yy : century - 100 + yy;
    return yy < 50 ? century + 100 + yy : century + yy;
}

} // namespace

// Works in three stages: check the model, read the text into separate variables, then combine
// them. Nothing is combined while reading because elements may come in any order, such as the day
// before its month or PM before the hour. `now` supplies the defaults and the century of short
// years.
rtl::DateTime parseDateModel(const QString& input, const QString& model,
                             const DateLanguage& language, const rtl::DateTime& now) {
    const std::vector<Element> elements = dateElements(model);
    const QDate today = now.date();
    // What the text doesn't set stays at these values: the current year and month, the first day,
    // midnight. Reading "2023" with YYYY in May therefore gives 1 May 2023.
    int year = today.year(), month = today.month(), day = 1;
    int hour = 0, minute = 0, second = 0;
    std::optional<bool> pm;
    bool twelveHour = false;
    std::optional<qint64> julian;
    std::optional<int> yearDay, daySeconds;
    bool seen[FieldCount] = {};
    // Here `fill` becomes true when FM is on, the reverse of its sense in formatDateModel.
    bool fx = false, fill = false;

    // The whole model is checked before the text is read.
    for (const Element& e : elements) {
        // These print something derived from a date but don't determine one, so they can't be used
        // to read it.
        if (e.kind == E::Q || e.kind == E::WW || e.kind == E::IW || e.kind == E::W ||
            e.kind == E::IYYY)
            fail(OraError::NotInInputFormat);
        if (e.kind == E::Literal || e.kind == E::Quoted || e.kind == E::FM || e.kind == E::FX)
            continue;
        const Field f = fieldOf(e.kind);
        // Weekday elements may repeat, since they set none of the variables the result is built
        // from.
        if (f != Weekday && seen[f])
            fail(OraError::FormatCodeTwice);
        seen[f] = true;
    }

    // Under FX a text that ends early is too short; without it the rest of the model defaults.
    DateReader r(input);
    std::size_t i = 0;
    for (; i < elements.size(); ++i) {
        const Element& e = elements[i];
        // FX and FM are handled before the end-of-text test, so one standing at the end of the
        // model never makes a text count as incomplete. Both act only on the elements after them.
        if (e.kind == E::FX) {
            fx = true;
            continue;
        }
        if (e.kind == E::FM) {
            fill = !fill;
            continue;
        }
        // Blanks before an element are free without FX. Under FX each one must be matched by the
        // model.
        if (!fx)
            r.skipBlanks();
        if (r.atEnd()) {
            if (fx)
                fail(OraError::InputTooLongForFormat);
            break;
        }
        // FX asks for full-width numbers, and FM takes that demand back: "7" for MM fails under FX
        // but passes under FXFM.
        const bool exact = fx && !fill;
        switch (e.kind) {
        case E::Literal:
            if (fx) {
                if (r.peek() != e.text[0])
                    fail(OraError::DateFormat);
                // Under FX the separator has to be the very character in the model.
                r.advance();
            } else if (!r.peek().isLetterOrNumber()) {
                r.advance(); // any punctuation stands for the model's
            } else if (r.peek().isLetter() && e.text != u" ") {
                fail(OraError::DateFormat);
            } // otherwise the separator was left out
            break;
        case E::Quoted:
            if (!r.literal(e.text))
                fail(OraError::DateFormat);
            break;
        case E::YYYY:
        case E::RRRR:
            year = r.digits(4, exact);
            // RRRR accepts a short year as RR does: "99" read in 2024 becomes 1999. Three or four
            // digits are taken as they stand.
            if (e.kind == E::RRRR && r.lastDigitCount() <= 2)
                year = twoDigitYear(year, today.year(), true);
            break;
        case E::YYY:
            // The missing leading digits come from the current year: in 2024, "023" gives 2023.
            // The single Y below does the same with the decade, so "3" gives 2023 as well.
            year = today.year() / 1000 * 1000 + r.digits(3, exact);
            break;
        case E::YY:
        case E::RR: {
            // Without FX, more than two digits are a full year.
            const int v = r.digits(exact ? 2 : 4, exact);
            year = r.lastDigitCount() > 2 ? v : twoDigitYear(v, today.year(), e.kind == E::RR);
            break;
        }
        case E::Y:
            year = today.year() / 10 * 10 + r.digits(1, exact);
            break;
        case E::MM:
            // Without FX a month name is accepted where the model asks for a number, so
            // "15-JAN-2024" can be read with DD-MM-YYYY.
            if (!fx && r.peek().isLetter()) {
                const int m = r.name({&language.months, &language.monthAbbreviations});
                if (m < 0)
                    fail(OraError::InvalidMonth);
                month = m + 1;
                break;
            }
            month = r.digits(2, exact);
            if (month < 1 || month > 12)
                fail(OraError::InvalidMonth);
            break;
        case E::MON:
        case E::MONTH: {
            // Without FX either form of the name will do.
            const QStringList& asked =
                e.kind == E::MON ? language.monthAbbreviations : language.months;
            const int m =
                fx ? r.name({&asked}) : r.name({&language.months, &language.monthAbbreviations});
            if (m < 0)
                fail(OraError::InvalidMonth);
            month = m + 1;
            break;
        }
        case E::DD:
            day = r.digits(2, exact);
            // Only a rough range, as month and year may not be known yet. A day such as 31
            // February passes here and is refused when the date is put together.
            if (day < 1 || day > 31)
                fail(OraError::DayOfMonthRange);
            break;
        case E::DDD:
            yearDay = r.digits(3, exact);
            break;
        case E::D: {
            const int wd = r.digits(1, exact);
            if (wd < 1 || wd > 7)
                fail(OraError::InvalidWeekday);
            break;
        }
        case E::DY:
        case E::DAY: {
            const QStringList& asked = e.kind == E::DY ? language.dayAbbreviations : language.days;
            const int wd =
                fx ? r.name({&asked}) : r.name({&language.days, &language.dayAbbreviations});
            if (wd < 0)
                fail(OraError::InvalidWeekday);
            break;
        }
        case E::HH:
        case E::HH12:
            hour = r.digits(2, exact);
            // Recorded so that the hour can be converted after the whole text is read, when it is
            // known whether a PM came before or after it.
            twelveHour = true;
            if (hour < 1 || hour > 12)
                fail(OraError::Hour12Range);
            break;
        case E::HH24:
            hour = r.digits(2, exact);
            if (hour > 23)
                fail(OraError::Hour24Range);
            break;
        case E::MI:
            minute = r.digits(2, exact);
            if (minute > 59)
                fail(OraError::MinutesRange);
            break;
        case E::SS:
            second = r.digits(2, exact);
            if (second > 59)
                fail(OraError::SecondsRange);
            break;
        case E::SSSSS:
            daySeconds = r.digits(5, exact);
            if (*daySeconds > 86399)
                fail(OraError::SecondsOfDayRange);
            break;
        case E::AM:
        case E::AMDot:
            // Either spelling is accepted for AM and A.M. alike; the model's own choice matters
            // only for output.
            if (r.literal(QStringLiteral("AM")) || r.literal(QStringLiteral("A.M.")))
                pm = false;
            else if (r.literal(QStringLiteral("PM")) || r.literal(QStringLiteral("P.M.")))
                pm = true;
            else
                fail(OraError::MeridianRequired);
            break;
        case E::J:
            julian = r.digits(7, exact);
            if (*julian < 1 || *julian > 5373484)
                fail(OraError::JulianDateRange);
            break;
        default:
            break;
        }
    }
    // Trailing blanks are forgiven without FX; whatever is left after that is text the model
    // doesn't account for.
    if (!fx)
        r.skipBlanks();
    if (!r.atEnd())
        fail(OraError::DateFormatEndsEarly);
    if (fx) {
        for (; i < elements.size(); ++i)
            if (elements[i].kind != E::FM && elements[i].kind != E::FX)
                fail(OraError::InputTooLongForFormat);
    }

    // Tested once for all the year elements, and before the year is used to build a date. The text
    // "0000" ends here.
    if (year < 1 || year > 9999)
        fail(OraError::InvalidYear);
    // An AM or PM contradicts an HH24 hour. Without any hour element it is allowed, and PM alone
    // then gives 12:00.
    if (pm && seen[Hour] && !twelveHour)
        fail(OraError::MeridianPrecluded);
    // The remainder turns 12 into 0 before the half day is added: 12 AM gives 0, 12 PM gives 12, 3
    // PM gives 15. Without a meridian, a 12-hour value counts as morning.
    if (twelveHour || pm)
        hour = hour % 12 + (pm.value_or(false) ? 12 : 0);
    // Seconds of the day replace hour, minute and second even if those were read too: 3661 gives
    // 01:01:01.
    if (daySeconds) {
        hour = *daySeconds / 3600;
        minute = *daySeconds / 60 % 60;
        second = *daySeconds % 60;
    }
    QDate date;
    // The most specific source wins: a Julian day outranks everything, a day of the year outranks
    // month and day. With 2024 and day 60 the sum is 1 January plus 59 days, 29 February.
    if (julian) {
        date = QDate::fromJulianDay(*julian);
    } else if (yearDay) {
        const int days = QDate::isLeapYear(year) ? 366 : 365;
        if (*yearDay < 1 || *yearDay > days)
            fail(OraError::DayOfYearRange);
        date = QDate(year, 1, 1).addDays(*yearDay - 1);
    } else {
        if (!QDate::isValid(year, month, day))
            fail(OraError::DayNotInMonth);
        date = QDate(year, month, day);
    }
    // Needed besides the earlier year test because a Julian day sets the date without touching
    // `year`: day number 1 is within J's range but lies long before year 1.
    if (date.year() < 1 || date.year() > 9999)
        fail(OraError::InvalidYear);
    return rtl::DateTime::fromParts(date.year(), date.month(), date.day(), hour, minute, second);
}

// ---- Number models -------------------------------------------------------------------------

namespace {

// A number model taken apart once for both directions: formatNumberModel prints from it and
// parseNumberModel checks against it. At most one of the three sign flags is set; with none, the
// sign goes in front and only a minus is significant.
struct NumberModelParts {
    // True means padding is suppressed, the reverse of `fill` in formatDateModel.
    bool fill = false;          // FM
    bool leadingSign = false;   // S first
    bool trailingSign = false;  // S last
    bool trailingMinus = false; // MI
    QString currency;           // $ or L, as printed
    // The digit part: '9', '0', 'G' (group) and 'D' (decimal) in model order.
    QString digits;
    // Stays null when the model has no decimal mark, which parseNumberModel uses to reject one in
    // the text. `group` works in the same way.
    QChar decimal;
    QChar group;
    int integerPositions = 0;
    int fractionPositions = 0;
};

NumberModelParts numberModel(const QString& model, const NumberSymbols& symbols) {
    NumberModelParts m;
    QString s = model.toUpper();
    auto bad = [] { fail(OraError::InvalidNumberFormat); };
    // Prefixes and suffixes are cut off first, FM before the sign, so the loop below sees only
    // digits, marks and currency. A second sign, as in "S999MI", is left in the string and fails
    // there.
    if (s.startsWith(QLatin1String("FM"))) {
        m.fill = true;
        s.remove(0, 2);
    }
    if (s.startsWith(u'S')) {
        m.leadingSign = true;
        s.remove(0, 1);
    } else if (s.endsWith(QLatin1String("MI"))) {
        m.trailingMinus = true;
        s.chop(2);
    } else if (s.endsWith(u'S')) {
        m.trailingSign = true;
        s.chop(1);
    }
    bool seenDecimal = false, symbolic = false, literal = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'9' || c == u'0') {
            m.digits += c;
            (seenDecimal ? m.fractionPositions : m.integerPositions) += 1;
        } else if (c == u'.' || c == u'D') {
            if (seenDecimal)
                bad();
            seenDecimal = true;
            (c == u'D' ? symbolic : literal) = true;
            m.decimal = c == u'D' ? symbols.decimal : QChar(u'.');
            // '.' and 'D' are both stored as D, and ',' and 'G' as G. The character to print is
            // kept separately, so later code need not know which form was written.
            m.digits += u'D';
        } else if (c == u',' || c == u'G') {
            // A group mark needs a digit position before it and can't stand in the fraction.
            if (seenDecimal || m.integerPositions == 0)
                bad();
            (c == u'G' ? symbolic : literal) = true;
            m.group = c == u'G' ? symbols.group : QChar(u',');
            m.digits += u'G';
        } else if ((c == u'$' || c == u'L') && m.currency.isEmpty()) {
            m.currency = c == u'$' ? QStringLiteral("$") : symbols.currency;
        } else {
            bad();
        }
    }
    if (symbolic && literal)
        bad(); // D and G do not mix with '.' and ','
    return m;
}

// |value| in decimal, rounded half away from zero to `places` fraction digits.
struct Fixed {
    bool negative = false;
    std::string integer;  // no leading zeros; empty for 0
    std::string fraction; // exactly `places` digits
};

// Works on the decimal text, so no digit passes through binary floating point. -1234.5 at two
// places gives negative, "1234" and "50".
Fixed fixedOf(const Decimal& value, int places) {
    Fixed f;
    f.negative = value.sign() < 0;
    std::string digits = value.rounded(places).toString(); // every digit, no exponent
    if (digits.front() == '-')
        digits.erase(0, 1);
    const auto point = digits.find('.');
    f.integer = digits.substr(0, point);
    if (point != std::string::npos)
        f.fraction = digits.substr(point + 1);
    // Fills up to the full number of places, as formatNumberModel indexes the fraction by position
    // without checking its length.
    f.fraction.append(static_cast<std::size_t>(places) - f.fraction.size(), '0');
    // Leaves 0.5 with no integer digits, so it fits a model such as ".99" that has no integer
    // position.
    if (f.integer == "0")
        f.integer.clear();
    return f;
}

} // namespace

QString formatNumberModel(const Decimal& value, const QString& model,
                          const NumberSymbols& symbols) {
    const NumberModelParts m = numberModel(model, symbols);
    // Rounding comes before the width test, so a carry counts: 9.96 under "9D9" becomes 10.0,
    // needs two integer positions and yields "####".
    const Fixed f = fixedOf(value, m.fractionPositions);
    // One character for each mark and digit, the currency, and one for the sign.
    const int width = static_cast<int>(m.digits.size() + m.currency.size()) + 1;
    if (static_cast<int>(f.integer.size()) > m.integerPositions)
        return QString(width, u'#');

    // The first '0' of the integer part forces digits from there on.
    int zeroFrom = m.integerPositions;
    for (int k = 0, pos = 0; k < m.digits.size() && m.digits[k] != u'D'; ++k) {
        if (m.digits[k] == u'G')
            continue;
        if (m.digits[k] == u'0') {
            zeroFrom = pos;
            break;
        }
        ++pos;
    }
    // How many integer positions lie to the left of the value's first digit; subtracting it from a
    // position gives the index into f.integer.
    const int leadingUnused = m.integerPositions - static_cast<int>(f.integer.size());
    // A zero integer part shows one 0 when nothing else would show a digit.
    const bool lonelyZero = f.integer.empty() && m.fractionPositions == 0 && m.integerPositions > 0;
    int blanks = 0;
    QString core;
    int intPos = 0, fracPos = 0;
    bool started = false;
    // Unused positions are counted in `blanks` instead of being written, so the sign and currency
    // can later go directly before the first digit. For 1234.5 under "99G999D00" one blank is
    // counted and core becomes "1,234.50".
    for (qsizetype k = 0; k < m.digits.size(); ++k) {
        const QChar c = m.digits[k];
        if (c == u'D') {
            core += m.decimal;
            started = true;
        } else if (c == u'G') {
            // Before the first digit a group mark has nothing to separate and turns into a blank,
            // which keeps the width the same.
            if (started)
                core += m.group;
            else
                ++blanks;
        } else if (core.isEmpty() && !started && intPos < m.integerPositions) {
            // Integer positions before the value's first digit.
            const bool last = intPos == m.integerPositions - 1;
            if (intPos >= leadingUnused) {
                core += QChar(u'0' +
                              (f.integer[static_cast<std::size_t>(intPos - leadingUnused)] - '0'));
                started = true;
            } else if (intPos >= zeroFrom || (last && lonelyZero)) {
                core += u'0';
                started = true;
            } else {
                ++blanks;
            }
            ++intPos;
        } else if (intPos < m.integerPositions) {
            // Once a digit is out, every further position prints one. Those still left of the
            // value's first digit are the zeros that follow a forced '0'.
            core += intPos >= leadingUnused
                        ? QChar(u'0' +
                                (f.integer[static_cast<std::size_t>(intPos - leadingUnused)] - '0'))
                        : QChar(u'0');
            ++intPos;
        } else {
            core += QChar(u'0' + (f.fraction[static_cast<std::size_t>(fracPos)] - '0'));
            ++fracPos;
        }
    }
    if (m.fill && m.fractionPositions > 0) {
        // FM drops the fraction's trailing zeros that stand on 9s.
        const qsizetype lastZeroPosition = m.digits.lastIndexOf(u'0');
        const qsizetype decimalAt = m.digits.indexOf(u'D');
        // Fraction places up to the last '0' of the model are kept: for "9D909" that is two, so
        // 1.5 shrinks from "1.500" to "1.50". With only 9s all zeros may go, and 5 under "FM9D99"
        // prints "5." because the decimal mark stays.
        const int keep =
            lastZeroPosition > decimalAt ? static_cast<int>(lastZeroPosition - decimalAt) : 0;
        int drop = 0;
        while (drop < m.fractionPositions - keep && core.endsWith(u'0')) {
            core.chop(1);
            ++drop;
        }
    }
    const bool negative = f.negative;
    QString out;
    // The padding goes in front of the sign, so -5 under "$999" gives two blanks and then "-$5".
    if (!m.fill)
        out = QString(blanks, u' ');
    if (m.leadingSign)
        out += negative ? u'-' : u'+';
    else if (!m.trailingSign && !m.trailingMinus && (negative || !m.fill))
        out += negative ? u'-' : u' ';
    out += m.currency + core;
    if (m.trailingSign)
        out += negative ? u'-' : u'+';
    else if (m.trailingMinus && (negative || !m.fill))
        out += negative ? u'-' : u' ';
    return out;
}

// Reads text with the same parsed model as formatNumberModel. The sign is removed first, then the
// currency, and what remains may hold only digits and the marks the model names. Text that uses
// fewer positions than the model offers is accepted.
Decimal parseNumberModel(const QString& input, const QString& model, const NumberSymbols& symbols) {
    const NumberModelParts m = numberModel(model, symbols);
    auto invalid = [] { fail(OraError::InvalidNumber); };
    QString s = input.trimmed();
    bool negative = false;
    // S demands an explicit sign, plus or minus, on its side. Without S a minus is optional and a
    // plus is an error; MI looks for that minus at the end.
    if (m.leadingSign || (!m.trailingSign && !m.trailingMinus)) {
        if (s.startsWith(u'-') || (m.leadingSign && s.startsWith(u'+'))) {
            negative = s.startsWith(u'-');
            s.remove(0, 1);
        } else if (m.leadingSign) {
            invalid();
        }
    } else if (s.endsWith(u'-') || (m.trailingSign && s.endsWith(u'+'))) {
        negative = s.endsWith(u'-');
        s.chop(1);
    } else if (m.trailingSign) {
        invalid();
    }
    // The currency may be missing from the text even if the model names it. It is looked for after
    // a leading sign is gone, so "-$5" is read but "$-5" isn't.
    if (!m.currency.isEmpty() && s.startsWith(m.currency))
        s.remove(0, m.currency.size());
    std::string ascii;
    int integerDigits = 0, fractionDigits = 0;
    bool inFraction = false, anyDigit = false;
    for (const QChar c : s) {
        // isDigit also accepts the digits of other scripts; the second test limits the input to
        // '0' to '9', as the character is copied into an ASCII string.
        if (c.isDigit() && c.unicode() < 128) {
            anyDigit = true;
            if (inFraction)
                ++fractionDigits;
            else if (ascii.empty() && c == u'0')
                continue; // leading zeros take no position
            else
                ++integerDigits;
            ascii.push_back(static_cast<char>(c.unicode()));
        } else if (!m.decimal.isNull() && c == m.decimal && !inFraction) {
            inFraction = true;
            // Guarantees a digit before the point: ".5" becomes "0.5". An extra zero in front, as
            // in "012.5", leaves the value unchanged.
            ascii.insert(ascii.begin(), '0');
            ascii.push_back('.');
        } else if (!m.group.isNull() && c == m.group && !inFraction && anyDigit) {
            // Group marks are skipped without checking that they stand where the model has them,
            // but they must follow a digit and come before the decimal mark.
            continue;
        } else {
            invalid();
        }
    }
    // The model sets upper limits: "1234" is too long for "999", and "1.25" has too many places
    // for "9D9". Text without a single digit, such as a lone sign, fails too.
    if (!anyDigit || integerDigits > m.integerPositions || fractionDigits > m.fractionPositions)
        invalid();
    const Decimal v = Decimal::parse(ascii).value_or(Decimal());
    return negative ? -v : v;
}

// Reads a sequence of NAME = value pairs, with values bare or in single quotes. Unknown names are
// errors, a repeated name overwrites the earlier value, and empty text returns the parameters at
// their defaults.
NlsParameters parseNlsParameters(const QString& text) {
    NlsParameters p;
    static const QRegularExpression item(
        QStringLiteral(R"(\s*([A-Za-z_]+)\s*=\s*('(?:[^']|'')*'|[^\s']+)\s*)"));
    auto bad = [] { fail(OraError::InvalidNlsParameter); };
    qsizetype at = 0;
    while (at < text.size()) {
        // Anchored at the current offset, so stray characters between two items cause an error
        // instead of being skipped by the search.
        const auto match = item.match(text, at, QRegularExpression::NormalMatch,
                                      QRegularExpression::AnchorAtOffsetMatchOption);
        if (!match.hasMatch())
            bad();
        at += match.capturedLength(0);
        const QString name = match.captured(1).toUpper();
        QString value = match.captured(2);
        // A leading quote means the quoted form matched, so the last character is a quote as well.
        // Both are removed and doubled quotes inside become single: 'a''b' gives a'b.
        if (value.startsWith(u'\''))
            value = value.mid(1, value.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
        if (name == u"NLS_DATE_LANGUAGE") {
            p.language = dateLanguage(value);
            if (!p.language)
                bad();
        } else if (name == u"NLS_NUMERIC_CHARACTERS") {
            // Exactly two characters, decimal mark first and group mark second. They must differ,
            // or a mark in a number's text could not be told to be one or the other.
            if (value.size() != 2 || value[0] == value[1])
                bad();
            p.decimal = value[0];
            p.group = value[1];
        } else if (name == u"NLS_CURRENCY") {
            p.currency = value;
        } else {
            bad();
        }
    }
    return p;
}

} // namespace korva::suitedb::detail
