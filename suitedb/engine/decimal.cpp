// Exact decimal numbers: the scaled 128-bit fast path and the Boost.Multiprecision path behind it.
#include "suitedb/engine/decimal.h"

#include <boost/multiprecision/cpp_dec_float.hpp>

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace korva::suitedb::detail {

namespace mp = boost::multiprecision;

// Oracle's NUMBER keeps 38 to 40 significant digits; the library value keeps 40.
constexpr int kDigits = 40;
using BigFloat = mp::number<mp::cpp_dec_float<kDigits>, mp::et_off>;

// Completes the type that the header merely declares, which keeps Boost out of the header. Copies
// of a Decimal share one Big through a pointer to const, so a change of value means building a new
// Big.
struct Decimal::Big {
    BigFloat value;
};

namespace {

using Int128 = DecimalMantissa;
// The __extension__ prefix keeps pedantic builds from warning about the non-standard 128-bit type.
__extension__ typedef unsigned __int128 UInt128;

// Fast mantissas have at most this many digits (10^38 - 1 fits 127 bits).
constexpr std::size_t kFastDigits = 38;
// Exponents beyond this are out of any double's range; values there saturate.
constexpr long long kMaxExponent = 1'000'000;

// Powers 10^0 to 10^38, built at compile time. 10^38 is the last one that fits a signed 128-bit
// integer, so code that indexes the table must check its exponent against kFastDigits first.
constexpr std::array<Int128, 39> kPow10 = [] {
    std::array<Int128, 39> p{};
    p[0] = 1;
    for (std::size_t i = 1; i < p.size(); ++i)
        p[i] = p[i - 1] * 10;
    return p;
}();

// Negates in unsigned arithmetic, where wrap-around is defined, so even the lowest 128-bit value
// has a magnitude. Plain -v would overflow there.
UInt128 magnitudeOf(Int128 v) {
    return v < 0 ? UInt128(0) - static_cast<UInt128>(v) : static_cast<UInt128>(v);
}

// Fills the buffer from its end, since the division yields the last digit first. Forty characters
// suffice because the largest unsigned 128-bit value has 39 digits. The do-while makes 0 come out
// as "0" and not as an empty string.
std::string digitsOf(UInt128 u) {
    char buf[40];
    char* p = buf + sizeof buf;
    do {
        *--p = static_cast<char>('0' + static_cast<int>(u % 10));
        u /= 10;
    } while (u != 0);
    return std::string(p, static_cast<std::size_t>(buf + sizeof buf - p));
}

// Number of decimal digits of u (1 for 0).
int digitCount(UInt128 u) {
    int n = 1;
    // The bound on n comes first because the table ends at index 38.
    while (n < 39 && u >= static_cast<UInt128>(kPow10[static_cast<std::size_t>(n)]))
        ++n;
    return n;
}

// Moves trailing zeros of the mantissa into the exponent.
void stripZeros(Int128& m, long long& exponent) {
    // Zero is divisible by each unit below, so without this exit its exponent would grow by 63.
    if (m == 0)
        return;
    // Halving steps remove up to 63 zeros with six tests: after the test for 32 at most 31 can
    // remain, and so on down. For 1200 the units down to 10^4 fail, 10^2 divides, and 12 is left
    // with the exponent raised by 2.
    for (const int k : {32, 16, 8, 4, 2, 1}) {
        const Int128 unit = kPow10[static_cast<std::size_t>(k)];
        if (m % unit == 0) {
            m /= unit;
            exponent += k;
        }
    }
}

// Built from decimal text, so negative powers are exact too; 10^-1 has no rounding error in a
// decimal float.
BigFloat bigPowerOfTen(int n) {
    return BigFloat("1e" + std::to_string(n));
}

// A fixed set of characters, so parsing doesn't depend on the C locale as std::isspace would.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

// The common end of parsing and of fromBig: it picks the representation by digit count. Up to 38
// digits after stripping give the fast form, 39 or 40 the library value, and longer input is
// rounded to 40 first.
Decimal Decimal::fromDigits(bool negative, std::string_view digits, long long exponent) {
    // value = (digits as an integer) x 10^exponent; digits has no leading zeros.
    while (!digits.empty() && digits.back() == '0') {
        digits.remove_suffix(1);
        ++exponent;
    }
    if (digits.empty())
        return {};
    // The power of ten of the first digit: "125" with exponent -1 is 12.5, so -1 + 3 - 1 = 1. The
    // limits apply to this and not to the exponent, because the digit count shifts the size of the
    // value.
    const long long magnitude = exponent + static_cast<long long>(digits.size()) - 1;
    if (magnitude < -kMaxExponent)
        return {};
    // Too large a value keeps its digits, but its first digit is moved to 10^kMaxExponent. Too
    // small a value has already become zero above.
    if (magnitude > kMaxExponent)
        exponent = kMaxExponent - static_cast<long long>(digits.size()) + 1;
    if (digits.size() <= kFastDigits) {
        Int128 m = 0;
        for (const char c : digits)
            m = m * 10 + (c - '0');
        // At most 38 digits were accumulated, so neither the loop nor the negation can overflow.
        return Decimal(negative ? -m : m, static_cast<int>(exponent));
    }
    std::string kept(digits.substr(0, std::min<std::size_t>(digits.size(), kDigits)));
    if (digits.size() > kDigits) {
        // Round the rest away, half away from zero, as Oracle rounds to its precision.
        exponent += static_cast<long long>(digits.size() - kDigits);
        if (digits[kDigits] >= '5') {
            // Carries through trailing nines. With 41 nines, kept turns into forty zeros and k
            // reaches 0; it then becomes 1 followed by 39 zeros, and the exponent goes up once
            // more to make room for the extra digit.
            std::size_t k = kept.size();
            while (k > 0 && kept[k - 1] == '9')
                kept[--k] = '0';
            if (k == 0) {
                kept.insert(kept.begin(), '1');
                kept.pop_back();
                ++exponent;
            } else {
                ++kept[k - 1];
            }
        }
        // Runs the checks again because rounding may have produced trailing zeros, which can bring
        // the value back to the fast form. Since kept has no more than 40 digits, the second call
        // can't reach this branch.
        return fromDigits(negative, kept, exponent);
    }
    const std::string text = (negative ? "-" : "") + kept + "e" + std::to_string(exponent);
    return Decimal(std::make_shared<const Big>(Big{BigFloat(text)}));
}

// Each library result passes through here, so it is cut to 40 significant digits and returns to
// the fast form when 38 are enough. Guard digits that the library carries beyond the 40 are
// rounded off by the formatting.
Decimal Decimal::fromBig(const Big& value) {
    if (value.value.is_zero())
        return {};
    // kDigits significant digits: one before the point and the rest after it.
    const std::string s = value.value.str(kDigits - 1, std::ios_base::scientific);
    const bool negative = s.front() == '-';
    std::string digits;
    std::size_t i = negative ? 1 : 0;
    for (; i < s.size() && s[i] != 'e'; ++i)
        if (s[i] != '.')
            digits.push_back(s[i]);
    const long long magnitude = std::stoll(s.substr(i + 1));
    const std::size_t lead = digits.find_first_not_of('0');
    if (lead == std::string::npos)
        return {};
    // The first digit stands at 10^magnitude, so the last one stands at magnitude - size + 1. With
    // 40 digits and magnitude 2 the exponent is -37.
    return fromDigits(negative, std::string_view(digits).substr(lead),
                      magnitude - static_cast<long long>(digits.size()) + 1);
}

// Goes through decimal text, which carries a mantissa of up to 38 digits into the 40-digit type
// without loss.
Decimal::Big Decimal::toBig() const {
    if (big_)
        return *big_;
    return Big{BigFloat((mantissa_ < 0 ? "-" : "") + digitsOf(magnitudeOf(mantissa_)) + "e" +
                        std::to_string(exponent_))};
}

std::pair<std::string, int> Decimal::digits() const {
    if (big_) {
        const std::string s = big_->value.str(kDigits - 1, std::ios_base::scientific);
        std::string d;
        std::size_t i = s.front() == '-' ? 1 : 0;
        for (; i < s.size() && s[i] != 'e'; ++i)
            if (s[i] != '.')
                d.push_back(s[i]);
        while (d.size() > 1 && d.back() == '0')
            d.pop_back();
        return {d, std::stoi(s.substr(i + 1))};
    }
    if (mantissa_ == 0)
        return {"0", 0};
    std::string d = digitsOf(magnitudeOf(mantissa_));
    // Taken before the trailing zeros go, because it needs the full digit count. For mantissa 1500
    // and exponent -2 it gives -2 + 4 - 1 = 1, and the result is "15" with magnitude 1, that is
    // 15.
    const int magnitude = exponent_ + static_cast<int>(d.size()) - 1;
    while (d.size() > 1 && d.back() == '0')
        d.pop_back();
    return {d, magnitude};
}

Decimal Decimal::fromDouble(double value) {
    assert(std::isfinite(value));
    if (value == 0)
        return {};
    // Below 2^53 in size a whole double converts to an integer exactly, so no text is needed.
    if (std::fabs(value) < 9007199254740992.0 && std::trunc(value) == value)
        return Decimal(static_cast<std::int64_t>(value), 0);
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, value); // the shortest round trip
    // The text of a finite double always parses, exponent form such as 1e+300 included, so the
    // optional can be dereferenced without a test.
    return *parse(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

std::optional<Decimal> Decimal::parse(std::string_view text, char point) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::string digits;
    long long exponent = 0;
    bool anyDigit = false;
    bool afterPoint = false;
    for (; i < n; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            anyDigit = true;
            // Leading zeros are dropped, as fromDigits requires, but those after the point still
            // lower the exponent: "0.05" gives the digit 5 with exponent -2.
            if (c != '0' || !digits.empty())
                digits.push_back(c);
            if (afterPoint)
                --exponent;
        } else if (c == point && !afterPoint) {
            afterPoint = true;
        } else {
            break;
        }
    }
    // Tested with a flag and not with digits.empty(), because "0" leaves digits empty and is still
    // a valid number.
    if (!anyDigit)
        return std::nullopt;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            negativeExponent = text[i++] == '-';
        long long e = 0;
        const std::size_t start = i;
        // The cap keeps a very long exponent from overflowing long long while the loop still
        // consumes its digits, so the check for trailing text sees the real end.
        for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i)
            e = std::min(e * 10 + (text[i] - '0'), 10 * kMaxExponent);
        if (i == start)
            return std::nullopt;
        exponent += negativeExponent ? -e : e;
    }
    while (i < n && isBlank(text[i]))
        ++i;
    if (i != n)
        return std::nullopt;
    return fromDigits(negative, digits, exponent);
}

