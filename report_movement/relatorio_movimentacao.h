// The stock movement report window: filters, the report query, its layout and its totals.
#pragma once

#include "print/print_form.h"
#include "report_movement/movement_report.h"

#include <QPointer>
#include <QString>
#include <cstdint>
#include <memory>

namespace Ui {
class TF_Relatorio_Movimentacao;
}

namespace korva {

namespace data {
class Query;
}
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
/// an empty or reversed period with a message and the focus on the date edit, makes the run's
/// request and header from the fields, opens the report (MovementReport) and shows it in a
/// preview window or sends it to the printer dialog. The filters keep their values between
/// runs.
class TF_Relatorio_Movimentacao : public TF_Print_Form {
    Q_OBJECT
public:
    explicit TF_Relatorio_Movimentacao(QWidget* parent = nullptr);
    ~TF_Relatorio_Movimentacao() override;

    /// Rewrites IN-list key 1 from the group memo, sets vlistarTodosGrupos and returns the text
    /// naming the groups in the report header ("12, 15", or "- < todos >" for none). A line that
    /// is not a whole number throws rtl::ConversionError; key 1 then holds the lines before it.
    QString gruposSelecionados();

    /// The request and the header the fields give now. Throws rtl::ConversionError for a group
    /// line that is not a whole number.
    MovementRequest pedido();
    MovementHeader cabecalho();

    /// The report, its run and its query, for the preview and for tests.
    MovementReport& movimento() { return *relatorio_; }
    report::Report& ppReport1() { return relatorio_->ppReport1(); }
    data::Query& Q_Relatorio() { return relatorio_->run().relatorio(); }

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

private:
    void registerHandlers();
    void checkPeriod();
    void printReport();

    std::unique_ptr<Ui::TF_Relatorio_Movimentacao> ui_;
    std::unique_ptr<MovementReport> relatorio_;
};

/// The report window created last; null once that window is destroyed.
extern QPointer<TF_Relatorio_Movimentacao> F_Relatorio_Movimentacao;
/// The preview window of the preview under way; null outside one.
extern QPointer<TF_Preview> F_Preview;

} // namespace korva
