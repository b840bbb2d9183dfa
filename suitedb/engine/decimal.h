// Private: exact decimal numbers for Oracle's NUMBER arithmetic.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace korva::suitedb::detail {

__extension__ typedef __int128 DecimalMantissa;

/// An exact decimal number, as Oracle's NUMBER computes. While the value fits, it is an integer
/// mantissa of up to 38 digits and a power of ten (value = mantissa x 10^exponent), and
/// arithmetic is 128-bit integer arithmetic; a result that does not fit moves to a
/// 40-significant-digit decimal float (Boost.Multiprecision's cpp_dec_float) and comes back to
/// the fast form when it fits again.
/// Sums, differences and products are exact within 40 significant digits; a quotient is exact
/// when it ends within them, else rounded to 40 digits, as Oracle's division is. Values are
/// immutable apart from the accumulating `+=` and `-=`.
class Decimal {
public:
    Decimal() = default; ///< zero
    static Decimal fromInt64(std::int64_t value) { return Decimal(value, 0); }
    /// The shortest decimal that reads back as `value` (0.1 is exactly 0.1). `value` is finite.
    static Decimal fromDouble(double value);
    /// Parses `[blanks][sign]digits[point digits][(e|E)[sign]digits][blanks]` with `point` as
    /// the decimal point (".5" and "5." too); nullopt when the text is not such a number.
    static std::optional<Decimal> parse(std::string_view text, char point = '.');
    /// 10^n.
    static Decimal powerOfTen(int n) { return Decimal(1, n); }

    Decimal operator-() const;
    friend Decimal operator+(const Decimal& a, const Decimal& b);
    friend Decimal operator-(const Decimal& a, const Decimal& b) { return a + -b; }
    friend Decimal operator*(const Decimal& a, const Decimal& b);
    Decimal& operator+=(const Decimal& b);
    Decimal& operator-=(const Decimal& b) { return *this += -b; }
    /// a / divisor; `divisor` must not be zero.
    Decimal dividedBy(const Decimal& divisor) const;
    /// a - divisor x TRUNC(a / divisor), with the dividend's sign; `divisor` must not be zero.
    /// Exact whenever the divisor has at most 37 digits below the dividend's last one.
    Decimal remainder(const Decimal& divisor) const;

    /// Rounded to `places` decimals (negative: to tens, hundreds, ...), half away from zero.
    Decimal rounded(int places) const;
    /// Cut to `places` decimals, towards zero.
    Decimal truncated(int places) const;

    bool isZero() const;
    /// -1, 0 or 1.
    int sign() const;
    /// -1, 0 or 1 as this is less than, equal to or greater than `other`.
    int compare(const Decimal& other) const;
    /// The power of ten of the first significant digit (2 for 123.4, -2 for 0.05); zero gives 0.
    int magnitude() const;

    /// The value when it is an integer within 64 bits.
    std::optional<std::int64_t> toInt64() const;
    /// The nearest double; +-infinity beyond the double range.
    double toDouble() const;
    /// Plain notation with '.' ("-12.5", "0.001", "1200"), never an exponent.
    std::string toString() const;

    /// Every digit in a few bytes, for handing a value from one SQL function to the next
    /// without the rounding of a REAL; `decoded` reads it back (nullopt for other bytes).
    std::string encoded() const;
    static std::optional<Decimal> decoded(std::string_view bytes);

    struct Big; // the library value, shared between copies (values never change in place)

private:
    Decimal(DecimalMantissa mantissa, int exponent) : mantissa_(mantissa), exponent_(exponent) {}
    explicit Decimal(std::shared_ptr<const Big> big) : big_(std::move(big)) {}
    static Decimal fromBig(const Big& value);
    static Decimal fromDigits(bool negative, std::string_view digits, long long exponent);
    Big toBig() const;
    std::pair<std::string, int> digits() const; // significant digits and magnitude

    DecimalMantissa mantissa_ = 0;
    int exponent_ = 0;
    std::shared_ptr<const Big> big_; // set: the value is *big_ and mantissa_/exponent_ are unused
};

} // namespace korva::suitedb::detail
