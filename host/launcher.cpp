// The report launcher.
#include "host/launcher.h"

#include "platform/ui/application.h"
#include "report_movement/relatorio_movimentacao.h"
#include "session/environment.h"
#include "session/routines.h"

#include <cmath>
#include <memory>

namespace korva {

bool relogiosProximos() {
    const rtl::DateTime servidor = DataServidor();
    const rtl::DateTime local = workstationNow();
    // Both values are kept to the second: compare whole seconds, so that exactly 3 hours is
    // never lost to the rounding of a day fraction.
    const long long difference = std::llround((servidor.days() - local.days()) * 86400.0);
    return difference <= maxClockDifferenceSeconds && difference >= -maxClockDifferenceSeconds;
}

void ExibeRelatorio(TF_Relatorio_Movimentacao* window, bool modal) {
    // Owns the window until it is shown modelessly: a modal window, and one whose show failed,
    // is destroyed on the way out.
    std::unique_ptr<TF_Relatorio_Movimentacao> owned(window);
    const bool proximos = relogiosProximos();
    if (!modal) {
        owned.release()->show();
        return;
    }
    if (!proximos) {
        ui::Application::current()->showMessage(
            ui::MessageKind::Warning,
            QStringLiteral("Data/hora do servidor é muito diferente do computador local."),
            {ui::ModalResult::Ok});
        return;
    }
    window->showModal();
}

} // namespace korva
