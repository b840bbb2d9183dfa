// The multi-select lookup dialog: a caller's SELECT searched by any column, the chosen keys.
#pragma once

#include "platform/data/query.h"
#include "platform/grid/data_grid.h"
#include "platform/ui/form.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace korva {

/// Look of the word-search lookup dialogs: the grid alone, or the grid under a search area.
enum class pgStyle { pgSingle, pgWordSearch };

/// The whole request of a TF_PesquisaGlobal5Report lookup. Reset values in the initialisers.
struct TParametrosPesquisa {
    QString Sql;             // the caller's complete SELECT, without ORDER BY
    int ResultField = 1;     // 1-based key column; in multi-select mode SEL not counted
    int DefaultField = 2;    // 1-based entry of the searchable columns preselected
    int DefaultOperator = 3; // 1-based entry of the operators preselected ("Contendo")
    QString nomeCampoAtivo;  // upper-case name of the active-flag column; empty: look
    pgStyle Style = pgStyle::pgWordSearch; // not consulted: the dialog always searches
    bool utilizaMultiplasSelecao = false;  // multi-select mode (first column SEL, 0 or 1)
};

/// Modal lookup that takes its request from parametrosPesquisa, wraps the caller's SELECT in an
/// outer query, searches any column with an operator and a letter-case mode, filters by an
/// active flag, and returns the chosen keys as texts: one in single-choice mode, every marked
/// row's in multi-select mode. Open() resets parametrosPesquisa before it returns.
class TF_PesquisaGlobal5Report : public ui::Form {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal5Report() override;

    TParametrosPesquisa parametrosPesquisa;
    data::Query* Query; // owned by the dialog, in cached-update mode

    /// Resets parametrosPesquisa.
    void LimpaParametros();
    /// Runs the lookup; the chosen keys (the caller owns the list), nullptr when nothing was
    /// chosen (cancelled, closed, or the statement could not be prepared).
    std::unique_ptr<QStringList> Open();
    /// The comparison of a filter line (korva::Predicado).
    QString Predicado(const QString& operador, const QString& valor) const;

    /// The grid column names of the stored layout: the check-box column, nine plain columns
    /// and the hidden active-flag column.
    static constexpr int checkBoxColumn = 0;
    static constexpr int flagColumn = 10;

protected:
    void FormCreate(QObject* sender);
    void FormShow(QObject* sender);
    void FormCloseQuery(QObject* sender);
    void B_OKClick(QObject* sender);
    void B_CancelaClick(QObject* sender);
    void B_LocalizaClick(QObject* sender);
    void Pesquisar1Click(QObject* sender);
    void OK1Click(QObject* sender);
    void Cancela1Click(QObject* sender);
    void Localizar1Click(QObject* sender);
    void Word_SearchChange(QObject* sender);
    void Word_SearchKeyDown(QObject* sender, ui::KeyArgs& key);
    void chkAtivosClick(QObject* sender);
    void chkInativosClick(QObject* sender);
    void cxGrid1DBTableView1DblClick(QObject* sender);
    void b_SelecionarTodosClick(QObject* sender);
    void b_DesmarcarTodosClick(QObject* sender);
    void b_InverterSelecaoClick(QObject* sender);

private:
    enum class Marking { All, None, Invert };
    /// Puts the five base lines in place; opens them only to learn the result's columns.
    void MontaConsulta(bool columnsOnly);
    void prepare();
    std::unique_ptr<QStringList> results() const;
    void mark(Marking how);
    int selField() const;

    std::unique_ptr<data::Query> query_;
    int selectionPosition_ = -1;
};

extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;

} // namespace korva