Decimal Decimal::operator-() const {
    if (big_)
        return fromBig(Big{-big_->value});
    return Decimal(-mantissa_, exponent_); // a fast mantissa is far from the 128-bit limits
}

Decimal operator+(const Decimal& a, const Decimal& b) {
    if (!a.big_ && !b.big_) {
        // A zero may carry an exponent of its own, since rounding can leave one. Returning the
        // other operand avoids scaling to that exponent.
        if (a.mantissa_ == 0)
            return b;
        if (b.mantissa_ == 0)
            return a;
        const Decimal& high = a.exponent_ >= b.exponent_ ? a : b;
        const Decimal& low = a.exponent_ >= b.exponent_ ? b : a;
        // The operand with the higher exponent is scaled down to the lower one. For 1.5 + 2 that
        // is (15, -1) and (2, 0): shift 1 turns 2 into 20, and the sum is (35, -1).
        const long long shift = static_cast<long long>(high.exponent_) - low.exponent_;
        Int128 scaled = 0;
        Int128 sum = 0;
        // The shift test must come first because it guards the table index. If scaling or adding
        // overflows, or the sum needs more than 38 digits, the library path below takes over.
        if (shift <= static_cast<long long>(kFastDigits) &&
            !__builtin_mul_overflow(high.mantissa_, kPow10[static_cast<std::size_t>(shift)],
                                    &scaled) &&
            !__builtin_add_overflow(scaled, low.mantissa_, &sum) &&
            magnitudeOf(sum) < static_cast<UInt128>(kPow10[kFastDigits]))
            return Decimal(sum, low.exponent_);
    }
    return Decimal::fromBig(Decimal::Big{a.toBig().value + b.toBig().value});
}

