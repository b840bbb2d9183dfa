// Exact decimal figures: what the database sent, added up without binary error.
#include "platform/rtl/errors.h"
#include "platform/rtl/numeric.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using korva::rtl::Error;
using korva::rtl::Numeric;

namespace {

TEST(NumericTest, ReadsTheDecimalADoubleStandsFor) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0.1, "0.1"},
        {118.665, "118.665"},
        {-3569.7, "-3569.7"},
        {1e-7, "0.0000001"},
        {1e15, "1000000000000000"},
        {0.0, "0"},
        {-0.0, "0"},
        {73.1, "73.1"},
        {1234567890.123456, "1234567890.123456"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Numeric::fromDouble(c.value).toString(), QString::fromLatin1(c.text)) << c.text;
}

TEST(NumericTest, SumsCarryNoBinaryError) {
    // In doubles these end 3569.6999999999994 and 38.230000000000004.
    Numeric sum = Numeric::fromDouble(3000.1) + Numeric::fromDouble(569.6);
    EXPECT_EQ(sum.toString(2), QStringLiteral("3569.70"));
    EXPECT_EQ(sum.toDouble(), 3569.7);
    Numeric cents;
    for (const double part : {10.01, 10.01, 18.21})
        cents += Numeric::fromDouble(part);
    EXPECT_EQ(cents.toString(), QStringLiteral("38.23"));
    EXPECT_EQ((Numeric::fromDouble(0.1) + Numeric::fromDouble(0.2)).toDouble(), 0.3);
    EXPECT_EQ((Numeric::fromDouble(5) - Numeric::fromDouble(7.25)).toString(2),
              QStringLiteral("-2.25"));
}

TEST(NumericTest, RoundsHalfAwayFromZero) {
    struct Case {
        const char* text;
        int places;
        const char* expected;
    };
    const Case cases[] = {
        {"118.665", 2, "118.67"},
        {"-118.665", 2, "-118.67"},
        {"118.66499", 2, "118.66"},
        {"0.005", 2, "0.01"},
        {"2.5", 0, "3"},
        {"-0.004", 2, "0"},
        {"1.23456789", 6, "1.234568"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Numeric::parse(QString::fromLatin1(c.text)).rounded(c.places).toString(),
                  QString::fromLatin1(c.expected))
            << c.text << " to " << c.places;
}

TEST(NumericTest, ParsesPlainAndScientificText) {
    EXPECT_EQ(Numeric::parse(QStringLiteral("  -00012.500 ")).toString(), QStringLiteral("-12.5"));
    EXPECT_EQ(Numeric::parse(QStringLiteral("1.5e3")).toString(), QStringLiteral("1500"));
    EXPECT_EQ(Numeric::parse(QStringLiteral("2.5E-3")).toString(), QStringLiteral("0.0025"));
    EXPECT_EQ(Numeric::parse(QStringLiteral(".5")).toString(), QStringLiteral("0.5"));
    EXPECT_EQ(Numeric::parse(QStringLiteral("1e-40")).toString(), QStringLiteral("0"));
    for (const char* bad : {"", "-", "abc", "1.2.3", "12a", "1e", "1e+", "1,5"})
        EXPECT_THROW(Numeric::parse(QString::fromLatin1(bad)), Error) << bad;
}

TEST(NumericTest, RefusesWhatItCannotHold) {
    EXPECT_THROW(Numeric::fromDouble(1e21), Error);
    EXPECT_THROW(Numeric::fromDouble(std::numeric_limits<double>::infinity()), Error);
    EXPECT_THROW(Numeric::fromDouble(std::nan("")), Error);
    const Numeric big = Numeric::parse(QStringLiteral("100000000000000000000"));
    EXPECT_THROW(big + Numeric::fromDouble(0.5), Error);
    EXPECT_THROW(Numeric() - big - Numeric::fromDouble(0.5), Error);
    EXPECT_LT(Numeric::fromDouble(-1), Numeric());
}

} // namespace
