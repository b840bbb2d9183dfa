// Oracle's date functions: ADD_MONTHS, LAST_DAY, MONTHS_BETWEEN, NEXT_DAY, ROUND/TRUNC of dates.
#include "suitedb/engine/format_models.h"
#include "suitedb/engine/function_support.h"

#include <QDate>
#include <algorithm>

namespace korva::suitedb::functions {

namespace {

// Does calendar arithmetic on dates for SQL calls: a date is read from its SQLite value, worked on
// as a QDate, and the result handed back through the context. Adding months, finding a month's end
// and finding a weekday keep the time of day, which is put back here as seconds over 86400.
// Rounding and truncating go another way: the format model names a unit, the unit gives its start
// and the next one's, and one of these two is the result. No state is kept here between calls.
rtl::DateTime withTimeOf(const QDate& day, const rtl::DateTime& time) {
    return rtl::DateTime::fromDays(rtl::DateTime::fromQDate(day).days() +
                                   time.secondOfDay() / 86400.0);
}

// A session language that is not known falls back to AMERICAN, whose entry has to exist because it
// is dereferenced unchecked.
const detail::DateLanguage& languageOf(sqlite3_context* ctx) {
    const detail::DateLanguage* l = detail::dateLanguage(sessionOf(ctx).nls.dateLanguage);
    return l ? *l : *detail::dateLanguage(QStringLiteral("AMERICAN"));
}

// The unit ROUND and TRUNC work to, by the names of its format elements.
enum class Unit {
    Century,
    Year,
    IsoYear,
    Quarter,
    Month,
    // Week counts spans of seven days from 1 January and MonthWeek from the 1st of the month,
    // whatever weekday that is; IsoWeek starts on Monday.
    Week,
    IsoWeek,
    MonthWeek,
    Day,
    WeekStart,
    Hour,
    Minute
};

Unit unitOf(const QString& model) {
    const QString m = model.trimmed().toUpper();
    static const struct {
        const char* names;
        Unit unit;
    } kUnits[] = {
        {"CC SCC", Unit::Century},
        {"SYYYY YYYY YEAR SYEAR YYY YY Y", Unit::Year},
        {"IYYY IYY IY I", Unit::IsoYear},
        {"Q", Unit::Quarter},
        {"MONTH MON MM RM", Unit::Month},
        {"WW", Unit::Week},
        {"IW", Unit::IsoWeek},
        {"W", Unit::MonthWeek},
        {"DDD DD J", Unit::Day},
        {"DAY DY D", Unit::WeekStart},
        {"HH HH12 HH24", Unit::Hour},
        {"MI", Unit::Minute},
    };
    // Each list is split so that only a whole name matches: "Y" finds the year, while a mere part
    // of a name such as "YEA" finds nothing and ends in the error below.
    for (const auto& u : kUnits)
        if (QString::fromLatin1(u.names).split(u' ').contains(m))
            return u.unit;
    throw ServerError(OraError::DateFormatNotRecognized,
                      sql::functionErrorText(OraError::DateFormatNotRecognized));
}

// The start of the unit that holds `d`, and the start of the next one.
std::pair<double, double> unitBounds(const rtl::DateTime& d, Unit unit) {
    const QDate q = d.date();
    const double day = rtl::DateTime::fromQDate(q).days();
    auto at = [](const QDate& x) { return rtl::DateTime::fromQDate(x).days(); };
    // Steps back to the last multiple of seven days from `first`: for 10 January counted from the
    // 1st, 9 % 7 = 2, so the span starts on the 8th.
    auto week = [&](const QDate& first) {
        const double start = day - static_cast<double>(first.daysTo(q) % 7);
        return std::pair{start, start + 7};
    };
    switch (unit) {
    case Unit::Century: {
        // Centuries start in years ending in 01: 2000 gives 1999 / 100 * 100 + 1 = 1901, and 2001
        // gives 2001.
        const int first = (q.year() - 1) / 100 * 100 + 1;
        return {at(QDate(first, 1, 1)), at(QDate(first + 100, 1, 1))};
    }
    case Unit::Year:
        return {at(QDate(q.year(), 1, 1)), at(QDate(q.year() + 1, 1, 1))};
    case Unit::IsoYear: {
        int isoYear = 0;
        q.weekNumber(&isoYear);
        // 4 January always lies in ISO week 1, so the Monday of its week starts the ISO year. In
        // 2025 it is a Saturday (6), and going back 5 days gives 30 December 2024.
        auto isoStart = [](int y) {
            const QDate jan4(y, 1, 4);
            return jan4.addDays(1 - jan4.dayOfWeek());
        };
        return {at(isoStart(isoYear)), at(isoStart(isoYear + 1))};
    }
    case Unit::Quarter: {
        // Integer division finds the quarter's first month: August gives (8 - 1) / 3 * 3 + 1 = 7,
        // July.
        const QDate first(q.year(), (q.month() - 1) / 3 * 3 + 1, 1);
        return {at(first), at(first.addMonths(3))};
    }
    case Unit::Month: {
        const QDate first(q.year(), q.month(), 1);
        return {at(first), at(first.addMonths(1))};
    }
    case Unit::Week:
        return week(QDate(q.year(), 1, 1));
    case Unit::IsoWeek:
        return {day - (q.dayOfWeek() - 1), day - (q.dayOfWeek() - 1) + 7};
    case Unit::MonthWeek:
        return week(QDate(q.year(), q.month(), 1));
    case Unit::Day:
        return {day, day + 1};
    case Unit::WeekStart: // weeks start on Sunday
        // QDate numbers Monday 1 to Sunday 7; the remainder turns Sunday into 0, so a Sunday
        // starts its own week.
        return {day - q.dayOfWeek() % 7, day - q.dayOfWeek() % 7 + 7};
    case Unit::Hour: {
        const double start = day + d.secondOfDay() / 3600 / 24.0;
        return {start, start + 1 / 24.0};
    }
    case Unit::Minute: {
        const double start = day + d.secondOfDay() / 60 / 1440.0;
        return {start, start + 1 / 1440.0};
    }
    }
    return {day, day + 1};
}

// Where ROUND goes up: half the unit, except for the calendar units Oracle rounds by date
// (a year from 1 July, a quarter from the 16th of its second month, a month from the 16th).
double roundingPoint(const rtl::DateTime& d, Unit unit, double start, double next) {
    const QDate q = d.date();
    auto at = [](const QDate& x) { return rtl::DateTime::fromQDate(x).days(); };
    switch (unit) {
    case Unit::Century: {
        const int first = (q.year() - 1) / 100 * 100 + 1;
        return at(QDate(first + 50, 1, 1));
    }
    case Unit::Year:
    case Unit::IsoYear:
        return at(QDate(q.year(), 7, 1));
    case Unit::Quarter:
        return at(QDate(q.year(), (q.month() - 1) / 3 * 3 + 2, 16));
    case Unit::Month:
        return at(QDate(q.year(), q.month(), 16));
    default:
        // Half of a day is noon; half of a week is 3.5 days, so it rounds up from noon of its
        // fourth day.
        return start + (next - start) / 2;
    }
}

} // namespace

// Throws ServerError and does not test for NULL, so the caller has to take care of both. Without a
// model the unit is the day.
void roundOrTruncDate(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool round) {
    const rtl::DateTime d = *dateArg(ctx, argv[0]);
    const Unit unit = argc > 1 ? unitOf(text(ctx, argv[1])) : Unit::Day;
    const auto [start, next] = unitBounds(d, unit);
    // The days are doubles, so a time exactly on the rounding point may come out a hair below it;
    // the tolerance, under a millisecond, still rounds it up.
    const bool up = round && d.days() >= roundingPoint(d, unit, start, next) - 1e-9;
    const rtl::DateTime result = rtl::DateTime::fromDays(up ? next : start);
    // Rounding up can leave the valid range: 1 July 9999 rounded to the year gives 10000.
    if (result.date().year() > 9999)
        throw ServerError(OraError::InvalidYear, sql::functionErrorText(OraError::InvalidYear));
    resultDate(ctx, result);
}

// ADD_MONTHS(d, n): the last day of a month goes to the last day of the target month.
void addMonths(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv))
            return sqlite3_result_null(ctx);
        const rtl::DateTime d = *dateArg(ctx, argv[0]);
        // The limit of 20000 years keeps the cast to int in range, yet is wide enough that a
        // clamped count still lands outside years 1 to 9999 and fails below.
        const long long months = std::clamp(integer(ctx, argv[1]), -240000LL, 240000LL);
        const QDate q = d.date();
        // Counting from the 1st keeps the day of the month out of the step; it is chosen
        // afterwards.
        const QDate first = QDate(q.year(), q.month(), 1).addMonths(static_cast<int>(months));
        if (!first.isValid() || first.year() < 1 || first.year() > 9999)
            throw ServerError(OraError::InvalidYear, sql::functionErrorText(OraError::InvalidYear));
        // 28 February 2023 plus one month gives 31 March, as it is a last day; 30 January 2023
        // plus one gives 28 February, the shorter month capping the day.
        const int day = q.day() == q.daysInMonth() ? first.daysInMonth()
                                                   : std::min(q.day(), first.daysInMonth());
        resultDate(ctx, withTimeOf(QDate(first.year(), first.month(), day), d));
    });
}

