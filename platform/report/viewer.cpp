// Report viewer widget with incremental generation.
#include "platform/report/viewer.h"

#include "platform/report/page_painter.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QtDebug>
#include <cmath>
#include <limits>

namespace korva::report {

// Shows one page of a report at a time and drives its generation from the event loop. generate()
// makes the first page directly; after that afterSlice() queues a slice and runSlice() reports
// back to it, until the report is done, fails or is cancelled. busy_ and failed_ hold the state of
// the run, and a changed generation_ turns slices still in the queue into no-ops. Scroll ranges
// and painting both take their scale from dotsPerMm(), so they agree on the size of the page.
Viewer::Viewer(QWidget* parent) : QAbstractScrollArea(parent) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::NoFrame);
    verticalScrollBar()->setSingleStep(8);
    horizontalScrollBar()->setSingleStep(8);
    printerDialog_ = [this](QPrinter& printer, int pageCount, const QStringList&) {
        QPrintDialog dialog(&printer, this);
        dialog.setMinMax(1, pageCount);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        return dialog.exec() == QDialog::Accepted;
    };
}

Viewer::~Viewer() = default;

void Viewer::setReport(Report* report) {
    // Must come before report_ changes, since it is the old report whose generation has to be
    // stopped.
    cancelGeneration();
    setPendingPage(0);
    report_ = report;
    busy_ = false;
    failed_ = false;
    ++generation_;
    page_ = 0;
    updateScrollBars();
    viewport()->update();
}

void Viewer::generate() {
    if (!report_)
        return;
    // A slice left in the queue by an earlier run carries the old number and is skipped.
    ++generation_;
    busy_ = true;
    failed_ = false;
    page_ = 0;
    setPendingPage(0);
    setStatus(tr("Gerando o relatório..."));
    try {
        report_->startGeneration();
        // Row by row until the first page is complete, so it shows as early as possible.
        bool done = false;
        // Testing done as well ends the loop for a report that finishes without any page.
        while (!done && report_->pages().pageCount() == 0)
            done = report_->generateFor(0);
        afterSlice(done);
    } catch (...) {
        // The state is settled before the exception goes on, so the caller does not find the
        // viewer still busy.
        setFailed();
        throw;
    }
}

void Viewer::cancelGeneration() {
    if (!busy_)
        return;
    busy_ = false;
    ++generation_;
    setPendingPage(0);
    if (report_)
        report_->cancelGeneration();
    setStatus(tr("Geração interrompida"));
}

void Viewer::scheduleSlice() {
    // The number is copied into the queued call and compared when it runs. Queuing, instead of
    // calling directly, lets painting and input be handled between slices.
    const int generation = generation_;
    QMetaObject::invokeMethod(
        this,
        [this, generation] {
            if (generation == generation_ && busy_)
                runSlice();
        },
        Qt::QueuedConnection);
}

void Viewer::runSlice() {
    try {
        afterSlice(report_->generateFor(sliceMs_));
    } catch (...) {
        // The call comes from the event loop, so the exception is handed to the error handler here
        // and not thrown further.
        setFailed();
        if (errorHandler_)
            errorHandler_(std::current_exception());
        else
            qWarning("Report generation failed");
    }
}

void Viewer::afterSlice(bool done) {
    // Set before gotoPage() is called below: after the last slice it must settle on an existing
    // page, not start waiting again.
    busy_ = !done;
    if (page_ == 0 && pageCount() > 0) {
        page_ = 1;
        updateScrollBars();
        verticalScrollBar()->setValue(0);
        Q_EMIT pageChanged();
    }
    // A wait for page 40 ends once 40 pages exist. If the report ends with 12, page 12 is shown
    // instead.
    if (pendingPage_ > 0 && (done || pageCount() >= pendingPage_))
        gotoPage(std::min(pendingPage_, pageCount()));
    viewport()->update();
    if (done) {
        setStatus(pageStatus());
        Q_EMIT generationFinished();
    } else {
        setStatus(tr("Gerando a página %1...").arg(pageCount() + 1));
        scheduleSlice();
    }
}

void Viewer::setFailed() {
    // Both flags change before pageStatus() reads failed_, and the signal comes last so that its
    // receivers see the final state.
    busy_ = false;
    failed_ = true;
    setPendingPage(0);
    setStatus(pageStatus());
    Q_EMIT generationFailed();
}

QString Viewer::pageStatus() const {
    // The count of a failed run is only what was made before the failure, not the report's.
    if (failed_)
        return page_ > 0 ? tr("Página %1 de %2: a geração do relatório falhou, o relatório está "
                              "incompleto")
                               .arg(page_)
                               .arg(pageCount())
                         : tr("A geração do relatório falhou");
    return tr("Página %1 de %2").arg(page_).arg(pageCount());
}

void Viewer::setStatus(const QString& text) {
    if (text == status_)
        return;
    status_ = text;
    Q_EMIT statusChanged();
}

int Viewer::pageCount() const {
    return report_ ? report_->pages().pageCount() : 0;
}

