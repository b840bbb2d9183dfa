// The viewer widget: incremental generation, paging, zoom, printing while busy.
#include "report_fixture.h"

#include "platform/report/viewer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPrinter>
#include <QScrollBar>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace korva::report::test {
namespace {

// Tests the report viewer on its own, without the preview window around it. The fixture loads 200
// rows on short pages and sets zero-length slices, so generate() returns with the first page shown
// and the rest still to come. From there a test either inspects the busy state or calls finish(),
// which pumps events until generation completes, fails or has been cancelled. The printer dialog
// is replaced by a counter that declines, so print() returns false even when allowed and the count
// tells a refusal from a cancelled dialog.
class ViewerTest : public ::testing::Test {
protected:
    ViewerTest() : report(loadLayout(layoutPath("groups.json"))), data(groupRows({})) {
        report.layout().page.height = 60; // about six lines a page
        std::vector<std::pair<int, int>> keys(200, {1, 1});
        data = groupRows(keys);
        report.setDataset(&data);
        // A fixed size gives the zoom and scroll tests a known area to fit the page into.
        viewer.resize(500, 400);
        viewer.setSliceMilliseconds(0); // one row per slice: generation spans many slices
        viewer.setPrinterDialog([this](QPrinter&, int, const QStringList&) {
            ++printDialogs;
            return false;
        });
        viewer.setReport(&report);
        viewer.show();
    }
    void finish() {
        while (viewer.isBusy())
            QCoreApplication::processEvents();
    }