void lastDay(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv))
            return sqlite3_result_null(ctx);
        const rtl::DateTime d = *dateArg(ctx, argv[0]);
        const QDate q = d.date();
        resultDate(ctx, withTimeOf(QDate(q.year(), q.month(), q.daysInMonth()), d));
    });
}

// MONTHS_BETWEEN(a, b): whole months when the days of the month agree or both are last days;
// otherwise the difference in days (with the time) counts in months of 31 days.
void monthsBetween(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv))
            return sqlite3_result_null(ctx);
        const rtl::DateTime a = *dateArg(ctx, argv[0]);
        const rtl::DateTime b = *dateArg(ctx, argv[1]);
        const QDate qa = a.date(), qb = b.date();
        const double months = (qa.year() - qb.year()) * 12.0 + (qa.month() - qb.month());
        const bool lastDays = qa.day() == qa.daysInMonth() && qb.day() == qb.daysInMonth();
        // The times are ignored here: 15 March 18:00 against 15 January 06:00 is exactly 2.
        if (qa.day() == qb.day() || lastDays)
            return resultNumber(ctx, months);
        // This part may be negative: 1 March against 15 January, both at midnight, gives 2 - 14 /
        // 31, about 1.55.
        const double days = (qa.day() - qb.day()) + (a.secondOfDay() - b.secondOfDay()) / 86400.0;
        resultNumber(ctx, months + days / 31.0);
    });
}

