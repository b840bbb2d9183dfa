// The report viewer widget: shows cached pages with zoom, paging and a scroll box.
#pragma once

#include "platform/report/devices.h"
#include "platform/report/report.h"

#include <QAbstractScrollArea>
#include <exception>
#include <functional>

namespace korva::report {

/// Shows the pages of a report one at a time.
///
/// `generate()` starts a generation of the report into its page cache. It produces the first
/// page before it returns (so the viewer shows it at once, and a failure that early is thrown
/// to the caller); the rest is generated in slices run from the event loop, on this thread, with
/// the status text reporting progress. A failure in a later slice ends the generation and goes
/// to the error handler; the pages made until then stay viewable, but the run is marked failed
/// (`failed()`, `generationFailed()`): its pages are incomplete, their "page/count" footers
/// unfinished, so they are never printed or written to a file.
///
/// Pages are numbered from 1; 0 means no page yet. The scroll bars (QAbstractScrollArea's) are
/// the scroll box: position, range (maximum = content − visible height), line increment
/// (singleStep) and visible height (pageStep). Page changes and status changes are signalled.
/// `print()` is refused while generating and after a failed generation.
class Viewer : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class ZoomSetting { PageWidth, WholePage, Percentage };

    explicit Viewer(QWidget* parent = nullptr);
    ~Viewer() override;

    /// The report to show (not owned); stops a generation under way and clears the view.
    void setReport(Report* report);
    Report* report() const { return report_; }

    void setPrinterDialog(PrinterDialog dialog) { printerDialog_ = std::move(dialog); }
    /// Gets failures of generation slices; without one they are logged.
    void setErrorHandler(std::function<void(std::exception_ptr)> handler) {
        errorHandler_ = std::move(handler);
    }
    /// Length of one generation slice.
    void setSliceMilliseconds(int ms) { sliceMs_ = ms; }

    /// Starts generating the report (see the class comment).
    void generate();
    bool isBusy() const { return busy_; }
    /// The last generation failed; a new generation clears it.
    bool failed() const { return failed_; }
    /// Stops a generation under way (the report's too); the pages made so far stay viewable.
    void cancelGeneration();

    ZoomSetting zoomSetting() const { return zoomSetting_; }
    void setZoomSetting(ZoomSetting setting);
    int zoomPercentage() const { return zoomPercentage_; }
    /// Sets a percentage zoom (and the setting to Percentage); clamped to 1..1000.
    void setZoomPercentage(int percent);
    /// Device pixels per millimetre of the page at the current zoom.
    double dotsPerMm() const;
    int deadSpace() const { return deadSpace_; }
    void setDeadSpace(int pixels);

    int absolutePageNo() const { return page_; }
    /// Pages available so far (all of them once generation ended).
    int pageCount() const;
    void firstPage() { gotoPage(1); }
    void priorPage() { gotoPage(page_ - 1); }
    void nextPage() { gotoPage(page_ + 1); }
    /// The last page; while generating, the last page once the generation has ended.
    void lastPage();
    /// Shows page `number` and scrolls to its top. A number past the pages made so far waits,
    /// while generating, until that page is made (or the report ends, then the last page),
    /// with the status reporting progress; the current page stays until then. Otherwise the
    /// number is kept within the pages available. A later call replaces the wait.
    void gotoPage(int number);
    /// The page waited for (see gotoPage), or 0.
    int pendingPage() const { return pendingPage_; }

    QString status() const { return status_; }

    /// Prints the report through the printer dialog; false while generating, after a failed
    /// generation, with no pages, or when the dialog was cancelled.
    bool print();

Q_SIGNALS:
    void pageChanged();
    void statusChanged();
    void generationFinished();
    void generationFailed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void runSlice();
    void scheduleSlice();
    void afterSlice(bool done);
    void setStatus(const QString& text);
    void setFailed();
    QString pageStatus() const;
    void setPendingPage(int number);
    void updateScrollBars();
    QSizeF pageSizeMm() const;

    Report* report_ = nullptr;
    PrinterDialog printerDialog_;
    std::function<void(std::exception_ptr)> errorHandler_;
    bool busy_ = false;
    bool failed_ = false;
    int generation_ = 0; // tells stale queued slices apart
    int sliceMs_ = 30;
    ZoomSetting zoomSetting_ = ZoomSetting::PageWidth;
    int zoomPercentage_ = 100;
    int deadSpace_ = 30;
    int page_ = 0;
    int pendingPage_ = 0;
    QString status_;
};

} // namespace korva::report
