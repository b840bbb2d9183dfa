// Progress on standard error: a bar redrawn in place on a terminal, spaced lines elsewhere.
#include "apps/korva-report/progress_display.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace korva::batch::test {
namespace {

using report::Progress;

// Drives a ProgressDisplay with a fake clock and a recording sink, so that throttling and the
// exact bytes written can be checked without waiting. Tests move `now` forward in milliseconds and
// then call show(); whatever the display decides to write is appended to `written`. The display's
// callbacks capture the fixture, so it must not outlive the test that made it.
class ProgressDisplayTest : public ::testing::Test {
protected:
    ProgressDisplay make(ProgressDisplay::Mode mode) {
        return ProgressDisplay(
            mode, [this](const QString& text) { written << text; }, [this] { return now; });
    }
    long long now = 1000;
    QStringList written;
};

TEST_F(ProgressDisplayTest, ElsewhereALineEveryFewSeconds) {
    ProgressDisplay display = make(ProgressDisplay::Mode::Lines);
    // The clock starts at 1000, so row 5 comes at 6000 and row 10 at 11000, five seconds apart;
    // the rows between write nothing. Row 5 gives 5 / 4 + 1 = 2 pages.
    for (int row = 1; row <= 12; ++row) {
        now += 1000; // one row a second
        display.show(Progress::generating(row, row / 4 + 1));
    }
    EXPECT_EQ(written,
              (QStringList{QStringLiteral("korva-report: generating: 2 pages, 5 rows\n"),
                           QStringLiteral("korva-report: generating: 3 pages, 10 rows\n")}));
    display.finish();
    EXPECT_EQ(written.size(), 2) << "nothing to clear on a log";
}

TEST_F(ProgressDisplayTest, OnATerminalABarRedrawnInPlaceAndClearedAtTheEnd) {
    ProgressDisplay display = make(ProgressDisplay::Mode::Terminal);
    now += 200;
    display.show(Progress::writing(3, 12));
    now += 50; // too soon to redraw
    display.show(Progress::writing(4, 12));
    now += 100;
    display.show(Progress::generating(250, 5));
    now += 100;
    Progress known = Progress::generating(500, 9);
    known.totalRows = 1000;
    display.show(known);
    display.finish();
    // Three redraws and the final clearing; the call 50 ms after the first draw left no entry.
    ASSERT_EQ(written.size(), 4);
    EXPECT_EQ(written[0],
              QStringLiteral("\r\x1b[K[######..................]  25% writing: page 3 of 12"));
    // With no total row count there is no fraction to draw, so bar and percentage are left out.
    EXPECT_EQ(written[1], QStringLiteral("\r\x1b[Kgenerating: 5 pages, 250 rows"));
    EXPECT_EQ(written[2],
              QStringLiteral("\r\x1b[K[############............]  50% generating: 9 pages, 500 "
                             "of 1000 rows"));
    EXPECT_EQ(written[3], QStringLiteral("\r\x1b[K"));
}

TEST_F(ProgressDisplayTest, QuietShowsNothing) {
    ProgressDisplay display = make(ProgressDisplay::Mode::Quiet);
    now += 60000;
    display.show(Progress::generating(1, 1));
    display.finish();
    EXPECT_TRUE(written.isEmpty());
}

} // namespace
} // namespace korva::batch::test
