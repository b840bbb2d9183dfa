// Date-time as a count of days since 30 December 1899, the time of day as the fraction.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace korva::rtl {

/// A point in time as the suite counts it: whole days since 1899-12-30 plus the fraction of the
/// day. Values are kept to the second: every constructor rounds to the nearest second. Dates
/// before the epoch follow the classic rule (the fraction counts forward from the day's start,
/// so -1.25 is 1899-12-29 06:00).
class DateTime {
public:
    DateTime() = default;
    /// From a raw day count; rounded to the second.
    static DateTime fromDays(double days);
    static DateTime fromDate(int year, int month, int day);
    static DateTime fromParts(int year, int month, int day, int hour, int minute, int second);
    static DateTime fromQDate(const QDate& date);
    /// Local wall-clock time of `dt` (time zone dropped, seconds kept, milliseconds rounded).
    static DateTime fromQDateTime(const QDateTime& dt);
    /// The workstation's current local date and time.
    static DateTime now();

    double days() const { return days_; }
    QDate date() const;
    QTime time() const;
    QDateTime toQDateTime() const;

    /// Seconds since the start of the day, 0..86399.
    int secondOfDay() const;

    friend bool operator==(const DateTime&, const DateTime&) = default;
    friend auto operator<=>(const DateTime&, const DateTime&) = default;

private:
    explicit DateTime(double days) : days_(days) {}
    double days_ = 0.0;
};

} // namespace korva::rtl
