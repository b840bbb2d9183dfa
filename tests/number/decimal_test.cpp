// The exact decimal type: parsing, arithmetic on both of its paths, rounding and conversions.
#include "suitedb/engine/decimal.h"

#include <gtest/gtest.h>
#include <limits>

namespace korva::suitedb::detail {
namespace {

// Decimals are built from text or numbers, put through an operation and compared mainly by their
// toString() text, so a lost digit, a wrong sign or a leftover trailing zero shows up. The tables
// pick operands on both sides of the 64-bit, 38-digit and 40-digit limits. This helper reports a
// refused literal as a failure and goes on with a default Decimal, so one bad entry does not stop
// the loop around it.
Decimal dec(const char* text) {
    const auto d = Decimal::parse(text);
    EXPECT_TRUE(d.has_value()) << text;
    return d.value_or(Decimal());
}

TEST(Decimal, ParsesNumbersAndRefusesEverythingElse) {
    const struct {
        const char* text;
        char point;
        const char* value; // toString(), or nullptr when refused
    } cases[] = {
        {"0.1", '.', "0.1"},
        {" +12.50 ", '.', "12.5"},
        {".5", '.', "0.5"},
        {"5.", '.', "5"},
        {"-0", '.', "0"},
        {"1E3", '.', "1000"},
        {"2.5e-3", '.', "0.0025"},
        {"12,5", ',', "12.5"},
        {"007", '.', "7"},
        // 41 significant digits: the last rounds away, half away from zero.
        {"1234567890123456789012345678901234567890.5", '.',
         "1234567890123456789012345678901234567891"},
        {"-9999999999999999999999999999999999999999.5", '.',
         "-10000000000000000000000000000000000000000"},
        {"", '.', nullptr},
        {"  ", '.', nullptr},
        {".", '.', nullptr},
        {"1e", '.', nullptr},
        {"e5", '.', nullptr},
        {"--1", '.', nullptr},
        {"1.2.3", '.', nullptr},
        {"12,5", '.', nullptr},
        {"12.5", ',', nullptr},
        {"1 2", '.', nullptr},
        {"0x10", '.', nullptr},
    };
    // The point character belongs to each case: "12,5" is 12.5 when a comma is expected and
    // refused when a point is.
    for (const auto& c : cases) {
        const auto d = Decimal::parse(c.text, c.point);
        // An unexpected refusal is compared as the word "refused", so it is reported as a mismatch
        // and an empty optional is not read.
        if (!c.value)
            EXPECT_FALSE(d.has_value()) << c.text;
        else
            EXPECT_EQ(d ? d->toString() : "refused", c.value) << c.text;
    }
}

// The last table entry is 2^53 + 1, which no double holds: the literal is already 9007199254740992
// when fromDouble receives it.
TEST(Decimal, ReadsADoubleAsItsShortestDecimal) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.1, "0.1"},
        {0.30000000000000004, "0.30000000000000004"}, // binary noise stays what it is
        {-2.675, "-2.675"},
        {1e22, "10000000000000000000000"},
        {9007199254740993.0, "9007199254740992"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decimal::fromDouble(c.value).toString(), c.text) << c.text;
    // The smallest positive double has its 5 in the 324th decimal place, hence 323 zeros after the
    // point.
    EXPECT_EQ(Decimal::fromDouble(5e-324).toString(), "0." + std::string(323, '0') + "5");
}

