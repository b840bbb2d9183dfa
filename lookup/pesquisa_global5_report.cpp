// The multi-select lookup dialog.
#include "lookup/pesquisa_global5_report.h"

namespace korva {

TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* parent) : ui::Form(parent) {
    LimpaParametros();
}

TF_PesquisaGlobal5Report::~TF_PesquisaGlobal5Report() = default;

void TF_PesquisaGlobal5Report::LimpaParametros() {
    parametrosPesquisa = TParametrosPesquisa{};
}

std::unique_ptr<QStringList> TF_PesquisaGlobal5Report::Open() {
    LimpaParametros();
    return nullptr;
}

} // namespace korva
