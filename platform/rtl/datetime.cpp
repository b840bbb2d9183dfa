// Day-count date-times and their conversions to Qt's date types.
#include "platform/rtl/datetime.h"

#include <cmath>

namespace korva::rtl {
namespace {

// Converts between Qt's date types and a double counting days from this epoch. join() builds the
// double from whole days and seconds, and split() takes it apart again for the getters. Whole
// dates skip join(), as they have no fraction.
const QDate kEpoch(1899, 12, 30);
constexpr double kSecondsPerDay = 86400.0;

// Splits a day count into whole days and seconds of the day. For negative counts the
// fraction still counts forward from the start of the day (-1.25 is day -1, 06:00).
void split(double days, qint64& wholeDays, int& seconds) {
    // Truncation keeps -1.25 on day -1; rounding down would give day -2.
    double whole = std::trunc(days);
    double fraction = std::fabs(days - whole);
    qint64 secs = std::llround(fraction * kSecondsPerDay);
    wholeDays = static_cast<qint64>(whole);
    if (secs >= 86400) { // rounding reached the next day
        secs -= 86400;
        wholeDays += days < 0 ? -1 : 1;
    }
    seconds = static_cast<int>(secs);
}

double join(qint64 wholeDays, int seconds) {
    double fraction = seconds / kSecondsPerDay;
    // The fraction moves away from zero on both sides: 21600 seconds make day 1 into 1.25 and day
    // -1 into -1.25.
    return wholeDays < 0 ? static_cast<double>(wholeDays) - fraction
                         : static_cast<double>(wholeDays) + fraction;
}

} // namespace

DateTime DateTime::fromDays(double days) {
    qint64 whole = 0;
    int seconds = 0;
    // Taking the count apart and joining it again drops anything finer than a second, which
    // matters because comparison works on the exact double.
    split(days, whole, seconds);
    return DateTime(join(whole, seconds));
}

DateTime DateTime::fromDate(int year, int month, int day) {
    return fromQDate(QDate(year, month, day));
}

DateTime DateTime::fromParts(int year, int month, int day, int hour, int minute, int second) {
    qint64 whole = kEpoch.daysTo(QDate(year, month, day));
    return DateTime(join(whole, hour * 3600 + minute * 60 + second));
}

DateTime DateTime::fromQDate(const QDate& date) {
    return DateTime(static_cast<double>(kEpoch.daysTo(date)));
}

DateTime DateTime::fromQDateTime(const QDateTime& dt) {
    QTime t = dt.time();
    int seconds = t.hour() * 3600 + t.minute() * 60 + t.second() + (t.msec() >= 500 ? 1 : 0);
    qint64 whole = kEpoch.daysTo(dt.date());
    // Rounding up the milliseconds can fill the day: 23:59:59.500 gives 86400 seconds, which
    // becomes 00:00:00 of the next day.
    if (seconds >= 86400) {
        seconds -= 86400;
        ++whole;
    }
    return DateTime(join(whole, seconds));
}

DateTime DateTime::now() {
    return fromQDateTime(QDateTime::currentDateTime());
}

QDate DateTime::date() const {
    qint64 whole = 0;
    int seconds = 0;
    split(days_, whole, seconds);
    return kEpoch.addDays(whole);
}

int DateTime::secondOfDay() const {
    qint64 whole = 0;
    int seconds = 0;
    split(days_, whole, seconds);
    return seconds;
}

QTime DateTime::time() const {
    return QTime(0, 0).addSecs(secondOfDay());
}

QDateTime DateTime::toQDateTime() const {
    // Without a time zone argument, QDateTime takes the parts as local time.
    return QDateTime(date(), time());
}

} // namespace korva::rtl
