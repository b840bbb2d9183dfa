// The report launcher: the clock check and the modal or modeless show.
#pragma once

namespace korva {

class TF_Relatorio_Movimentacao;

/// The largest difference, in seconds, between server and workstation clocks for which a modal
/// report is still shown (3 hours; the comparison is strict, so exactly 3 hours shows it).
inline constexpr long long maxClockDifferenceSeconds = 3 * 60 * 60;

/// True when the server's clock (DataServidor) and the workstation's differ by at most 3 hours
/// either way; the server's error propagates.
bool relogiosProximos();

/// Reads the server's clock (DataServidor), then the workstation's. Modeless: shows `window`
/// and returns. Modal: when the clocks differ by more than 3 hours either way, shows the
/// warning "Data/hora do servidor é muito diferente do computador local." and not the window;
/// otherwise runs the window modally; either way the window is destroyed before returning.
/// When the server's clock cannot be read the error propagates and the window, never shown,
/// is destroyed.
void ExibeRelatorio(TF_Relatorio_Movimentacao* window, bool modal);

} // namespace korva
