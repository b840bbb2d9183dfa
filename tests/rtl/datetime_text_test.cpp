// Day-count date-times and the classic text helpers.
#include "platform/rtl/datetime.h"
#include "platform/rtl/text.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

using namespace korva::rtl;

TEST(DateTime, DayCountsFromTheEpoch) {
    EXPECT_EQ(DateTime::fromDate(1899, 12, 30).days(), 0.0);
    EXPECT_EQ(DateTime::fromDate(1900, 1, 1).days(), 2.0);
    EXPECT_EQ(DateTime::fromParts(2000, 1, 1, 12, 0, 0).days(), 36526.5);
    EXPECT_EQ(DateTime::fromParts(1899, 12, 29, 6, 0, 0).days(), -1.25);
    DateTime before = DateTime::fromDays(-1.25);
    EXPECT_EQ(before.date(), QDate(1899, 12, 29));
    EXPECT_EQ(before.time(), QTime(6, 0));
}

TEST(DateTime, KeptToTheSecond) {
    DateTime base = DateTime::fromParts(2026, 12, 15, 23, 59, 59);
    DateTime nearly = DateTime::fromDays(base.days() + 0.4 / 86400.0);
    EXPECT_EQ(nearly, base);
    DateTime next = DateTime::fromDays(base.days() + 0.6 / 86400.0);
    EXPECT_EQ(next.date(), QDate(2026, 12, 16));
    EXPECT_EQ(next.secondOfDay(), 0);
}

TEST(DateTime, RoundTripsThroughQt) {
    QDateTime qt(QDate(2026, 3, 5), QTime(14, 7, 9, 600));
    DateTime dt = DateTime::fromQDateTime(qt);
    EXPECT_EQ(dt.toQDateTime(), QDateTime(QDate(2026, 3, 5), QTime(14, 7, 10)));
    EXPECT_EQ(DateTime::fromQDate(QDate(2026, 3, 5)).time(), QTime(0, 0));
}

TEST(Text, TrimRemovesBlanksAndControlCharacters) {
    EXPECT_EQ(trim(QStringLiteral("\t ab c \r\n")), QStringLiteral("ab c"));
    EXPECT_EQ(trimLeft(QStringLiteral("\x01 x ")), QStringLiteral("x "));
    EXPECT_EQ(trimRight(QStringLiteral(" x \x1f")), QStringLiteral(" x"));
    EXPECT_EQ(trim(QStringLiteral(" \t ")), QString());
}

TEST(Text, CaseChangesOnlyAsciiLetters) {
    EXPECT_EQ(upperCase(QStringLiteral("Indústria Ltda")), QStringLiteral("INDúSTRIA LTDA"));
    EXPECT_EQ(lowerCase(QStringLiteral("ÇÃO Ab1")), QStringLiteral("ÇÃo ab1"));
    EXPECT_TRUE(sameText(QStringLiteral("Data_Base"), QStringLiteral("DATA_BASE")));
    EXPECT_FALSE(sameText(QStringLiteral("ação"), QStringLiteral("AÇÃO")));
}
