// What the module takes from its surroundings, replaceable by tests and batch runs.
#pragma once

#include "platform/rtl/datetime.h"
#include "platform/ui/message_service.h"

#include <QString>
#include <functional>
#include <memory>

namespace korva {

/// The module's view of the process it runs in. Every member has a sound default; a test or a
/// batch host sets members before it loads the module, and the module reads them when it needs
/// them. Not thread-safe: set and read on the user-interface thread.
struct ModuleEnvironment {
    /// The workstation's local date and time (default: the machine's clock).
    std::function<rtl::DateTime()> workstationClock;
    /// The folder of the host's executable (default: QCoreApplication::applicationDirPath()).
    QString executableFolder;
    /// The settings file of the module (default: "<module name>.ini" beside the module file).
    QString settingsFile;
    /// The message service the module's application object starts with (default: real dialogs).
    std::function<std::unique_ptr<ui::MessageService>()> messageService;
    /// Hears each step of start-up and tear-down by name ("DataModule_Library", ...).
    std::function<void(const QString& step)> lifecycleObserver;
};

/// The process-wide environment of the module.
ModuleEnvironment& moduleEnvironment();

/// The workstation's current date and time through the environment's clock.
rtl::DateTime workstationNow();
/// The folder of the host's executable through the environment.
QString executableFolder();
/// Tells the lifecycle observer, if any, that `step` ran.
void reportLifecycleStep(const QString& step);

} // namespace korva