TEST(Decimal, ArithmeticIsExact) {
    const struct {
        const char* a;
        char op;
        const char* b;
        const char* result;
    } cases[] = {
        {"0.1", '+', "0.2", "0.3"},
        {"0.3", '-', "0.1", "0.2"},
        {"1.15", '*', "3", "3.45"},
        {"7", '/', "2", "3.5"},
        {"1", '/', "8", "0.125"},
        {"-6", '/', "3", "-2"},
        {"1", '/', "3", "0.3333333333333333333333333333333333333333"},
        {"2", '/', "3", "0.6666666666666666666666666666666666666667"},
        // Beyond 64 bits on the fast path; beyond 38 digits on the library path, and back when
        // the result fits again.
        {"9223372036854775807", '+', "1", "9223372036854775808"},
        {"99999999999999999999999999999999999999", '+', "1",
         "100000000000000000000000000000000000000"},
        {"12345678901234567890123456789012345678", '*', "9",
         "111111110111111111011111111101111111102"},
        {"111111110111111111011111111101111111102", '/', "9",
         "12345678901234567890123456789012345678"},
        {"9223372036854775807", '*', "10", "92233720368547758070"},
        {"92233720368547758070", '-', "92233720368547758069", "1"},
        {"3037000499.97", '*', "3037000499.97", "9223372036818029970.0009"},
        {"123456789012345678901234567890", '/', "10", "12345678901234567890123456789"},
        {"1e30", '+', "0.1", "1000000000000000000000000000000.1"},
        // Forty digits are kept, as Oracle keeps them; the rest rounds.
        {"1e40", '+', "1", "10000000000000000000000000000000000000000"},
        {"0.000001", '+', "1000000", "1000000.000001"},
        {"-9223372036854775808", '-', "1", "-9223372036854775809"},
        // Remainders keep every digit and the dividend's sign, however far apart the operands'
        // magnitudes; a divisor of 38 digits goes through the quotient.
        {"1000000000000006", '%', "7", "5"},
        {"123456789012345678", '%', "10", "8"},
        {"-7", '%', "3", "-1"},
        {"7", '%', "-3", "1"},
        {"7.5", '%', "2", "1.5"},
        {"1", '%', "0.3", "0.1"},
        {"0.5", '%', "1e-20", "0"},
        {"99999999999999999999999999999999999999", '%', "97", "94"},
        {"1e100", '%', "3", "1"},
        {"1e125", '%', "7", "5"},
        {"1e40", '%', "99999999999999999999999999999999999999", "100"},
    };
    for (const auto& c : cases) {
        // The operands are exact before the operation starts. For 1e40 % (38 nines), 100 times the
        // divisor is 1e40 - 100, so the remainder is 100.
        const Decimal a = dec(c.a);
        const Decimal b = dec(c.b);
        // An operator other than the first four ends up as a remainder, so a new sign in the table
        // needs a branch of its own.
        const Decimal r = c.op == '+'   ? a + b
                          : c.op == '-' ? a - b
                          : c.op == '*' ? a * b
                          : c.op == '/' ? a.dividedBy(b)
                                        : a.remainder(b);
        EXPECT_EQ(r.toString(), c.result) << c.a << ' ' << c.op << ' ' << c.b;
    }
    // The quotient was cut to forty digits before the multiplication, so the product is forty
    // nines and not 1. The multiplication itself loses nothing more.
    EXPECT_EQ((dec("1").dividedBy(dec("3")) * dec("3")).toString(),
              "0.9999999999999999999999999999999999999999");
}

// The default Decimal must be zero for this total to come out.
TEST(Decimal, AccumulatesAMillionCentsExactly) {
    Decimal sum;
    // fromDouble takes 0.01 as the decimal it prints as, so each addend is exactly one cent. The
    // double's binary error would otherwise be added a million times.
    const Decimal cent = Decimal::fromDouble(0.01);
    for (int i = 0; i < 1000000; ++i)
        sum += cent;
    // toInt64 has a value just for whole numbers, so a stray fraction would fail here as well.
    EXPECT_EQ(sum.toInt64(), 10000);
    // Mixed scales and a way out of the fast form and back.
    const Decimal nines = dec("99999999999999999999999999999999999999");
    // With 0.5 and the second row of nines added, acc is 199...98.5, which takes exactly forty
    // digits. Nothing is rounded on the way, so the subtractions must lead back to the start.
    Decimal acc = nines;
    acc += dec("0.5");
    acc += nines;
    acc -= nines;
    acc -= dec("0.5");
    EXPECT_EQ(acc.toString(), nines.toString());
}

