// Private: a double as the decimal that 15 significant digits show, with decimal rounding.
#pragma once

#include <string>

namespace korva::rtl::detail {

/// value = 0.d1d2d3... x 10^exponent; digits has no leading or trailing zeros and is empty
/// for zero. So `exponent` is the number of digits before the decimal point.
struct Decimal {
    bool negative = false;
    std::string digits;
    int exponent = 0;

    /// The value rounded to 15 significant digits.
    static Decimal fromDouble(double value);
    bool isZero() const { return digits.empty(); }
    /// Rounds half away from zero to `decimals` digits after the point.
    void roundTo(int decimals);
    /// Digits before the point ("" for values below one).
    std::string integerDigits() const;
    /// The first `count` digits after the point, zero-padded.
    std::string fractionDigits(int count) const;
};

} // namespace korva::rtl::detail
