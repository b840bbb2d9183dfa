// The stock movement report written to a file from a request, with no window: what korva-report
// asks of the module.
#pragma once

#include "platform/rtl/errors.h"
#include "report_movement/movement_run.h"

#include <QString>

namespace korva {

/// Where a run without a window writes.
struct MovementFiles {
    QString output;   // .pdf, .png (the first page), .xlsx or .csv
    QString balances; // the block figures as CSV; empty: not asked for
    bool rawCsv = false;
};

/// A request the window would not have let through: an unknown material or family, groups
/// outside a family. The message is the one the window shows.
class MovementRefused : public rtl::Error {
public:
    using Error::Error;
};

/// The user may not print the report.
class MovementNotAllowed : public rtl::Error {
public:
    using Error::Error;
};

/// Checks the request as the window's fields check it (a material brings its own family and
/// no groups, as it does in the window), names its filters in the header as the window does,
/// generates the pages and writes `files`. Progress goes to the report's progress observer,
/// the end to notifyPrinted. Throws MovementRefused or MovementNotAllowed before any work, the
/// data layer's, the report's or the output's errors after.
void writeMovementReport(MovementRequest request, const MovementFiles& files);

} // namespace korva
