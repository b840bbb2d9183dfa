// Exact decimal figures on a scaled 128-bit integer.
#include "platform/rtl/numeric.h"

#include "platform/rtl/errors.h"

#include <charconv>
#include <cmath>
#include <string>

namespace korva::rtl {

namespace {

using Int = NumericUnits;

// Returns 1 for n of zero or less. The largest power that fits in Int is 10^38.
constexpr Int pow10(int n) {
    Int r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}
// 10^20 in units: the largest magnitude kept, far enough inside 128 bits that a sum of two
// cannot overflow before it is checked.
constexpr Int limit = pow10(20 + Numeric::places);

[[noreturn]] void outOfRange() {
    throw Error(QStringLiteral("A figure is beyond 10^20 in magnitude"));
}

Int checked(Int units) {
    // Both bounds are inclusive: a figure of exactly 10^20 is accepted.
    if (units > limit || units < -limit)
        outOfRange();
    return units;
}

// Digits and a decimal exponent: value = digits x 10^exponent, rounded half away from zero
// to 18 places.
Int scaled(const std::string& digits, int exponent, bool negative) {
    Int units = 0;
    // "3569.7" arrives as digits "35697" with exponent -1, so shift is 17 and the units are 35697
    // times 10^17.
    const int shift = exponent + Numeric::places; // power of ten of the last digit, in units
    // A negative shift means the last -shift digits lie below the 18th place. Digits "15" with
    // exponent -19 keep one digit, and the dropped '5' rounds the result to 2 units. When kept is
    // negative the first digit is too small even to round, and the result is zero.
    const int kept =
        shift >= 0 ? static_cast<int>(digits.size()) : static_cast<int>(digits.size()) + shift;
    for (int i = 0; i < kept; ++i) {
        units = units * 10 + (digits[static_cast<std::size_t>(i)] - '0');
        if (units > limit)
            outOfRange();
    }
    if (shift > 0) {
        for (int i = 0; i < shift; ++i) {
            // Tested before the multiplication, so the product stays within the limit.
            if (units > limit / 10)
                outOfRange();
            units *= 10;
        }
    } else if (kept >= 0 && kept < static_cast<int>(digits.size()) &&
               digits[static_cast<std::size_t>(kept)] >= '5') {
        ++units; // half away from zero: the magnitude rounds up
    }
    // The sign is applied last, so a negative figure rounds exactly as its positive twin does.
    return checked(negative ? -units : units);
}

} // namespace

Numeric Numeric::fromDouble(double value) {
    if (!std::isfinite(value))
        throw Error(QStringLiteral("The number %1 is not finite").arg(value));
    char buffer[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // so 0.1 becomes exactly one tenth and not its long binary expansion. The buffer is not
    // null-terminated; its length comes from result.ptr.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    return parse(QString::fromLatin1(buffer, result.ptr - buffer));
}

Numeric Numeric::parse(const QString& text) {
    const QByteArray latin = text.trimmed().toLatin1();
    std::size_t i = 0;
    bool negative = false;
    if (i < static_cast<std::size_t>(latin.size()) && (latin[0] == '-' || latin[0] == '+'))
        negative = latin[i++] == '-';
    std::string digits;
    // Each digit after the point lowers this by one, dropped zeros included: "0.05" leaves digits
    // "5" and exponent -2.
    int exponent = 0;
    bool point = false;
    // Tells "0", whose digits are all dropped, from "" or ".", which hold no digit and are
    // refused.
    bool any = false;
    for (; i < static_cast<std::size_t>(latin.size()); ++i) {
        const char c = latin[static_cast<qsizetype>(i)];
        if (c >= '0' && c <= '9') {
            any = true;
            if (digits.empty() && c == '0') { // leading zeros carry no digit
                if (point)
                    --exponent;
                continue;
            }
            digits += c;
            if (point)
                --exponent;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (i < static_cast<std::size_t>(latin.size()) &&
        (latin[static_cast<qsizetype>(i)] == 'e' || latin[static_cast<qsizetype>(i)] == 'E')) {
        int power = 0;
        const char* begin = latin.constData() + i + 1;
        const char* end = latin.constData() + latin.size();
        // from_chars accepts a leading '-' but not a '+'.
        if (begin < end && *begin == '+')
            ++begin;
        const auto parsed = std::from_chars(begin, end, power);
        // Refuses a missing exponent, one too large for int, and anything left after it.
        if (parsed.ec != std::errc() || parsed.ptr != end)
            throw Error(QStringLiteral("'%1' is not a number").arg(text));
        exponent += power;
        i = static_cast<std::size_t>(latin.size());
    }
    if (!any || i != static_cast<std::size_t>(latin.size()))
        throw Error(QStringLiteral("'%1' is not a number").arg(text));
    if (digits.empty())
        return {};
    if (exponent < -2 * places)
        return {}; // far below the last place: rounds to zero
    return Numeric(scaled(digits, exponent, negative));
}

QString Numeric::toString(int minPlaces) const {
    const bool negative = units_ < 0;
    Int magnitude = negative ? -units_ : units_;
    std::string digits;
    // The loop runs at least once, so zero gives "0".
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    // Pads to at least 19 digits, which leaves one before the point: 0.05 is 5 times 10^16 units,
    // 17 digits, and gains two zeros.
    if (digits.size() <= static_cast<std::size_t>(places))
        digits.insert(0, static_cast<std::size_t>(places) + 1 - digits.size(), '0');
    std::string integer = digits.substr(0, digits.size() - places);
    std::string fraction = digits.substr(digits.size() - places);
    // A negative minPlaces counts as zero. One above 18 still gives 18 places, as no zeros are
    // added.
    while (static_cast<int>(fraction.size()) > std::max(minPlaces, 0) && fraction.back() == '0')
        fraction.pop_back();
    std::string out = negative ? "-" + integer : integer;
    if (!fraction.empty())
        out += '.' + fraction;
    return QString::fromLatin1(out.c_str());
}

double Numeric::toDouble() const {
    // Going through the text rounds once, to the nearest double. Converting the units and then
    // dividing by 10^18 could round twice.
    const QByteArray text = toString().toLatin1();
    double value = 0;
    std::from_chars(text.constData(), text.constData() + text.size(), value);
    return value;
}

Numeric Numeric::rounded(int decimals) const {
    if (decimals >= places)
        return *this;
    // For two decimals step is 10^16 units. 1.005 leaves a remainder of 5 times 10^15, exactly
    // half a step, and so becomes 1.01. Negative decimals round to a whole number.
    const Int step = pow10(places - std::max(decimals, 0));
    const Int magnitude = units_ < 0 ? -units_ : units_;
    Int kept = magnitude / step * step;
    if (magnitude % step >= step / 2)
        kept += step;
    // No range check is needed: the limit is itself a multiple of step, so rounding up cannot pass
    // it.
    return Numeric(units_ < 0 ? -kept : kept);
}

Numeric Numeric::operator+(const Numeric& other) const {
    return Numeric(checked(units_ + other.units_));
}

Numeric Numeric::operator-(const Numeric& other) const {
    return Numeric(checked(units_ - other.units_));
}

} // namespace korva::rtl
