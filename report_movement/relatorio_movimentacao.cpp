// The stock movement report window (placeholder).
#include "report_movement/relatorio_movimentacao.h"

#include "ui_relatorio_movimentacao.h"

namespace korva {

QPointer<TF_Relatorio_Movimentacao> F_Relatorio_Movimentacao;

TF_Relatorio_Movimentacao::TF_Relatorio_Movimentacao(QWidget* parent)
    : TF_Print_Form(ChildLayout{}, parent) {
    Ui::TF_Relatorio_Movimentacao layout;
    layout.setupUi(this);
    registerHandler(QStringLiteral("Imprime_Visualiza"),
                    &TF_Relatorio_Movimentacao::Imprime_Visualiza);
    bindLayout();
}

void TF_Relatorio_Movimentacao::Imprime_Visualiza(QObject*) {}

} // namespace korva
