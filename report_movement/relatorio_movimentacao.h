// The stock movement report window: filters, the report query, its layout and its totals.
#pragma once

#include "print/print_form.h"
#include "report_movement/movement_export.h"

#include <QPointer>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace Ui {
class TF_Relatorio_Movimentacao;
}

namespace korva {

namespace data {
class Query;
}
namespace report {
class QueryDataset;
class Report;
} // namespace report
class TF_Preview;

/// The stock movement report window ("Relatório de Movimentação").
///
/// The user sets a period, a material, a warehouse, a family, a list of groups (one code per
/// line of MemoGrupo, kept also in IN-list key 1) and the movement kind; leaving a code field
/// names its code, and a material or family code that does not exist is refused with a message
/// and the silent abort. Material and family lock each other as a state table says: a valid
/// material shows and locks its own family and empties the groups; groups can be chosen only
/// under a family. F3 in a code field opens its lookup.
///
/// Preview and Print both run Imprime_Visualiza (through the print base's guard): it refuses
/// an empty or reversed period with a message and the focus on the date edit, fills the header
/// texts, binds and opens the report query, and shows the report in a preview window or sends
/// it to the printer dialog. While the report generates, its events shade every second detail
/// line, load the company logo once per window, and compute each material's balance block.
/// The window owns the report query, the four block queries and the report; the filters keep
/// their values between runs.
class TF_Relatorio_Movimentacao : public TF_Print_Form {
    Q_OBJECT
public:
    explicit TF_Relatorio_Movimentacao(QWidget* parent = nullptr);
    ~TF_Relatorio_Movimentacao() override;

    /// Rewrites IN-list key 1 from the group memo, sets vlistarTodosGrupos and returns the text
    /// naming the groups in the report header ("12, 15", or "- < todos >" for none). A line that
    /// is not a whole number throws rtl::ConversionError; key 1 then holds the lines before it.
    QString gruposSelecionados();

    /// The report and its query, for the preview and for tests.
    report::Report& ppReport1() { return *ppReport1_; }
    data::Query& Q_Relatorio() { return *Q_Relatorio_; }

    /// Phase of the detail-line shading: 1 or 2.
    std::int32_t x = 1;
    /// 1 when the group memo holds no line (all groups), 0 otherwise.
    std::int32_t vlistarTodosGrupos = 0;

protected:
    void FormShow(QObject* sender);
    void Edit_MaterialExit(QObject* sender);
    void Edit_MaterialKeyDown(QObject* sender, ui::KeyArgs& key);
    void Edit_AlmoxarifadoExit(QObject* sender);
    void Edit_AlmoxarifadoKeyDown(QObject* sender, ui::KeyArgs& key);
    void Edit_FamiliaExit(QObject* sender);
    void Edit_FamiliaKeyDown(QObject* sender, ui::KeyArgs& key);
    void MemoGrupoExit(QObject* sender);
    void MemoGrupoKeyDown(QObject* sender, ui::KeyArgs& key);
    void b_materialClick(QObject* sender);
    void b_AlmoxarifadoClick(QObject* sender);
    void b_familiaClick(QObject* sender);
    void b_grupoClick(QObject* sender);
    void Imprime_Visualiza(QObject* sender);

    void ppReport1BeforePrint();
    void ppDetailBand1BeforePrint();
    void ppDetailBand1AfterPrint();
    void ppGroupFooterBand2BeforePrint();

private:
    void registerHandlers();
    void setUpReport();
    void checkPeriod();
    void printReport();
    /// Writes the report to a file the printer dialog named, by its extension: .xlsx and .csv
    /// through the exports, .png the first page of the range, anything else PDF; the dynamic
    /// property "arquivoSaldos", when set, names a CSV of the block figures to write as well.
    bool escreveArquivo(const QString& path, int from, int to);

    std::unique_ptr<Ui::TF_Relatorio_Movimentacao> ui_;
    std::unique_ptr<data::Query> Q_Relatorio_;
    std::unique_ptr<data::Query> Q_Saldo_Anterior;
    std::unique_ptr<data::Query> Q_Saldo_Atual;
    std::unique_ptr<data::Query> Q_Entradas;
    std::unique_ptr<data::Query> Q_Saidas;
    std::unique_ptr<report::QueryDataset> ppBDEPipeline1;
    std::unique_ptr<report::Report> ppReport1_;
    /// The blocks of the last generation, in the order they printed (for the exports).
    std::vector<BlocoMaterial> blocos_;
};

/// The report window created last; null once that window is destroyed.
extern QPointer<TF_Relatorio_Movimentacao> F_Relatorio_Movimentacao;
/// The preview window of the preview under way; null outside one.
extern QPointer<TF_Preview> F_Preview;

} // namespace korva
