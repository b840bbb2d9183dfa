// The stock movement report window (placeholder: the print base with the report's stored layout).
#pragma once

#include "print/print_form.h"

#include <QPointer>

namespace korva {

/// The stock movement report window. For now it is the print window base with the report's
/// stored layout ("Relatório de Movimentação"), Preview and Print bound to Imprime_Visualiza,
/// which does nothing yet: the filters, the query and the report join it later.
class TF_Relatorio_Movimentacao : public TF_Print_Form {
    Q_OBJECT
public:
    explicit TF_Relatorio_Movimentacao(QWidget* parent = nullptr);

protected:
    void Imprime_Visualiza(QObject* sender);
};

/// The report window created last; null once that window is destroyed.
extern QPointer<TF_Relatorio_Movimentacao> F_Relatorio_Movimentacao;

} // namespace korva
