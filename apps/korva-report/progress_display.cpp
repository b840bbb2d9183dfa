// Progress on standard error.
#include "apps/korva-report/progress_display.h"

#include <chrono>

namespace korva::batch {
namespace {

// Milliseconds between two redraws of a terminal's line; the Lines mode uses the interval given to
// the constructor instead.
constexpr long long terminalInterval = 100;
constexpr int barWidth = 24;

// A steady clock, so that setting the system time during a run neither freezes the display nor
// floods it.
long long steadyMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

// An empty `clock` falls back to the steady one. The interval starts counting here, so notices in
// the first stretch are held back: with the default 5000 ms, a shorter run prints no progress
// lines.
ProgressDisplay::ProgressDisplay(Mode mode, Sink sink, Clock clock, long long lineInterval)
    : mode_(mode), sink_(std::move(sink)), clock_(clock ? std::move(clock) : steadyMilliseconds),
      interval_(lineInterval) {
    last_ = clock_();
}

QString ProgressDisplay::describe(const report::Progress& p, bool bar) {
    using Stage = report::Progress::Stage;
    QString text;
    // Stays negative while no total is known, and the text is then returned without a bar.
    double fraction = -1;
    switch (p.stage) {
    case Stage::Generating:
        if (p.totalRows > 0) {
            text = QStringLiteral("generating: %1 pages, %2 of %3 rows")
                       .arg(p.pages)
                       .arg(p.rows)
                       .arg(p.totalRows);
            fraction = static_cast<double>(p.rows) / static_cast<double>(p.totalRows);
        } else {
            text = QStringLiteral("generating: %1 pages, %2 rows").arg(p.pages).arg(p.rows);
        }
        break;
    case Stage::Writing:
        // Pages are preferred when their total is known, then rows; with neither total there is
        // only a count.
        if (p.totalPages > 0) {
            text = QStringLiteral("writing: page %1 of %2").arg(p.pages).arg(p.totalPages);
            fraction = static_cast<double>(p.pages) / p.totalPages;
        } else if (p.totalRows > 0) {
            text = QStringLiteral("writing: %1 of %2 rows").arg(p.rows).arg(p.totalRows);
            fraction = static_cast<double>(p.rows) / static_cast<double>(p.totalRows);
        } else {
            text = QStringLiteral("writing: %1 rows").arg(p.rows);
        }
        break;
    case Stage::Finished:
        text = QStringLiteral("finished: %1 pages, %2 rows").arg(p.pages).arg(p.rows);
        fraction = 1;
        break;
    }
    if (!bar || fraction < 0)
        return text;
    // The count may pass its announced total. Without the clamp, `filled` could exceed the width
    // and the dots would get a negative length.
    fraction = std::min(std::max(fraction, 0.0), 1.0);
    // Rounded down: 3456 of 10000 rows is 0.3456, which gives 8 of the 24 cells and 34%.
    const int filled = static_cast<int>(fraction * barWidth);
    return QStringLiteral("[%1%2] %3% %4")
        .arg(QString(filled, QLatin1Char('#')), QString(barWidth - filled, QLatin1Char('.')))
        .arg(static_cast<int>(fraction * 100), 3)
        .arg(text);
}

void ProgressDisplay::show(const report::Progress& progress) {
    if (mode_ == Mode::Quiet)
        return;
    const long long now = clock_();
    const bool stageEnd = progress.stage == report::Progress::Stage::Finished;
    // A notice that comes too soon is dropped, not queued, as the next one carries newer figures.
    // The final notice passes at any time.
    if (now - last_ < (mode_ == Mode::Terminal ? terminalInterval : interval_) && !stageEnd)
        return;
    last_ = now;
    if (mode_ == Mode::Terminal) {
        // Back to the line's start and clear it, then the new state.
        sink_(QStringLiteral("\r\x1b[K") + describe(progress, true));
        // Tells finish() that there is a line to clear. Resetting it there makes a second finish()
        // write nothing.
        drawn_ = true;
    } else if (!stageEnd) {
        sink_(QStringLiteral("korva-report: ") + describe(progress, false) + QLatin1Char('\n'));
    }
}

void ProgressDisplay::finish() {
    if (mode_ == Mode::Terminal && drawn_)
        sink_(QStringLiteral("\r\x1b[K"));
    drawn_ = false;
}

} // namespace korva::batch
