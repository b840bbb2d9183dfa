// The word-search lookup dialog TF_PesquisaGlobal2.
#include "lookup/pesquisa_global2.h"

#include "platform/ui/speed_button.h"
#include "ui_pesquisa_global2.h"

namespace korva {

// Word-search dialog built on WordSearchLookup: the constructor sets up the layout and handlers,
// while Open() and the search button hand over to the base class through openLookup() and
// search().
TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent)
    : WordSearchLookup(Variant{QStringLiteral("B_Pesquisa"), false, false, false}, parent) {
    Ui::TF_PesquisaGlobal2 layout;
    layout.setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    attachGrid();
    registerSharedHandlers();
    registerHandler(QStringLiteral("B_PesquisaClick"), &TF_PesquisaGlobal2::B_PesquisaClick);
    registerHandler(QStringLiteral("DBGrid1KeyDown"), &TF_PesquisaGlobal2::DBGrid1KeyDown);
    bindLayout();
}

rtl::Variant TF_PesquisaGlobal2::Open(const QString& SQL, int resultField, int DefaultField,
                                      int DefaultOperator, pgStyle Style) {
    return openLookup(SQL, resultField, DefaultField, DefaultOperator, Style, QString());
}

void TF_PesquisaGlobal2::B_PesquisaClick(QObject*) {
    search();
}

// Enter in the grid accepts through B_OK, whether it comes from the main key (Key_Return) or the
// keypad (Key_Enter). Setting handled reports the key as dealt with here.
void TF_PesquisaGlobal2::DBGrid1KeyDown(QObject*, ui::KeyArgs& key) {
    if (key.key == Qt::Key_Return || key.key == Qt::Key_Enter) {
        key.handled = true;
        component<ui::SpeedButton>(QStringLiteral("B_OK"))->click();
    }
}

} // namespace korva
