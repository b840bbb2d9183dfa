// What korva-report gives the module for one run without a user: the request and a message
// service that never waits.
#pragma once

#include "apps/korva-report/report_options.h"
#include "host/exports.h"
#include "platform/ui/scripted_message_service.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace korva::batch {

/// The module's message service during a run: every message and window is answered at once,
/// and the first text the module shows (its error dialog's message, else the window's labels)
/// is kept as the reason of a failed run.
class BatchMessageService : public ui::ScriptedMessageService {
public:
    /// The first text shown; empty when nothing was.
    const QString& message() const { return message_; }

    ui::ModalResult showMessage(const ui::MessageRequest& request) override;
    ui::ModalResult runModal(ui::Form& form) override;

private:
    QString message_;
};

/// The texts and codes a request points at: they must outlive the module's call.
struct RequestBuffers {
    QByteArray output;
    QByteArray balances;
    std::vector<int> groups;
};

/// The module's request for `options`, writing to `output` and, when not empty, `balances`.
KorvaPedidoRelatorio reportRequest(const ReportOptions& options, const QString& output,
                                   const QString& balances, RequestBuffers& buffers);

} // namespace korva::batch
