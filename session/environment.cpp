// The module's environment and its defaults.
#include "session/environment.h"

#include <QCoreApplication>

namespace korva {

// Serves the clock, folder and observer from one object built on first use, read afresh at each
// call so that a replaced member takes effect at once.
ModuleEnvironment& moduleEnvironment() {
    static ModuleEnvironment environment;
    return environment;
}

rtl::DateTime workstationNow() {
    const auto& clock = moduleEnvironment().workstationClock;
    // An empty std::function tests false, which selects the machine's clock.
    return clock ? clock() : rtl::DateTime::now();
}

QString executableFolder() {
    const QString& folder = moduleEnvironment().executableFolder;
    return folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
}

void reportLifecycleStep(const QString& step) {
    if (const auto& observer = moduleEnvironment().lifecycleObserver)
        observer(step);
}

} // namespace korva
