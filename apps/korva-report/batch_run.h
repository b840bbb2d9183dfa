// Drives the report window of the loaded module for one batch run, without a user.
#pragma once

#include "apps/korva-report/report_options.h"
#include "platform/ui/scripted_message_service.h"

#include <QString>

namespace korva::batch {

/// The message service korva-report gives the module. When the module runs its report window
/// modally, the service fills the window's filters through the window's own handlers (each
/// code edit is entered, set and left, so its exit handling names and checks it), then clicks
/// Print; the printer dialog is answered with `printPath`. Any message the window shows while
/// its filters are filled (an unknown material or family) refuses the run before Print; any
/// message or other modal window after that fails it. Nothing blocks, nothing waits. When
/// `balancesPath` is not empty the window is asked (its property "arquivoSaldos") to write
/// the block figures there as well.
class BatchMessageService : public ui::ScriptedMessageService {
public:
    enum class Outcome {
        NotRun,  // the report window was never run modally
        Refused, // the window refused a filter: bad input
        Failed,  // the run failed after Print was clicked, or printed nothing
        Printed, // the printer dialog was answered and the run ended without an error
    };

    BatchMessageService(ReportOptions options, QString printPath, QString balancesPath = {});

    Outcome outcome() const { return outcome_; }
    /// The window's message when refused or failed.
    const QString& message() const { return message_; }

    ui::ModalResult showMessage(const ui::MessageRequest& request) override;
    ui::ModalResult runModal(ui::Form& form) override;
    bool runPrintDialog(QPrinter& printer, bool allowPageRange,
                        const QStringList& fileTypes) override;

    /// The object name of the report window.
    static QString reportWindowName();

private:
    ui::ModalResult drive(ui::Form& window);
    bool fillFilters(ui::Form& window);

    ReportOptions options_;
    QString printPath_;
    QString balancesPath_;
    Outcome outcome_ = Outcome::NotRun;
    QString message_;
    bool filling_ = false;
    bool printing_ = false;
    bool printed_ = false;
};

} // namespace korva::batch
