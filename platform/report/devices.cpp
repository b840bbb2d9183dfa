// PDF, PNG and printer output of cached pages.
#include "platform/report/devices.h"

#include "platform/output/output_error.h"
#include "platform/output/output_file.h"
#include "platform/report/page_painter.h"
#include "platform/report/progress.h"
#include "platform/report/report_error.h"
#include "platform/rtl/language.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <cmath>

namespace korva::report {
namespace {

QPageLayout pageLayout(const PageSettings& s) {
    // QPageSize holds the portrait size; the orientation follows the page as laid out.
    const QSizeF portrait(std::min(s.width, s.height), std::max(s.width, s.height));
    const QPageSize size(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageLayout(size, s.width > s.height ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void checkRange(const PageCache& pages, int from, int to) {
    if (from < 1 || to < from || to > pages.pageCount())
        throw ReportError(QStringLiteral("Page range %1 to %2 is outside the report's %3 pages")
                              .arg(from)
                              .arg(to)
                              .arg(pages.pageCount()));
}

// What a complete file of each format ends with. QPdfWriter and QImage do not report a write
// that failed (a full disk), so the file on the disk is checked.
const QByteArrayView pdfEnding("%%EOF");
const QByteArrayView pngEnding("IEND\xae\x42\x60\x82", 8);

// The writers' own refusals (the file cannot be made), in the words of every write failure.
[[noreturn]] void cannotMake(const QString& shownAs, const QString& reason) {
    throw ReportError(output::cannotWrite(shownAs, reason).message());
}

void drawPdf(const PageCache& pages, const QString& path, const QString& shownAs, int from,
             int to) {
    if (to == 0)
        to = pages.pageCount();
    checkRange(pages, from, to);
    QPdfWriter writer(path);
    constexpr int resolution = 720;
    writer.setResolution(resolution);
    writer.setPageLayout(pageLayout(pages.settings()));
    writer.setTitle(pages.settings().documentName);
    writer.setCreator(QStringLiteral("Korva"));
    QPainter painter;
    const rtl::Texts notMade{"o arquivo PDF não pôde ser criado", "no se pudo crear el archivo PDF",
                             "the PDF file could not be made"};
    if (!painter.begin(&writer))
        cannotMake(shownAs, notMade.pick());
    for (int i = from - 1; i < to; ++i) {
        if (i > from - 1)
            writer.newPage();
        drawPage(painter, pages, i, resolution / 25.4);
        notifyProgress(Progress::writing(i - from + 2, to - from + 1));
    }
    if (!painter.end()) {
        output::verifyWritten(path, pdfEnding, shownAs); // the reason, when the disk has one
        cannotMake(shownAs, notMade.pick());
    }
}

void savePng(const PageCache& pages, int index, const QString& path, const QString& shownAs,
             double dpi) {
    checkRange(pages, index + 1, index + 1);
    QImageWriter writer(path, "png");
    if (!writer.write(renderPage(pages, index, dpi))) {
        // The writer's own reason is often "unknown": the file on the disk tells more (a full
        // disk), and its check throws with that reason.
        output::verifyWritten(path, pngEnding, shownAs);
        cannotMake(shownAs, writer.errorString());
    }
}

} // namespace

void writePdf(const PageCache& pages, const QString& path, int from, int to) {
    drawPdf(pages, path, path, from, to);
    output::verifyWritten(path, pdfEnding);
}

void writePdf(const PageCache& pages, output::OutputFile& file, int from, int to) {
    drawPdf(pages, file.temporaryPath(), file.targetPath(), from, to);
    output::verifyWritten(file.temporaryPath(), pdfEnding, file.targetPath());
}

QImage renderPage(const PageCache& pages, int index, double dpi) {
    const double dpm = dpi / 25.4;
    const PageSettings& s = pages.settings();
    QImage image(static_cast<int>(std::lround(s.width * dpm)),
                 static_cast<int>(std::lround(s.height * dpm)), QImage::Format_RGB32);
    image.setDotsPerMeterX(static_cast<int>(std::lround(dpm * 1000)));
    image.setDotsPerMeterY(static_cast<int>(std::lround(dpm * 1000)));
    image.fill(Qt::white);
    QPainter painter(&image);
    drawPage(painter, pages, index, dpm);
    return image;
}

void writePng(const PageCache& pages, int index, const QString& path, double dpi) {
    savePng(pages, index, path, path, dpi);
    output::verifyWritten(path, pngEnding);
}

void writePng(const PageCache& pages, int index, output::OutputFile& file, double dpi) {
    // A page is a few megabytes: encoded in memory, it reaches the disk through the checked
    // write like every file of ours, and the encoder never meets a full disk (where Qt's PNG
    // writer loses its row buffer).
    checkRange(pages, index + 1, index + 1);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(renderPage(pages, index, dpi)))
        cannotMake(file.targetPath(), writer.errorString());
    file.write(png);
}

void printPages(const PageCache& pages, QPrinter& printer) {
    int from = 1;
    int to = pages.pageCount();
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(from, printer.fromPage());
        to = std::min(to, printer.toPage() > 0 ? printer.toPage() : to);
    }
    if (to < from)
        return;
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError(QStringLiteral("The printer could not be started"));
    // The printable area may start at an offset on real printers; full-page mode puts the
    // origin at the paper's corner.
    const double dpm = printer.resolution() / 25.4;
    for (int i = from - 1; i < to; ++i) {
        if (i > from - 1)
            printer.newPage();
        drawPage(painter, pages, i, dpm);
        notifyProgress(Progress::writing(i - from + 2, to - from + 1));
    }
    painter.end();
}

bool printReport(const PageCache& pages, const PrinterDialog& dialog, const FileWriter& fileWriter,
                 const QStringList& fileTypes) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(pageLayout(pages.settings()));
    printer.setDocName(pages.settings().documentName);
    printer.setFromTo(1, pages.pageCount());
    printer.setPrintRange(QPrinter::AllPages);
    if (!dialog || !dialog(printer, pages.pageCount(), fileTypes))
        return false;
    const QString file = printer.outputFileName();
    if (file.isEmpty()) {
        printPages(pages, printer);
        return true;
    }
    int from = 1;
    int to = pages.pageCount();
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(from, printer.fromPage());
        to = std::min(to, printer.toPage() > 0 ? printer.toPage() : to);
    }
    if (fileWriter && fileWriter(file, from, to))
        return true;
    output::OutputFile out(file);
    writePdf(pages, out, from, to);
    out.commit();
    return true;
}

} // namespace korva::report
