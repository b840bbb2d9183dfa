// Variant kinds, their type codes and their conversions to text.
#include "platform/rtl/errors.h"
#include "platform/rtl/variant.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

using namespace korva::rtl;

TEST(Variant, ReportsTheClassicTypeCodes) {
    Variant target = Variant::fromInteger(7);
    struct Case {
        Variant value;
        std::uint16_t code;
    } cases[] = {
        {Variant(), 0},
        {Variant::null(), 1},
        {Variant::fromSmallInt(1), 2},
        {Variant::fromInteger(1), 3},
        {Variant::fromSingle(1.5f), 4},
        {Variant::fromDouble(1.5), 5},
        {Variant::fromCurrency(Currency::fromDouble(1.5)), 6},
        {Variant::fromDate(DateTime::fromDate(2026, 1, 1)), 7},
        {Variant::fromOleStr(QStringLiteral("x")), 8},
        {Variant::fromBoolean(true), 11},
        {Variant::fromShortInt(-1), 16},
        {Variant::fromByte(1), 17},
        {Variant::fromWord(1), 18},
        {Variant::fromLongWord(1), 19},
        {Variant::fromInt64(1), 20},
        {Variant::fromUInt64(1), 21},
        {Variant::fromString("x"), 256},
        {Variant::fromUString(QStringLiteral("x")), 258},
        {Variant::byReference(&target), 0x4000 | 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value.typeCode(), c.code);
}

TEST(Variant, TextUsesTheRegionalSettings) {
    FormatSettings pt;
    pt.decimalSeparator = u',';
    pt.thousandSeparator = u'.';
    EXPECT_EQ(Variant::fromDouble(1234.5).toString(pt), QStringLiteral("1234,5"));
    EXPECT_EQ(Variant::fromSingle(0.5f).toString(pt), QStringLiteral("0,5"));
    EXPECT_EQ(Variant::fromCurrency(Currency::fromDouble(2.25)).toString(pt),
              QStringLiteral("2,25"));
    EXPECT_EQ(Variant::fromInt64(-9000000000).toString(pt), QStringLiteral("-9000000000"));
    EXPECT_EQ(Variant::fromDate(DateTime::fromDate(2026, 3, 5)).toString(pt),
              QStringLiteral("05/03/2026"));
    EXPECT_EQ(Variant::fromDate(DateTime::fromParts(2026, 3, 5, 8, 0, 1)).toString(pt),
              QStringLiteral("05/03/2026 08:00:01"));
    EXPECT_EQ(Variant::null().toString(pt), QString());
}

TEST(Variant, ConversionsFromText) {
    FormatSettings pt;
    pt.decimalSeparator = u',';
    EXPECT_DOUBLE_EQ(Variant::fromUString(QStringLiteral("2,5")).toDouble(pt), 2.5);
    EXPECT_EQ(Variant::fromUString(QStringLiteral("12")).toInt64(pt), 12);
    EXPECT_THROW(Variant::fromUString(QStringLiteral("abc")).toDouble(pt), ConversionError);
    EXPECT_EQ(Variant::fromUString(QStringLiteral("05/03/2026")).toDateTime(pt),
              DateTime::fromDate(2026, 3, 5));
}

TEST(Variant, ByReferenceFollowsItsTarget) {
    Variant target = Variant::fromDouble(1.0);
    Variant ref = Variant::byReference(&target);
    target = Variant::fromUString(QStringLiteral("x"));
    EXPECT_EQ(ref.typeCode(), 0x4000 | 258);
    EXPECT_TRUE(ref.isText());
    EXPECT_EQ(ref, target);
    EXPECT_NE(Variant::fromInteger(1), Variant::fromInt64(1)); // same value, other kind
}
