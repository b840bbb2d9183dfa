// An exact decimal number for figures the module adds up (the report's balance blocks).
#pragma once

#include <QString>
#include <compare>

namespace korva::rtl {

__extension__ typedef __int128 NumericUnits; // GCC's 128-bit integer, outside ISO C++

/// A decimal with 18 places after the point, exact under addition and subtraction, so sums of
/// money and quantities carry no binary error (0.1 + 0.2 is 0.3). A double becomes the decimal
/// its shortest round-trip text shows: the value the database sent. Magnitudes up to 10^20.
class Numeric {
public:
    static constexpr int places = 18;

    Numeric() = default;
    /// The decimal of the shortest text that reads back as `value`; throws rtl::Error when it
    /// is not finite or beyond the range.
    static Numeric fromDouble(double value);
    /// Parses plain or scientific notation with "." as the point, rounded half away from zero
    /// to 18 places; throws rtl::Error on anything else, or beyond the range.
    static Numeric parse(const QString& text);

    /// The double nearest to the decimal.
    double toDouble() const;
    /// Plain notation, "." as the point, at least `minPlaces` places (trailing zeros beyond
    /// them dropped): Numeric::parse("3569.7").toString(2) is "3569.70".
    QString toString(int minPlaces = 0) const;
    /// Rounded half away from zero to `decimals` places (0..18).
    Numeric rounded(int decimals) const;

    int sign() const { return units_ < 0 ? -1 : units_ > 0 ? 1 : 0; }
    Numeric operator+(const Numeric& other) const;
    Numeric operator-(const Numeric& other) const;
    Numeric& operator+=(const Numeric& other) { return *this = *this + other; }
    Numeric& operator-=(const Numeric& other) { return *this = *this - other; }
    bool operator==(const Numeric& other) const = default;
    std::strong_ordering operator<=>(const Numeric& other) const {
        return units_ < other.units_   ? std::strong_ordering::less
               : units_ > other.units_ ? std::strong_ordering::greater
                                       : std::strong_ordering::equal;
    }

private:
    explicit Numeric(NumericUnits units) : units_(units) {}
    NumericUnits units_ = 0; // the value times 10^18
};

} // namespace korva::rtl
