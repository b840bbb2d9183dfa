// korva-report's progress on standard error: a bar on a terminal, a line now and then otherwise.
#pragma once

#include "platform/report/progress.h"

#include <QString>
#include <functional>

namespace korva::batch {

/// Shows report progress. On a terminal it redraws one line in place ("\r", at most ten times
/// a second) with a bar when the total is known, the pages and the rows; elsewhere (a log, a
/// pipe) it writes a full line every `lineInterval` milliseconds. Quiet shows nothing. The
/// clock and the sink are given, so that tests can drive it.
class ProgressDisplay {
public:
    using Clock = std::function<long long()>; // milliseconds, monotonic
    using Sink = std::function<void(const QString&)>;

    enum class Mode { Terminal, Lines, Quiet };

    ProgressDisplay(Mode mode, Sink sink, Clock clock = {}, long long lineInterval = 5000);

    void show(const report::Progress& progress);
    /// Ends the display: clears a terminal's progress line, so that what follows starts clean.
    void finish();

    /// The text of one progress notice ("generating: 12 pages, 3456 rows"); `bar` adds the bar.
    static QString describe(const report::Progress& progress, bool bar);

private:
    Mode mode_;
    Sink sink_;
    Clock clock_;
    long long interval_;
    long long last_ = 0;
    bool drawn_ = false;
};

} // namespace korva::batch
