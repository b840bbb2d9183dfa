// The multi-select lookup dialog: a caller's SELECT searched by any column, the chosen keys.
#pragma once

#include "platform/data/query.h"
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

    /// Resets parametrosPesquisa.
    void LimpaParametros();
    /// Runs the lookup; the chosen keys (the caller owns the list), nullptr when nothing was
    /// chosen (cancelled, closed, or the statement could not be prepared).
    std::unique_ptr<QStringList> Open();
};

extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;

} // namespace korva
