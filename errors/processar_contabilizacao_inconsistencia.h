// TF_ProcessarContabilizacaoInconsistencia: the list of the online accounting's inconsistencies.
#pragma once

#include "platform/data/query.h"
#include "platform/report/report.h"
#include "print/single_form5.h"

#include <memory>

namespace korva {

namespace grid {
class DataGrid;
}
namespace report {
class QueryDataset;
}

/// The inconsistencies that KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO holds, in a grid with a
/// count in its footer ("Total:" and the count), and their printed report headed by the
/// current company and a period line. The window only reads.
///
/// Construction opens Q_Inconsistencia (date, then species); its errors leave the constructor.
/// The creation handler computes the company name and the period line (the server date twice);
/// the grid and its footer follow every opening of the query. B_Imprime generates the report
/// over the query, from its first row, and prints it through the application object's printer
/// dialog. B_Sair and Esc close the window, which ends a modal showing.
class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    data::Query Q_Inconsistencia;
    report::Report Relatorio;

    const QString& empresaContabil() const { return sEmpresaContabil; }
    const QString& periodoContabil() const { return sPeriodoContabil; }
    grid::DataGrid* grid() const;
    /// The text of the grid's footer summary.
    QString footerText() const;
    /// Generates the report's pages over Q_Inconsistencia (what B_Imprime prints).
    void generateReport();

    void FormCreate(QObject* sender);
    void RelatorioBeforePrint();
    void B_ImprimeClick(QObject* sender);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString sEmpresaContabil;
    QString sPeriodoContabil;
    std::unique_ptr<report::QueryDataset> Q_Relatorio;
};

/// The inconsistency window during the error handler's accounting branch; null outside it.
extern TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia;

} // namespace korva