Decimal& Decimal::operator+=(const Decimal& b) {
    // The accumulators' path: the same exponent is one addition.
    Int128 sum = 0;
    // Skips the scaling and the temporary object of operator+. The digit limit still applies, as a
    // mantissa of 39 digits would break what the other methods count on.
    if (!big_ && !b.big_ && exponent_ == b.exponent_ &&
        !__builtin_add_overflow(mantissa_, b.mantissa_, &sum) &&
        magnitudeOf(sum) < static_cast<UInt128>(kPow10[kFastDigits])) {
        mantissa_ = sum;
        return *this;
    }
    *this = *this + b;
    return *this;
}

Decimal operator*(const Decimal& a, const Decimal& b) {
    if (!a.big_ && !b.big_) {
        // Returns a plain zero, so that no exponent sum is attached to a zero mantissa.
        if (a.mantissa_ == 0 || b.mantissa_ == 0)
            return {};
        Int128 product = 0;
        const long long exponent = static_cast<long long>(a.exponent_) + b.exponent_;
        if (!__builtin_mul_overflow(a.mantissa_, b.mantissa_, &product) &&
            magnitudeOf(product) < static_cast<UInt128>(kPow10[kFastDigits]) &&
            std::llabs(exponent) <= kMaxExponent)
            return Decimal(product, static_cast<int>(exponent));
    }
    return Decimal::fromBig(Decimal::Big{a.toBig().value * b.toBig().value});
}

