// The word-search lookup dialog TF_PesquisaGlobal2: search button in the search area.
#pragma once

#include "lookup/word_search_lookup.h"

namespace korva {

/// Word-search lookup whose search button B_Pesquisa sits in the search area and is always
/// enabled; Enter anywhere in the search area searches; no initial order; operators start with
/// "Contendo".
class TF_PesquisaGlobal2 : public WordSearchLookup {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);

    /// Runs the lookup on `SQL` (a SELECT without ORDER BY); the value of column `ResultField`
    /// (1-based) of the chosen row, Null when cancelled. A statement that cannot be opened
    /// throws its error; the dialog is then not shown.
    rtl::Variant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                      pgStyle Style);

protected:
    void B_PesquisaClick(QObject* sender);
    void DBGrid1KeyDown(QObject* sender, ui::KeyArgs& key);
};

extern TF_PesquisaGlobal2* F_PesquisaGlobal2;

} // namespace korva
