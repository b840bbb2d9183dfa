// Decimal view of a double for formatting: 15 significant digits, decimal rounding.
#include "platform/rtl/decimal.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace korva::rtl::detail {
namespace {

// Holds a double as decimal digits and an exponent, so that rounding works on the digits a reader
// would see. fromDouble() fills the digits, roundTo() shortens them, and integerDigits() and
// fractionDigits() read them out. Both changing methods finish a digit change here: each leading
// zero removed lowers the exponent, and a value with no digits left becomes zero without a sign.
void stripZeros(Decimal& d) {
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    std::size_t lead = 0;
    while (lead < d.digits.size() && d.digits[lead] == '0')
        ++lead;
    d.digits.erase(0, lead);
    d.exponent -= static_cast<int>(lead);
    if (d.digits.empty()) {
        d.exponent = 0;
        d.negative = false;
    }
}

} // namespace

Decimal Decimal::fromDouble(double value) {
    Decimal d;
    if (value == 0.0 || !std::isfinite(value))
        return d;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
    // "d.dddddddddddddde+XX"
    d.negative = value < 0;
    d.digits.push_back(buffer[0]);
    const char* p = buffer + 2;
    while (*p && *p != 'e')
        d.digits.push_back(*p++);
    // The printed form has one digit before the point and the stored form none, hence the 1:
    // 1234.5 prints with e+03 and gets exponent 4.
    d.exponent = std::atoi(p + 1) + 1;
    stripZeros(d);
    return d;
}

void Decimal::roundTo(int decimals) {
    // The number of digits that survive: 12.345 to 2 decimals keeps 4, and the 5 after them rounds
    // up to 12.35.
    int keep = exponent + decimals;
    if (keep >= static_cast<int>(digits.size()))
        return;
    if (keep < 0) {
        *this = Decimal{};
        return;
    }
    bool up = digits[static_cast<std::size_t>(keep)] >= '5';
    digits.resize(static_cast<std::size_t>(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') {
            digits[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        // The carry ran past the first digit, so 9.99 to one decimal becomes 10. It also covers
        // keeping no digits: 0.06 becomes 0.1.
        if (i < 0) {
            digits.insert(digits.begin(), '1');
            ++exponent;
        } else {
            ++digits[static_cast<std::size_t>(i)];
        }
    }
    stripZeros(*this);
}

std::string Decimal::integerDigits() const {
    if (exponent <= 0)
        return {};
    std::string out = digits.substr(0, static_cast<std::size_t>(exponent));
    // Restores stripped zeros: digits "12" with exponent 4 give "1200".
    out.append(static_cast<std::size_t>(exponent) - out.size(), '0');
    return out;
}

std::string Decimal::fractionDigits(int count) const {
    std::string out;
    for (int i = 0; i < count; ++i) {
        // Negative for zeros right after the point: 0.05 has exponent -1 and gives "05".
        int pos = exponent + i;
        out.push_back(pos >= 0 && pos < static_cast<int>(digits.size())
                          ? digits[static_cast<std::size_t>(pos)]
                          : '0');
    }
    return out;
}

} // namespace korva::rtl::detail