Decimal Decimal::dividedBy(const Decimal& divisor) const {
    assert(!divisor.isZero());
    if (!big_ && !divisor.big_) {
        if (mantissa_ == 0)
            return {};
        // Nineteen more digits of a dividend of up to 19: an exact quotient of that length is
        // found with one integer division.
        if (magnitudeOf(mantissa_) < static_cast<UInt128>(kPow10[19])) {
            // A dividend below 10^19 times 10^19 stays below 10^38, so this can't overflow. For 1
            // / 8, 10^19 / 8 is 125 x 10^16; stripping sixteen zeros moves the exponent from -19
            // to -3, giving 0.125. For 1 / 3 the division leaves a rest and the library path gives
            // 40 digits.
            const Int128 scaled = mantissa_ * kPow10[19];
            if (scaled % divisor.mantissa_ == 0) {
                Int128 q = scaled / divisor.mantissa_;
                long long exponent = static_cast<long long>(exponent_) - 19 - divisor.exponent_;
                stripZeros(q, exponent);
                if (std::llabs(exponent) <= kMaxExponent)
                    return Decimal(q, static_cast<int>(exponent));
            }
        }
    }
    return fromBig(Big{toBig().value / divisor.toBig().value});
}

Decimal Decimal::remainder(const Decimal& divisor) const {
    assert(!divisor.isZero());
    if (!big_ && !divisor.big_) {
        if (mantissa_ == 0)
            return {};
        // Both on the smaller exponent: the divisor as an integer, the dividend as its mantissa
        // followed by `shift` zeros, which join the remainder one at a time, as in a long
        // division, so that no intermediate value leaves 128 bits.
        const int exponent = std::min(exponent_, divisor.exponent_);
        const long long divisorShift = static_cast<long long>(divisor.exponent_) - exponent;
        Int128 d = 0;
        if (divisorShift <= static_cast<long long>(kFastDigits) &&
            !__builtin_mul_overflow(divisor.mantissa_,
                                    kPow10[static_cast<std::size_t>(divisorShift)], &d) &&
            magnitudeOf(d) < static_cast<UInt128>(kPow10[kFastDigits - 1])) {
            // The integer % truncates towards zero, so the remainder takes the dividend's sign.
            Int128 r = mantissa_ % d;
            // As |d| is below 10^37, r * 10 stays below 10^38. For 500 held as (5, 2) and divisor
            // 7, r goes 5, then 50 % 7 = 1, then 10 % 7 = 3, which is 500 - 71 x 7.
            for (long long shift = static_cast<long long>(exponent_) - exponent; shift > 0; --shift)
                r = r * 10 % d;
            if (r == 0)
                return {};
            long long e = exponent;
            stripZeros(r, e);
            return Decimal(r, static_cast<int>(e));
        }
    }
    return *this - divisor * dividedBy(divisor).truncated(0);
}

namespace {

// The fast form of rounding: mantissa x 10^exponent to a multiple of 10^target.
Int128 roundFast(Int128 mantissa, int exponent, int target, bool halfAway) {
    // Callers have already returned when the exponent is at or above the target, so drop is at
    // least 1 here.
    const long long drop = static_cast<long long>(target) - exponent;
    if (drop > static_cast<long long>(kFastDigits))
        return 0; // |mantissa| < 10^38 <= half of 10^drop
    const Int128 unit = kPow10[static_cast<std::size_t>(drop)];
    Int128 q = mantissa / unit;
    const Int128 r = mantissa % unit;
    const Int128 rest = r < 0 ? -r : r;
    // Compares rest with unit - rest in place of doubling rest, which could overflow when unit is
    // 10^38. For 2.5 to no decimals, unit is 10, q is 2 and rest is 5; 5 >= 5 moves q to 3, and
    // -2.5 goes to -3.
    if (halfAway && rest >= unit - rest)
        q += mantissa < 0 ? -1 : 1;
    return q;
}

} // namespace

