// Private: Oracle's NUMBER rounding and DATE texts, as the engine stores and converts them.
#pragma once

#include "platform/rtl/datetime.h"

#include <QChar>
#include <QString>
#include <optional>

namespace korva::suitedb::detail {

/// NUMBER holds magnitudes below 1E126; a result beyond is ORA-01426.
inline constexpr double kNumberLimit = 1e126;
/// The same limit as a power of ten: a NUMBER's first digit stands below 10^126.
inline constexpr int kNumberMagnitude = 126;

/// `value` as the nearest double to its 15-significant-digit decimal (what Oracle's NUMBER holds).
double normalize(double value);
/// ROUND(value, places) / TRUNC(value, places) on the 15-significant-digit decimal, half away from
/// zero; `places` may be negative.
double roundNumber(double value, int places);
double truncNumber(double value, int places);

/// Parses a number written with `decimal` as the decimal separator (blanks around, a sign and an
/// exponent allowed); nullopt when the text is not a number.
std::optional<double> parseNumber(const QString& text, QChar decimal);
/// A number as Oracle's TO_CHAR writes it without a format (".5", "-12,25").
QString numberText(double value, QChar decimal);

/// The storage form of a DATE: "YYYY-MM-DD HH24:MI:SS".
QString storageText(const rtl::DateTime& value);
/// True when `text` is exactly in the storage form.
bool isStorageText(const QString& text);
/// Parses "YYYY-MM-DD" with an optional " HH24:MI[:SS]".
std::optional<rtl::DateTime> parseStorageText(const QString& text);

/// Formats and parses with an Oracle date format model (YYYY RRRR YY RR MM MON DD HH24 HH12 HH
/// MI SS AM PM, other characters literal). Parsing accepts a text that stops after any whole
/// element, and a time " HH24:MI[:SS]" after the whole model.
QString formatDate(const rtl::DateTime& value, const QString& model);
std::optional<rtl::DateTime> parseDate(const QString& text, const QString& model);

} // namespace korva::suitedb::detail
