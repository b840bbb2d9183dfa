// Number and date-time formatting with display patterns, and parsing back with clear errors.
#pragma once

#include "platform/rtl/datetime.h"
#include "platform/rtl/format_settings.h"

#include <QString>
#include <cstdint>

namespace korva::rtl {

/// Formats `value` with a display pattern such as "#,0.00;-#,0.00":
/// - up to three sections separated by ';': positive, negative, zero. A negative value with no
///   negative section gets a leading '-'; a value that rounds to zero uses the zero section if
///   there is one, else the first section, with no sign.
/// - '0' is a digit always shown, '#' a digit shown when significant; ',' anywhere in the digit
///   part turns on grouping by thousands; the first '.' is the decimal point.
/// - text in single or double quotes, and every other character, is copied literally.
/// Rounding is half away from zero on the value as its 15-significant-digit decimal shows it,
/// so 1.005 with two decimals gives 1.01. Separators come from `settings`.
QString formatFloat(const QString& pattern, double value,
                    const FormatSettings& settings = formatSettings());

/// Formats a date-time with the tokens d dd m mm yy yyyy h hh n nn s ss z zzz; '/' and ':' and
/// every other character are copied; quoted text is literal. "m" right after "h" means minutes.
QString formatDateTime(const QString& pattern, const DateTime& value);

/// The value as plain text: shortest form that round-trips 15 significant digits, with the
/// decimal separator of `settings` and no grouping ("1234,5", "0,1", "-3").
QString floatToString(double value, const FormatSettings& settings = formatSettings());

/// Date as text in the short date format, with " hh:nn:ss" when it has a time of day.
QString dateTimeToString(const DateTime& value, const FormatSettings& settings = formatSettings());

/// Parses a whole number (surrounding blanks allowed, optional sign). Throws ConversionError
/// "'text' is not a valid integer value" on anything else, or on overflow.
std::int64_t parseInteger(const QString& text);

/// Parses a decimal number with the decimal separator of `settings` (no grouping, optional sign
/// and exponent). Throws ConversionError "'text' is not a valid floating point value".
double parseFloat(const QString& text, const FormatSettings& settings = formatSettings());

/// Parses a date in the short date format, with an optional " hh:nn[:ss]". Throws
/// ConversionError "'text' is not a valid date".
DateTime parseDateTime(const QString& text, const FormatSettings& settings = formatSettings());

} // namespace korva::rtl