// NEXT_DAY(d, weekday): the first such weekday after d, named in the session's date language
// in full or abbreviated; the time of d stays.
void nextDay(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv))
            return sqlite3_result_null(ctx);
        const rtl::DateTime d = *dateArg(ctx, argv[0]);
        const QString name = text(ctx, argv[1]).trimmed();
        const detail::DateLanguage& language = languageOf(ctx);
        // The index found counts from Sunday as 0, the numbering that the remainder below gives
        // the date's own weekday.
        int wanted = -1;
        for (int i = 0; i < 7 && wanted < 0; ++i)
            if (name.compare(language.days[i], Qt::CaseInsensitive) == 0 ||
                name.compare(language.dayAbbreviations[i], Qt::CaseInsensitive) == 0)
                wanted = i;
        if (wanted < 0)
            throw ServerError(OraError::InvalidWeekday,
                              sql::functionErrorText(OraError::InvalidWeekday));
        const QDate q = d.date();
        // From a Friday (5) to Monday (1): (1 - 5 + 7) % 7 = 3 days. The added 7 keeps the
        // remainder from going negative; 0 means the same weekday, which must move a full week on.
        int ahead = (wanted - q.dayOfWeek() % 7 + 7) % 7;
        if (ahead == 0)
            ahead = 7;
        resultDate(ctx, withTimeOf(q.addDays(ahead), d));
    });
}

} // namespace korva::suitedb::functions