// Negative places count to the left of the point: at -2, -1250 lies halfway between two hundreds
// and rounds to -1300, but truncates to -1200. A value below the rounding unit can still reach it:
// 50 becomes 100, 49.9 becomes 0.
TEST(Decimal, RoundsHalfAwayFromZeroAndTruncatesTowardsIt) {
    const struct {
        const char* value;
        int places;
        const char* rounded;
        const char* truncated;
    } cases[] = {
        {"2.675", 2, "2.68", "2.67"},
        {"-2.675", 2, "-2.68", "-2.67"},
        {"2.5", 0, "3", "2"},
        {"-1.5", 0, "-2", "-1"},
        {"0.4999", 0, "0", "0"},
        {"9.995", 2, "10", "9.99"},
        {"1234.5678", -2, "1200", "1200"},
        {"-1250", -2, "-1300", "-1200"},
        {"49.9", -2, "0", "0"},
        {"50", -2, "100", "0"},
        {"1.5", 5, "1.5", "1.5"},
        {"9223372036854775807", -18, "9000000000000000000", "9000000000000000000"},
        {"0.000000000000000000000123", 20, "0", "0"},
        {"0.00000000000000000000523", 20, "0.00000000000000000001", "0"},
        // The library path: 40 digits.
        {"0.3333333333333333333333333333333333333333", 2, "0.33", "0.33"},
        {"123456789012345678901234567890.55", 1, "123456789012345678901234567890.6",
         "123456789012345678901234567890.5"},
        {"-123456789012345678901234567890.55", -29, "-100000000000000000000000000000",
         "-100000000000000000000000000000"},
        {"123456789012345678901234567890.55", -31, "0", "0"},
        {"123456789012345678901234567890.55", 30, "123456789012345678901234567890.55",
         "123456789012345678901234567890.55"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dec(c.value).rounded(c.places).toString(), c.rounded)
            << "ROUND(" << c.value << ", " << c.places << ")";
        // Both calls start from a freshly parsed value, so neither depends on the other's result.
        EXPECT_EQ(dec(c.value).truncated(c.places).toString(), c.truncated)
            << "TRUNC(" << c.value << ", " << c.places << ")";
    }
}

TEST(Decimal, ConvertsToIntegersAndNearestDoubles) {
    EXPECT_EQ(dec("9223372036854775807").toInt64(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(dec("-9223372036854775808").toInt64(), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(dec("1.50").dividedBy(dec("0.5")).toInt64(), 3);
    EXPECT_EQ(dec("12e3").toInt64(), 12000);
    // A value one past the maximum, a fraction and a value far beyond 64 bits have no integer
    // form. The result is then empty, neither wrapped nor truncated.
    EXPECT_FALSE(dec("9223372036854775808").toInt64());
    EXPECT_FALSE(dec("0.5").toInt64());
    EXPECT_FALSE(dec("1e19").toInt64());
    const Decimal lowest = Decimal::fromInt64(std::numeric_limits<std::int64_t>::min());
    // The negated minimum is one more than the largest 64-bit integer, so negation and
    // multiplication by -1 must both widen the value.
    EXPECT_EQ((-lowest).toString(), "9223372036854775808");
    EXPECT_EQ((lowest * Decimal::fromInt64(-1)).toString(), "9223372036854775808");

    EXPECT_EQ(dec("0.3").toDouble(), 0.3);
    EXPECT_EQ(dec("-2.675").toDouble(), -2.675);
    EXPECT_EQ(dec("123456789012345678901").toDouble(), 123456789012345678901.0);
    // Forty digits of one third are close enough to give the same double as the division in
    // binary.
    EXPECT_EQ(dec("1").dividedBy(dec("3")).toDouble(), 1.0 / 3.0);
    EXPECT_EQ(dec("1e400").toDouble(), std::numeric_limits<double>::infinity());
    // Too small for a double, the value becomes zero. A negative zero would pass too, since -0.0
    // equals 0.0.
    EXPECT_EQ(dec("-1e-400").toDouble(), 0.0);

    // The magnitude is the power of ten of the first nonzero digit: 0.05 is 5 times 10^-2, and
    // 123.4 starts in the hundreds, so 2.
    EXPECT_EQ(dec("0.05").magnitude(), -2);
    EXPECT_EQ(dec("-123.4").magnitude(), 2);
    EXPECT_EQ(dec("99999999999999999999").magnitude(), 19);
    // As doubles these two literals would be equal; as decimals they differ by 10^-17. In the next
    // check a trailing zero makes no difference.
    EXPECT_LT(dec("0.1").compare(dec("0.10000000000000001")), 0);
    EXPECT_EQ(dec("0.1").compare(dec("0.100")), 0);
}

} // namespace
} // namespace korva::suitedb::detail