    // The viewer is declared after the report and rows it works on, so it is destroyed before
    // them.
    Report report;
    MemoryDataset data;
    Viewer viewer;
    int printDialogs = 0;
};

TEST_F(ViewerTest, FirstPageShowsBeforeTheRestIsGenerated) {
    // The spies are attached before generate() because the first page is announced during that
    // call.
    QSignalSpy pageChanges(&viewer, &Viewer::pageChanged);
    QSignalSpy statusChanges(&viewer, &Viewer::statusChanged);
    viewer.generate();
    EXPECT_TRUE(viewer.isBusy());
    EXPECT_EQ(viewer.absolutePageNo(), 1);
    EXPECT_EQ(pageChanges.count(), 1);
    EXPECT_LT(viewer.pageCount(), 10);
    EXPECT_TRUE(viewer.status().startsWith(QStringLiteral("Gerando")));

    finish();
    EXPECT_TRUE(report.pages().complete());
    EXPECT_GT(viewer.pageCount(), 20);
    EXPECT_EQ(viewer.status(), QStringLiteral("Página 1 de %1").arg(viewer.pageCount()));
    EXPECT_GT(statusChanges.count(), 2);
    // Pages added later change the status but not the page shown, so no further page signal is
    // due.
    EXPECT_EQ(pageChanges.count(), 1);
}

TEST_F(ViewerTest, Paging) {
    viewer.generate();
    finish();
    // Attached after generation, so the signal of the first page is not counted.
    QSignalSpy pageChanges(&viewer, &Viewer::pageChanged);
    const int last = viewer.pageCount();
    const struct {
        std::function<void()> action;
        int page;
    } steps[] = {
        {[&] { viewer.nextPage(); }, 2},    {[&] { viewer.lastPage(); }, last},
        {[&] { viewer.nextPage(); }, last}, {[&] { viewer.priorPage(); }, last - 1},
        {[&] { viewer.gotoPage(5); }, 5},   {[&] { viewer.gotoPage(0); }, 1},
        {[&] { viewer.priorPage(); }, 1},   {[&] { viewer.gotoPage(9999); }, last},
        {[&] { viewer.firstPage(); }, 1},
    };
    int expectedSignals = 0;
    int page = 1;
    for (const auto& step : steps) {
        step.action();
        // Adds 1 only when the step changes the page. Going from 1 to 2 counts, but nextPage() on
        // the last page and priorPage() on page 1 stay put and must emit nothing.
        expectedSignals += step.page != page;
        page = step.page;
        EXPECT_EQ(viewer.absolutePageNo(), page);
        EXPECT_EQ(pageChanges.count(), expectedSignals);
    }
}

TEST_F(ViewerTest, APageNotMadeYetIsWaitedFor) {
    const struct {
        const char* name;
        std::function<void()> go;
        int page;          // where the viewer ends; -1: the last page
        bool beforeTheEnd; // reached while generation still runs
    } cases[] = {
        {"last page", [&] { viewer.lastPage(); }, -1, false},
        {"page 20", [&] { viewer.gotoPage(20); }, 20, true},
        {"next page", [&] { viewer.gotoPage(viewer.pageCount() + 1); }, 0, true},
        {"past the end", [&] { viewer.gotoPage(9999); }, -1, false},
        {"replaced by a page made",
         [&] {
             // The second call replaces the pending request by a page that exists, so the wait
             // ends at once with generation still running, and the viewer must not jump to the end
             // later.
             viewer.gotoPage(9999);
             viewer.firstPage();
         },
         1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        viewer.generate();
        // Guards the cases: page 20 and the last page must still be missing when they are asked
        // for.
        ASSERT_LT(viewer.pageCount(), 5);
        // Page 0 in the table means the first page not made yet. Its number is known only now, and
        // no events run before go(), so both see the same page count.
        const int expected = c.page == 0 ? viewer.pageCount() + 1 : c.page;
        c.go();
        EXPECT_EQ(viewer.absolutePageNo(), 1) << "the page shown stays until the target is made";
        while (viewer.pendingPage() > 0) {
            EXPECT_TRUE(viewer.isBusy());
            EXPECT_TRUE(viewer.status().startsWith(QStringLiteral("Gerando a página")));
            QCoreApplication::processEvents();
        }
        // When the wait is over, a target inside the report leaves generation running, while the
        // last page is known only once generation has ended.
        EXPECT_EQ(viewer.isBusy(), c.beforeTheEnd);
        finish();
        EXPECT_EQ(viewer.absolutePageNo(), expected == -1 ? viewer.pageCount() : expected);
        EXPECT_EQ(viewer.verticalScrollBar()->value(), 0);
    }
}

TEST_F(ViewerTest, AWaitEndsWithTheGeneration) {
    viewer.generate();
    viewer.lastPage();
    // Cancelling must also drop the pending page; otherwise the viewer could still jump after the
    // events below.
    viewer.cancelGeneration();
    EXPECT_EQ(viewer.pendingPage(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(viewer.absolutePageNo(), 1);

    report.setBeforePrint("detail", [this] {
        // V is 1000 * n + 0.5, so row 49 gives 49000.5 and passes, while row 50 gives 50000.5 and
        // throws, well after the first page.
        if (report.field("V").toDouble() > 50000)
            throw rtl::Error("falhou");
    });
    viewer.setErrorHandler([](std::exception_ptr) {});
    viewer.generate();
    viewer.lastPage();
    finish();
    EXPECT_EQ(viewer.pendingPage(), 0);
    EXPECT_EQ(viewer.absolutePageNo(), 1);
}

TEST_F(ViewerTest, ZoomSettings) {
    viewer.generate();
    finish();
    viewer.setZoomPercentage(100);
    // An inch has 25.4 mm, so a 96 dpi screen gives about 3.78 dots per mm at 100% and half that
    // at 50%.
    EXPECT_DOUBLE_EQ(viewer.dotsPerMm(), viewer.logicalDpiX() / 25.4);
    viewer.setZoomPercentage(50);
    EXPECT_DOUBLE_EQ(viewer.dotsPerMm(), viewer.logicalDpiX() / 25.4 / 2);

    viewer.setZoomSetting(Viewer::ZoomSetting::PageWidth);
    const double width = viewer.dotsPerMm();
    // The 100 mm page width plus the margin on both sides must fill the viewport, to within one
    // pixel of rounding.
    EXPECT_NEAR(width * 100 + 2 * viewer.deadSpace(), viewer.viewport()->width(), 1.0);
    EXPECT_EQ(viewer.horizontalScrollBar()->maximum(), 0);
    viewer.setZoomSetting(Viewer::ZoomSetting::WholePage);
    EXPECT_LE(viewer.dotsPerMm(), width);
    // 60 is the page height set by the fixture; the extra pixel allows for rounding.
    EXPECT_LE(viewer.dotsPerMm() * 60 + 2 * viewer.deadSpace(), viewer.viewport()->height() + 1);
    EXPECT_EQ(viewer.verticalScrollBar()->maximum(), 0);
}

TEST_F(ViewerTest, PrintIsRefusedWhileGenerating) {
    viewer.generate();
    // Both calls return false; the dialog count shows that this one was turned down before the
    // dialog opened.
    EXPECT_FALSE(viewer.print());
    EXPECT_EQ(printDialogs, 0);
    finish();
    EXPECT_FALSE(viewer.print()); // the dialog was cancelled
    EXPECT_EQ(printDialogs, 1);
}

TEST_F(ViewerTest, FailureInALaterSliceGoesToTheErrorHandler) {
    // Row 50 is the first above the limit, so generate() returns normally and the exception arises
    // later, inside the event loop, where there is no caller to catch it.
    report.setBeforePrint("detail", [this] {
        if (report.field("V").toDouble() > 50000)
            throw rtl::Error("falhou");
    });
    int errors = 0;
    viewer.setErrorHandler([&](std::exception_ptr) { ++errors; });
    viewer.generate();
    EXPECT_EQ(viewer.absolutePageNo(), 1);
    finish();
    EXPECT_EQ(errors, 1);
    EXPECT_FALSE(report.pages().complete());
    EXPECT_EQ(viewer.absolutePageNo(), 1);

    // The pages made stay viewable, but never reach a printer or a file.
    EXPECT_TRUE(viewer.failed());
    EXPECT_FALSE(viewer.print());
    EXPECT_EQ(printDialogs, 0);
    // Page 2 was finished before the failure, so it can be shown, and the status must go on
    // reporting the failed run.
    viewer.gotoPage(2);
    EXPECT_TRUE(viewer.status().contains(QStringLiteral("falhou")))
        << viewer.status().toStdString();

    // Replaces the throwing hook so that the next run can complete and clear the failed state.
    report.setBeforePrint("detail", [] {});
    viewer.generate();
    EXPECT_FALSE(viewer.failed());
    finish();
    EXPECT_TRUE(report.pages().complete());
    EXPECT_FALSE(viewer.print()); // the dialog was cancelled
    EXPECT_EQ(printDialogs, 1);
}

} // namespace
} // namespace korva::report::test
