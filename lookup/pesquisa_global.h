// The single-table lookup dialog: a caller's SELECT searched by a word, the key of the chosen row.
#pragma once

#include "platform/data/query.h"
#include "platform/rtl/variant.h"
#include "platform/ui/form.h"

#include <memory>
#include <vector>

namespace korva {

/// Modal lookup over a statement that the caller writes into Query. The caller, before each
/// Open(): clears Query->sql() (clearSql()) and adds the lines of a complete SELECT, which holds
/// the parameter :wordsearch when WordSearch is true; sets ResultField (1-based key column) and
/// WordSearch. Open() shows the rows, lets the user search (the word upper-cased, matched by
/// content, start or end) and sort by a title click, and returns the key of the chosen row, or
/// Null when the user cancels. Results (read with GetResults) change only when the user accepts.
/// The query is closed when Open() returns.
class TF_PesquisaGlobal : public ui::Form {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal() override;

    data::Query* Query;           // owned by the dialog; the caller writes its statement
    int ResultField = 1;          // 1-based key column
    bool WordSearch = true;       // show the search panel and fill :wordsearch
    QWidget* TableForm = nullptr; // kept for callers; the dialog never reads it

    /// Runs the lookup; the key of the chosen row, Null when cancelled or the grid was empty.
    rtl::Variant Open();
    /// Column `index` (1-based) of the row chosen by the last accepted Open(). An index outside
    /// that row's columns throws rtl::Error.
    rtl::Variant GetResults(int index) const;

protected:
    void FormShow(QObject* sender);
    void B_PesquisaClick(QObject* sender);
    void B_OKClick(QObject* sender);
    void B_CancelaClick(QObject* sender);
    void DBGrid1DblClick(QObject* sender);
    void DBGrid1TitleClick(QObject* sender, int column);
    void Pesquisar1Click(QObject* sender);
    void OK1Click(QObject* sender);
    void Cancela1Click(QObject* sender);
    void Pesquisar2Click(QObject* sender);

private:
    /// The search word as the parameter gets it: upper-cased (a to z), trimmed, with the
    /// percent signs of the chosen mode.
    QString preparedWord() const;
    void fillWordSearch();
    void reopen();

    std::unique_ptr<data::Query> ownedQuery_;
    std::vector<rtl::Variant> Results;
};

/// The module's instance: null before start-up and after LibExit.
extern TF_PesquisaGlobal* F_PesquisaGlobal;

} // namespace korva
