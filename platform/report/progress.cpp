// The process-wide observer of report progress.
#include "platform/report/progress.h"

namespace korva::report {
namespace {

// Holds the one observer in a static made on first use; setting, notifying and testing all go
// through it, and an empty function means that nobody listens.
ProgressObserver& observer() {
    static ProgressObserver instance;
    return instance;
}

} // namespace

ProgressObserver setProgressObserver(ProgressObserver next) {
    ProgressObserver previous = std::move(observer());
    observer() = std::move(next);
    return previous;
}

void notifyProgress(const Progress& progress) {
    if (observer())
        observer()(progress);
}

bool progressObserved() {
    return static_cast<bool>(observer());
}

} // namespace korva::report
