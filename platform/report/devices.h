// Output devices for cached pages: PDF file, PNG images and the printer.
#pragma once

#include "platform/report/page_cache.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>

class QPrinter;

namespace korva::output {
class OutputFile;
}

namespace korva::report {

/// Writes pages `from`..`to` (1-based, inclusive; `to` 0 = the last) to a PDF file, one PDF
/// page per report page at the report's paper size. Throws ReportError when the writer cannot
/// start or the range is empty, and OutputError when the file is not whole on the disk
/// (output::verifyWritten: the writer itself does not report a failed write).
void writePdf(const PageCache& pages, const QString& path, int from = 1, int to = 0);
/// The same into `file`'s temporary path, naming its target in errors; the caller commits it.
void writePdf(const PageCache& pages, output::OutputFile& file, int from = 1, int to = 0);

/// Draws page `index` (0-based) on a white image at `dpi` dots per inch.
QImage renderPage(const PageCache& pages, int index, double dpi = 150.0);
/// Writes page `index` (0-based) as a PNG file; throws ReportError when the image cannot be
/// saved and OutputError when the file is not whole on the disk.
void writePng(const PageCache& pages, int index, const QString& path, double dpi = 150.0);
/// The same into `file`'s temporary path, naming its target in errors; the caller commits it.
void writePng(const PageCache& pages, int index, output::OutputFile& file, double dpi = 150.0);

/// Asks where and what to print: gets the printer prepared for the report (paper size, document
/// name, page range 1..page count) and the kinds of file the report can be printed to (file
/// name suffixes, "pdf" first), and returns false when the user cancelled. The application
/// object supplies it (its printer dialog); printing to a file is the dialog's choice.
using PrinterDialog =
    std::function<bool(QPrinter& printer, int pageCount, const QStringList& fileTypes)>;

/// Draws the pages the printer's range selects (all pages unless it holds a page range).
/// Throws ReportError when the printer cannot be started.
void printPages(const PageCache& pages, QPrinter& printer);

/// Writes the report to a file that the printer dialog named, in the format the file's
/// extension asks for, pages `from`..`to` (1-based, inclusive) where the format has pages.
/// Returns false when it does not handle that extension; throws on failure.
using FileWriter = std::function<bool(const QString& path, int from, int to)>;

/// Prepares a printer for the report, runs `dialog` and prints what it chose. When the dialog
/// names a file, `fileWriter` (if any) may write it in a format of its own; otherwise the pages
/// go to the file as PDF. A file is written under a temporary name and put in place only when
/// complete, so a failure leaves no partial file. Returns false when the dialog was cancelled.
/// `fileTypes` are the kinds of file the dialog offers (see PrinterDialog).
bool printReport(const PageCache& pages, const PrinterDialog& dialog,
                 const FileWriter& fileWriter = {},
                 const QStringList& fileTypes = {QStringLiteral("pdf")});

} // namespace korva::report
