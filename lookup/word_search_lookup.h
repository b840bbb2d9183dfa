// The shared behaviour of the word-search lookup dialogs TF_PesquisaGlobal2 and TF_PesquisaGlobal5.
#pragma once

#include "lookup/pesquisa_global5_report.h"
#include "platform/grid/data_grid.h"
#include "platform/rtl/variant.h"
#include "platform/ui/form.h"

#include <memory>

namespace korva {

/// A modal lookup that takes the statement and its options as arguments of open(): the caller's
/// SELECT (without ORDER BY) is wrapped between the WHERE and ORDER BY marker lines, a search
/// replaces the line after the WHERE marker with a filter line (the column, operator and letter
/// case chosen), a title click replaces everything after the ORDER BY marker with an ascending
/// order on that column, and OK returns the key column of the current row (Null on cancel or an
/// empty grid). The derived dialogs build their stored layouts, which name the handlers below,
/// and say how they differ (Variant).
class WordSearchLookup : public ui::Form {
    Q_OBJECT
public:
    ~WordSearchLookup() override;

    int ResultField = 0;          // kept for callers; open() takes the value as an argument
    bool WordSearch = false;      // likewise
    QWidget* TableForm = nullptr; // likewise
    data::Query* Query;           // owned by the dialog

    QString Predicado(const QString& operador, const QString& valor) const;

protected:
    /// How a derived dialog differs from the shared behaviour.
    struct Variant {
        QString searchButton;      // B_Pesquisa or B_Localiza
        bool hideRowid = false;    // no ROWID column in the grid nor in the searchable list
        bool acceptOneRow = false; // a search that finds one row accepts it
        bool focusByTag = false;   // FormShow: search text (tag 1) or grid (tag 0)
    };
    WordSearchLookup(Variant variant, QWidget* parent);
    /// Registers the shared handlers; the derived constructor then builds and binds its layout.
    void registerSharedHandlers();
    /// Connects the grid to the query; after setupUi.
    void attachGrid();

    rtl::Variant openLookup(const QString& sql, int resultField, int defaultField,
                            int defaultOperator, pgStyle style, const QString& orderField);
    void search();

    void FormShow(QObject* sender);
    void B_OKClick(QObject* sender);
    void B_CancelaClick(QObject* sender);
    void DBGrid1DblClick(QObject* sender);
    void DBGrid1TitleClick(QObject* sender, int column);
    void Pesquisar1Click(QObject* sender);
    void OK1Click(QObject* sender);
    void Cancela1Click(QObject* sender);
    void Localizar1Click(QObject* sender);
    void Word_SearchKeyDown(QObject* sender, ui::KeyArgs& key);

private:
    void QueryAfterOpen();
    void clickSearchButton();

    Variant variant_;
    std::unique_ptr<data::Query> query_;
    int afterOpen_ = 0;
};

} // namespace korva
