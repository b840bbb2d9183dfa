// The word-search lookup dialog TF_PesquisaGlobal5.
#include "lookup/pesquisa_global5.h"

#include "platform/ui/speed_button.h"
#include "ui_pesquisa_global5.h"

#include <QLineEdit>

namespace korva {

// Word-search dialog built on WordSearchLookup, which does the searching behind openLookup() and
// search(); this class adds its own layout, passes the order field on and keeps the B_Localiza
// button in step with the search text.
TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent)
    : WordSearchLookup(Variant{QStringLiteral("B_Localiza"), true, true, true}, parent) {
    Ui::TF_PesquisaGlobal5 layout;
    layout.setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    attachGrid();
    registerSharedHandlers();
    registerHandler(QStringLiteral("B_LocalizaClick"), &TF_PesquisaGlobal5::B_LocalizaClick);
    registerHandler(QStringLiteral("Word_SearchChange"), &TF_PesquisaGlobal5::Word_SearchChange);
    bindLayout();
}

rtl::Variant TF_PesquisaGlobal5::Open(const QString& SQL, int resultField, int DefaultField,
                                      int DefaultOperator, pgStyle Style,
                                      const QString& OrderField) {
    return openLookup(SQL, resultField, DefaultField, DefaultOperator, Style, OrderField);
}

void TF_PesquisaGlobal5::B_LocalizaClick(QObject*) {
    search();
}

// The text is tested untrimmed, so a single space already enables the button; emptying the box
// disables it.
void TF_PesquisaGlobal5::Word_SearchChange(QObject*) {
    component<ui::SpeedButton>(QStringLiteral("B_Localiza"))
        ->setEnabled(!component<QLineEdit>(QStringLiteral("Word_Search"))->text().isEmpty());
}

} // namespace korva
