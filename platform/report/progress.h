// Progress of long report work (generation, writing a file), for a batch run to show.
#pragma once

#include <functional>
#include <optional>

namespace korva::report {

/// Where a report run stands. `rows` counts the data rows done so far and `totalRows` the rows
/// to do (-1 when unknown); `pages` counts the pages made or written, `totalPages` those to
/// write (0 when unknown). A Finished notice closes a run and may carry the report's grand
/// total (the total stock value of the movement report).
struct Progress {
    enum class Stage { Generating, Writing, Finished };
    Stage stage = Stage::Generating;
    long long rows = 0;
    long long totalRows = -1;
    int pages = 0;
    int totalPages = 0;
    std::optional<double> grandTotal;

    static Progress generating(long long rows, int pages) {
        Progress p;
        p.rows = rows;
        p.pages = pages;
        return p;
    }
    static Progress writing(int pages, int totalPages) {
        Progress p;
        p.stage = Stage::Writing;
        p.pages = pages;
        p.totalPages = totalPages;
        return p;
    }
};

using ProgressObserver = std::function<void(const Progress&)>;

/// Installs the process-wide observer (an empty function: none) and returns the previous one.
/// The report engine and the exports call it on the user-interface thread, often (every row),
/// so it must be cheap and must not throw.
ProgressObserver setProgressObserver(ProgressObserver observer);

/// Tells the observer, if there is one.
void notifyProgress(const Progress& progress);

/// True when an observer listens (so producers can skip building notices).
bool progressObserved();

} // namespace korva::report
