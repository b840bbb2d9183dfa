// PDF, PNG and printer output of generated pages.
#include "report_fixture.h"

#include "platform/report/devices.h"
#include "platform/report/report_error.h"

#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <gtest/gtest.h>

namespace korva::report::test {
namespace {

// Runs the external pdftotext tool and reads its standard output, which the "-" argument selects.
// If the tool cannot start or takes over 30 seconds, the result is a null string, so the text
// checks of the caller fail. The tool ends each page with a form feed, which lets tests count
// pages as u'\f'.
QString pdfText(const QString& path) {
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

QDir outputDir() {
    QDir dir(QStringLiteral(KORVA_TEST_OUTPUT_DIR));
    dir.mkpath(QStringLiteral("."));
    return dir;
}

class OutputDevices : public ::testing::Test {
protected:
    // Twenty 5 mm rows need 100 mm, more than a 60 mm page can hold, so the report runs to at
    // least three pages; the tests on ranges 2-2 and 2-3 depend on that. The rows are put in
    // before the report gets the dataset's address.
    OutputDevices() : report(loadLayout(layoutPath("groups.json"))), data(groupRows({})) {
        report.layout().page.height = 60;
        std::vector<std::pair<int, int>> keys(20, {1, 1});
        data = groupRows(keys);
        report.setDataset(&data);
        report.generate();
    }
    // Kept in the build tree, so that a person can look at what the devices produced.
    QDir dir = outputDir();
    Report report;
    MemoryDataset data;
};

TEST_F(OutputDevices, PdfHoldsEveryPageWithItsTexts) {
    const QString path = dir.filePath("report.pdf");
    writePdf(report.pages(), path);
    const QString text = pdfText(path);
    const int count = report.pages().pageCount();
    ASSERT_GE(count, 2);
    EXPECT_EQ(text.count(u'\f'), count);
    EXPECT_TRUE(text.contains("Movimentos"));
    EXPECT_TRUE(text.contains("1.000,50"));
    EXPECT_TRUE(text.contains("20.000,50"));
    // Both %1 markers take the same number, so this looks for the last page's own text, such as
    // "Página 4 de 4".
    EXPECT_TRUE(text.contains(QStringLiteral("Página %1 de %1").arg(count))) << text.toStdString();
    EXPECT_TRUE(text.contains("Valor Total"));
}

TEST_F(OutputDevices, PdfOfAPageRange) {
    const QString path = dir.filePath("second.pdf");
    // The range counts from 1 and includes both ends, so 2, 2 is one page. writePng instead takes
    // an index from 0.
    writePdf(report.pages(), path, 2, 2);
    const QString text = pdfText(path);
    EXPECT_EQ(text.count(u'\f'), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("Página 2 de")));
    EXPECT_FALSE(text.contains(QStringLiteral("Página 1 de")));
    EXPECT_THROW(writePdf(report.pages(), path, 3, 2), ReportError);
    EXPECT_THROW(writePdf(report.pages(), path, 1, 99), ReportError);
    EXPECT_THROW(writePdf(report.pages(), dir.filePath("no/such/dir/x.pdf")), ReportError);
}

TEST_F(OutputDevices, PngHasThePageSizeAndInk) {
    const QString path = dir.filePath("page1.png");
    writePng(report.pages(), 0, path, 100);
    QImage image(path);
    ASSERT_FALSE(image.isNull());
    // Millimetres become pixels at 100 dpi: 100 mm gives 393.7, rounded to 394, and 60 mm gives
    // 236.
    EXPECT_EQ(image.width(), qRound(100 / 25.4 * 100));
    EXPECT_EQ(image.height(), qRound(60 / 25.4 * 100));
    // The header line at 12 mm from the top is drawn across the body width.
    const int y = qRound(12.0 / 25.4 * 100);
    // The line's centre falls near pixel row 47, and rounding or smoothing may shift it, so rows
    // 46 to 48 are all counted.
    int dark = 0;
    for (int x = 0; x < image.width(); ++x)
        for (int dy = -1; dy <= 1; ++dy)
            dark += qGray(image.pixel(x, y + dy)) < 128;
    EXPECT_GT(dark, image.width() / 2);
    EXPECT_THROW(writePng(report.pages(), 99, path), ReportError);
}

TEST_F(OutputDevices, PrinterGetsTheDialogsRangeAndPrintsToPdfFile) {
    const QString path = dir.filePath("printed.pdf");
    int offeredPages = 0;
    const bool printed =
        printReport(report.pages(), [&](QPrinter& printer, int pageCount, const QStringList&) {
            offeredPages = pageCount;
            EXPECT_EQ(printer.docName(), "Teste");
            // An output file name makes QPrinter write a PDF, so the test needs no real printer.
            // The callback plays the dialog's part, and its range of 2 to 3 must yield two pages.
            printer.setOutputFileName(path);
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(2, 3);
            return true;
        });
    EXPECT_TRUE(printed);
    EXPECT_EQ(offeredPages, report.pages().pageCount());
    const QString text = pdfText(path);
    EXPECT_EQ(text.count(u'\f'), 2);
    EXPECT_TRUE(text.contains(QStringLiteral("Página 2 de")));
    EXPECT_FALSE(text.contains(QStringLiteral("Página 1 de")));
}

TEST_F(OutputDevices, CancelledPrinterDialogPrintsNothing) {
    EXPECT_FALSE(
        printReport(report.pages(), [](QPrinter&, int, const QStringList&) { return false; }));
}

} // namespace
} // namespace korva::report::test
