// Display patterns, rounding and parsing with Portuguese-style separators.
#include "platform/rtl/errors.h"
#include "platform/rtl/formatting.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

using namespace korva::rtl;

namespace {

FormatSettings portuguese() {
    FormatSettings s;
    s.decimalSeparator = u',';
    s.thousandSeparator = u'.';
    return s;
}

struct FloatCase {
    const char* pattern;
    double value;
    const char* expected;
};

void PrintTo(const FloatCase& c, std::ostream* os) {
    *os << c.pattern << " of " << c.value;
}

class FormatFloatTest : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FormatFloatTest, FormatsWithCommaDecimals) {
    const FloatCase& c = GetParam();
    EXPECT_EQ(formatFloat(QString::fromUtf8(c.pattern), c.value, portuguese()),
              QString::fromUtf8(c.expected))
        << c.pattern << " " << c.value;
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, FormatFloatTest,
    ::testing::Values(
        FloatCase{"#,0.00;-#,0.00", 1234567.5, "1.234.567,50"},
        FloatCase{"#,0.00;-#,0.00", -1234.5, "-1.234,50"}, FloatCase{"#,0.00;-#,0.00", 0.0, "0,00"},
        FloatCase{"#,0.00;-#,0.00", 1.005, "1,01"}, // 15-digit decimal, not binary
        FloatCase{"#,0.00;-#,0.00", 2.675, "2,68"},
        FloatCase{"#,0.00;-#,0.00", -0.001, "0,00"},  // rounds to zero: no sign
        FloatCase{"#,0.00;-#,0.00", -0.005, "-0,01"}, // half away from zero
        FloatCase{"#,0.00;-#,0.00", 999.995, "1.000,00"},
        FloatCase{"#,0.00;-#,0.00", 123456789012.34, "123.456.789.012,34"},
        FloatCase{"#,0.000;(#,0.000)", -1234.5678, "(1.234,568)"},
        FloatCase{"#,0.000;(#,0.000)", 1234.5678, "1.234,568"},
        FloatCase{"#,0.000;(#,0.000)", 0.0005, "0,001"},
        FloatCase{"#,0.000;(#,0.000)", -0.0004, "0,000"},
        FloatCase{"##,###,###,##0.00", 1234567.891, "1.234.567,89"},
        FloatCase{"##,###,###,##0.00", 0.5, "0,50"},
        FloatCase{"##,###,###,##0.00", -42.0, "-42,00"}, FloatCase{"0", 2.5, "3"},
        FloatCase{"0", -2.5, "-3"}, FloatCase{"0", 0.4, "0"}, FloatCase{"0", 1234567.0, "1234567"},
        FloatCase{"Total:,0", 1234.0, "Total:1.234"}, FloatCase{"Total:,0", 0.0, "Total:0"},
        FloatCase{"Total:,0", -5.0, "Total:-5"}, FloatCase{"0.0#", 1.5, "1,5"},
        FloatCase{"0.0#", 1.256, "1,26"}, FloatCase{"#,0.00;-#,0.00;'zero'", 0.0, "zero"},
        FloatCase{"#.##", 0.25, ",25"}, FloatCase{"0.00 'kg'", 3.0, "3,00 kg"}));

TEST(FormatFloat, NonFiniteValues) {
    EXPECT_EQ(formatFloat(QStringLiteral("0.00"), std::numeric_limits<double>::quiet_NaN()),
              QStringLiteral("NAN"));
    EXPECT_EQ(formatFloat(QStringLiteral("0.00"), -std::numeric_limits<double>::infinity()),
              QStringLiteral("-INF"));
}

TEST(FloatToString, ShortestFifteenDigitForm) {
    FormatSettings pt = portuguese();
    EXPECT_EQ(floatToString(1234.5, pt), QStringLiteral("1234,5"));
    EXPECT_EQ(floatToString(0.1 + 0.2, pt), QStringLiteral("0,3"));
    EXPECT_EQ(floatToString(-3.0, pt), QStringLiteral("-3"));
    EXPECT_EQ(floatToString(0.0, pt), QStringLiteral("0"));
    EXPECT_EQ(floatToString(1.5e20, pt), QStringLiteral("1,5E20"));
}

TEST(FormatDateTime, DateAndTimePatterns) {
    DateTime dt = DateTime::fromParts(2026, 3, 5, 14, 7, 9);
    EXPECT_EQ(formatDateTime(QStringLiteral("dd/mm/yyyy"), dt), QStringLiteral("05/03/2026"));
    EXPECT_EQ(formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), dt),
              QStringLiteral("05/03/2026 14:07:09"));
    EXPECT_EQ(formatDateTime(QStringLiteral("d/m/yy"), dt), QStringLiteral("5/3/26"));
    EXPECT_EQ(formatDateTime(QStringLiteral("hh:mm"), dt), QStringLiteral("14:07"));
    EXPECT_EQ(formatDateTime(QStringLiteral("'Data:' dd/mm"), dt), QStringLiteral("Data: 05/03"));
}

TEST(Parsing, NumbersWithCommaDecimals) {
    FormatSettings pt = portuguese();
    EXPECT_EQ(parseInteger(QStringLiteral(" -42 ")), -42);
    EXPECT_DOUBLE_EQ(parseFloat(QStringLiteral("1,5"), pt), 1.5);
    EXPECT_DOUBLE_EQ(parseFloat(QStringLiteral("-0,25"), pt), -0.25);
    EXPECT_DOUBLE_EQ(parseFloat(QStringLiteral("1e3"), pt), 1000.0);
}

TEST(Parsing, ConversionErrorsNameTheText) {
    FormatSettings pt = portuguese();
    struct Bad {
        const char* text;
        bool integer;
        const char* message;
    } cases[] = {
        {"abc", true, "'abc' is not a valid integer value"},
        {"12a", true, "'12a' is not a valid integer value"},
        {"", true, "'' is not a valid integer value"},
        {"99999999999999999999", true, "'99999999999999999999' is not a valid integer value"},
        {"1.5", false, "'1.5' is not a valid floating point value"}, // '.' is not the separator
        {"1,2,3", false, "'1,2,3' is not a valid floating point value"},
        {"x", false, "'x' is not a valid floating point value"},
    };
    for (const Bad& c : cases) {
        QString text = QString::fromUtf8(c.text);
        try {
            if (c.integer)
                parseInteger(text);
            else
                parseFloat(text, pt);
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const ConversionError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
}

TEST(Parsing, DatesInTheShortFormat) {
    FormatSettings pt = portuguese();
    EXPECT_EQ(parseDateTime(QStringLiteral("05/03/2026"), pt), DateTime::fromDate(2026, 3, 5));
    EXPECT_EQ(parseDateTime(QStringLiteral("5/3/2026 14:07:09"), pt),
              DateTime::fromParts(2026, 3, 5, 14, 7, 9));
    EXPECT_THROW(parseDateTime(QStringLiteral("31/02/2026"), pt), ConversionError);
    EXPECT_THROW(parseDateTime(QStringLiteral("  /  /    "), pt), ConversionError);
}

} // namespace