Decimal Decimal::rounded(int places) const {
    // Clamped so that -places below can't overflow, as negating the lowest int would.
    places = static_cast<int>(std::clamp<long long>(places, -2 * kMaxExponent, 2 * kMaxExponent));
    if (!big_) {
        if (exponent_ >= -places)
            return *this;
        return Decimal(roundFast(mantissa_, exponent_, -places, true), -places);
    }
    const int mag = magnitude();
    // The last of the 40 digits stands at 10^(mag - 39), so from here on nothing lies beyond the
    // requested place.
    if (static_cast<long long>(mag) + places >= kDigits - 1)
        return *this;
    // A first digit two or more places below the rounding unit means less than a tenth of that
    // unit, which rounds to zero. At exactly -1 the value can be half a unit or more, so it must
    // go through the rounding.
    if (static_cast<long long>(mag) + places < -1)
        return {};
    const BigFloat scale = bigPowerOfTen(places);
    return fromBig(Big{mp::round(big_->value * scale) / scale});
}

Decimal Decimal::truncated(int places) const {
    places = static_cast<int>(std::clamp<long long>(places, -2 * kMaxExponent, 2 * kMaxExponent));
    if (!big_) {
        if (exponent_ >= -places)
            return *this;
        return Decimal(roundFast(mantissa_, exponent_, -places, false), -places);
    }
    const int mag = magnitude();
    if (static_cast<long long>(mag) + places >= kDigits - 1)
        return *this;
    // The bound is 0 here and not -1 as in rounded, because whatever is below one unit truncates
    // to zero.
    if (static_cast<long long>(mag) + places < 0)
        return {};
    const BigFloat scale = bigPowerOfTen(places);
    return fromBig(Big{mp::trunc(big_->value * scale) / scale});
}

bool Decimal::isZero() const {
    return big_ ? big_->value.is_zero() : mantissa_ == 0;
}

int Decimal::sign() const {
    if (big_)
        return big_->value.sign();
    return mantissa_ < 0 ? -1 : mantissa_ > 0 ? 1 : 0;
}

int Decimal::compare(const Decimal& other) const {
    // Takes the sign of the difference, so equal values compare equal whatever pair holds them:
    // (150, -2) and (15, -1) are both 1.5.
    return (*this - other).sign();
}

int Decimal::magnitude() const {
    if (isZero())
        return 0;
    if (!big_)
        return exponent_ + digitCount(magnitudeOf(mantissa_)) - 1;
    return digits().second;
}

std::optional<std::int64_t> Decimal::toInt64() const {
    Int128 v = 0;
    if (!big_) {
        if (mantissa_ == 0)
            return 0;
        if (exponent_ >= 0) {
            // Beyond 10^18 even a mantissa of 1 exceeds 64 bits, as 10^19 is more than 2^63. The
            // test also bounds the table index.
            if (exponent_ > 18 ||
                __builtin_mul_overflow(mantissa_, kPow10[static_cast<std::size_t>(exponent_)], &v))
                return std::nullopt;
        } else {
            const auto drop = static_cast<std::size_t>(-static_cast<long long>(exponent_));
            // A non-zero mantissa has at most 38 digits, so it can't be a multiple of a higher
            // power. The value is whole just when the division leaves nothing: (1200, -2) is 12,
            // while (125, -1) is refused.
            if (drop > kFastDigits || mantissa_ % kPow10[drop] != 0)
                return std::nullopt;
            v = mantissa_ / kPow10[drop];
        }
    } else {
        const auto [d, mag] = digits();
        // With the first digit at 10^mag, a whole number needs mag + 1 digits or fewer. More
        // digits mean a fractional part.
        if (mag < static_cast<int>(d.size()) - 1 || mag > 18)
            return std::nullopt;
        for (const char c : d)
            v = v * 10 + (c - '0');
        v *= kPow10[static_cast<std::size_t>(mag - static_cast<int>(d.size()) + 1)];
        if (sign() < 0)
            v = -v;
    }
    // Checked while still in 128 bits, so that the lowest 64-bit value is accepted and nothing is
    // cut by the cast.
    if (v < std::numeric_limits<std::int64_t>::min() ||
        v > std::numeric_limits<std::int64_t>::max())
        return std::nullopt;
    return static_cast<std::int64_t>(v);
}

