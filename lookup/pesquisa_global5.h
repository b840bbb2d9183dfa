// The word-search lookup dialog TF_PesquisaGlobal5: tool-bar search button, initial order,
// one-row acceptance.
#pragma once

#include "lookup/word_search_lookup.h"

namespace korva {

/// Word-search lookup whose tool-bar button B_Localiza is enabled while there is a search text;
/// it can sort by a named column from the start, hides a ROWID column, and a search that finds
/// exactly one row accepts it at once. Operators start with "Iniciado".
class TF_PesquisaGlobal5 : public WordSearchLookup {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);

    /// As TF_PesquisaGlobal2::Open; a non-empty `OrderField` sorts by that column from the start.
    rtl::Variant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                      pgStyle Style, const QString& OrderField);

protected:
    void B_LocalizaClick(QObject* sender);
    void Word_SearchChange(QObject* sender);
};

extern TF_PesquisaGlobal5* F_PesquisaGlobal5;

} // namespace korva