void Viewer::setPendingPage(int number) {
    // Leaving early on an unchanged number avoids setting the cursor again; a number above 0 shows
    // the busy cursor until the wait ends.
    if (number == pendingPage_)
        return;
    pendingPage_ = number;
    if (number > 0)
        viewport()->setCursor(Qt::BusyCursor);
    else
        viewport()->unsetCursor();
}

void Viewer::lastPage() {
    // While busy the final count is unknown. The largest int keeps the wait open until the
    // generation is done, when afterSlice() lowers it to the real count.
    gotoPage(busy_ ? std::numeric_limits<int>::max() : pageCount());
}

void Viewer::gotoPage(int number) {
    const int count = pageCount();
    if (busy_ && number > count) {
        setPendingPage(number);
        return;
    }
    setPendingPage(0);
    if (count == 0)
        return;
    number = std::clamp(number, 1, count);
    // Done before the comparison with page_, so asking for the page already shown still scrolls to
    // its top.
    verticalScrollBar()->setValue(0);
    if (number == page_)
        return;
    page_ = number;
    viewport()->update();
    // During a generation the status belongs to the progress text, which a page change must not
    // replace.
    if (!busy_)
        setStatus(pageStatus());
    Q_EMIT pageChanged();
}

void Viewer::setZoomSetting(ZoomSetting setting) {
    zoomSetting_ = setting;
    updateScrollBars();
    viewport()->update();
}

void Viewer::setZoomPercentage(int percent) {
    zoomPercentage_ = std::clamp(percent, 1, 1000);
    setZoomSetting(ZoomSetting::Percentage);
}

void Viewer::setDeadSpace(int pixels) {
    deadSpace_ = std::max(0, pixels);
    updateScrollBars();
    viewport()->update();
}

QSizeF Viewer::pageSizeMm() const {
    // Without a report the default page settings apply, so the zoom and the scroll ranges still
    // have a page size to work with.
    const PageSettings& s = report_ ? report_->pages().settings() : PageSettings{};
    return {s.width, s.height};
}

double Viewer::dotsPerMm() const {
    const QSizeF page = pageSizeMm();
    // The floor of 1 keeps the scale positive when the margins use up the viewport. With 900
    // pixels, a dead space of 30 and a page 210 mm wide, the scale is 840 / 210 = 4 pixels per mm.
    const double fitWidth = std::max(1.0, viewport()->width() - 2.0 * deadSpace_) / page.width();
    switch (zoomSetting_) {
    case ZoomSetting::PageWidth:
        return fitWidth;
    case ZoomSetting::WholePage:
        return std::min(fitWidth,
                        std::max(1.0, viewport()->height() - 2.0 * deadSpace_) / page.height());
    case ZoomSetting::Percentage:
        break;
    }
    // At 100 percent and 96 dots per inch this gives 96 / 25.4, about 3.78 pixels per mm.
    return zoomPercentage_ / 100.0 * logicalDpiX() / 25.4;
}

void Viewer::updateScrollBars() {
    const QSizeF page = pageSizeMm();
    const double dpm = dotsPerMm();
    // Rounded up so the last partial pixel can be reached. A 210 mm page at 5 pixels per mm with a
    // dead space of 30 is 1110 pixels wide; a 900 pixel view then scrolls from 0 to 210.
    const int contentW = static_cast<int>(std::ceil(page.width() * dpm)) + 2 * deadSpace_;
    const int contentH = static_cast<int>(std::ceil(page.height() * dpm)) + 2 * deadSpace_;
    const QSize view = viewport()->size();
    horizontalScrollBar()->setPageStep(view.width());
    horizontalScrollBar()->setRange(0, std::max(0, contentW - view.width()));
    verticalScrollBar()->setPageStep(view.height());
    verticalScrollBar()->setRange(0, std::max(0, contentH - view.height()));
}

void Viewer::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The ranges depend on the viewport size, and in the two fitting zoom settings so does the
    // scale.
    updateScrollBars();
}

void Viewer::scrollContentsBy(int, int) {
    // Replaces the base class's handling with a full repaint, as paintEvent() works out the page
    // position from the scroll bars.
    viewport()->update();
}

void Viewer::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
    if (!report_ || page_ == 0 || page_ > pageCount())
        return;
    const QSizeF page = pageSizeMm();
    const double dpm = dotsPerMm();
    const QSizeF pagePx(page.width() * dpm, page.height() * dpm);
    double x = deadSpace_ - horizontalScrollBar()->value();
    // A page that fits with its margins is centred: 600 pixels in a 1000 pixel viewport start at x
    // = 200.
    if (pagePx.width() + 2 * deadSpace_ < viewport()->width())
        x = (viewport()->width() - pagePx.width()) / 2;
    const double y = deadSpace_ - verticalScrollBar()->value();
    painter.fillRect(QRectF(QPointF(x, y), pagePx), palette().color(QPalette::Base));
    painter.translate(x, y);
    // The painter's origin is now the page corner, and the page number counted from 1 becomes an
    // index from 0.
    drawPage(painter, report_->pages(), page_ - 1, dpm);
}

bool Viewer::print() {
    if (busy_ || failed_ || !report_ || pageCount() == 0)
        return false;
    return printReport(report_->pages(), printerDialog_, report_->fileWriter(),
                       report_->fileTypes());
}

} // namespace korva::report