double Decimal::toDouble() const {
    std::string text;
    if (!big_) {
        if (mantissa_ == 0)
            return 0;
        // Both operands exact doubles: one correctly rounded operation.
        constexpr Int128 exactLimit = Int128{1} << 53;
        // 10^22 is the largest power of ten that a double holds exactly, and mantissas below 2^53
        // are exact too. With both operands exact, the one division or multiplication is the only
        // rounding.
        if (mantissa_ > -exactLimit && mantissa_ < exactLimit && exponent_ >= -22 &&
            exponent_ <= 22) {
            static constexpr double kExactPowers[] = {
                1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
            const auto m = static_cast<double>(static_cast<std::int64_t>(mantissa_));
            const double p = kExactPowers[std::abs(exponent_)];
            return exponent_ < 0 ? m / p : m * p;
        }
        text = digitsOf(magnitudeOf(mantissa_)) + "e" + std::to_string(exponent_);
    } else {
        const auto [d, mag] = digits();
        text = d + "e" + std::to_string(mag - static_cast<int>(d.size()) + 1);
    }
    double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars leaves v unchanged when out of range, so the magnitude decides between overflow
    // and underflow. The text carries no sign; it is applied in the return.
    if (r.ec == std::errc::result_out_of_range)
        v = magnitude() > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return sign() < 0 ? -v : v;
}

std::string Decimal::toString() const {
    if (isZero())
        return "0";
    const auto [d, mag] = digits();
    std::string s = sign() < 0 ? "-" : "";
    const int count = static_cast<int>(d.size());
    // Three layouts by where the point falls. 0.05 has digits "5" and magnitude -2, so one zero
    // follows "0."; 1200 has "12" and magnitude 3, so two zeros are appended; 12.5 has "125" and
    // magnitude 1, so the point goes after two digits.
    if (mag < 0) {
        s += "0.";
        s.append(static_cast<std::size_t>(-mag - 1), '0');
        s += d;
    } else if (mag + 1 >= count) {
        s += d;
        s.append(static_cast<std::size_t>(mag + 1 - count), '0');
    } else {
        s += d.substr(0, static_cast<std::size_t>(mag + 1));
        s += '.';
        s += d.substr(static_cast<std::size_t>(mag + 1));
    }
    return s;
}

namespace {
// A 128-bit mantissa and its exponent, or the digits of a library value.
constexpr std::string_view kFastTag = "\x7fKNf";
// Differs from the fast tag, so decoded can tell a binary body from a text one.
constexpr std::string_view kBigTag = "\x7fKNb";
constexpr std::size_t kFastSize = kFastTag.size() + sizeof(int) + sizeof(Int128);
} // namespace

std::string Decimal::encoded() const {
    if (big_)
        return std::string(kBigTag) + toString();
    // Tag, exponent, mantissa, in the byte order of the machine. decoded must read the fields in
    // the same order and sizes, so change both together.
    std::string bytes(kFastSize, '\0');
    std::copy(kFastTag.begin(), kFastTag.end(), bytes.begin());
    std::memcpy(bytes.data() + kFastTag.size(), &exponent_, sizeof exponent_);
    std::memcpy(bytes.data() + kFastTag.size() + sizeof exponent_, &mantissa_, sizeof mantissa_);
    return bytes;
}

std::optional<Decimal> Decimal::decoded(std::string_view bytes) {
    if (bytes.size() == kFastSize && bytes.starts_with(kFastTag)) {
        int exponent = 0;
        Int128 mantissa = 0;
        // Copied with memcpy because the fields aren't aligned within the string.
        std::memcpy(&exponent, bytes.data() + kFastTag.size(), sizeof exponent);
        std::memcpy(&mantissa, bytes.data() + kFastTag.size() + sizeof exponent, sizeof mantissa);
        // Holds the bytes to the limits that the arithmetic relies on: up to 38 digits and a
        // bounded exponent. Widening to long long first lets std::abs take the lowest int.
        if (magnitudeOf(mantissa) >= static_cast<UInt128>(kPow10[kFastDigits]) ||
            std::abs(static_cast<long long>(exponent)) > kMaxExponent)
            return std::nullopt;
        return Decimal(mantissa, exponent);
    }
    if (bytes.starts_with(kBigTag))
        return parse(bytes.substr(kBigTag.size()));
    return std::nullopt;
}

} // namespace korva::suitedb::detail
