// The single window base.
#include "print/single_form5.h"

#include "platform/ui/speed_button.h"
#include "ui_single_form5.h"

#include <QPalette>

namespace korva {

// Sets up a plain window that can be used as it is or derived from. Both constructors go through
// registerHandlers, which sets the window flags, the text colours and the named handlers. This one
// also builds the stored layout and binds it, in that order, because binding needs both the names
// and the components.
TF_Single_Form5::TF_Single_Form5(QWidget* parent) : TF_Global_Form5(ChildLayout{}, parent) {
    Ui::TF_Single_Form5 layout;
    layout.setupUi(this);
    registerHandlers();
    bindLayout();
}

TF_Single_Form5::TF_Single_Form5(ChildLayout, QWidget* parent)
    : TF_Global_Form5(ChildLayout{}, parent) {
    registerHandlers();
}

void TF_Single_Form5::registerHandlers() {
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // Starts from the window's current palette and replaces two text roles, so the other colours
    // stay as they were.
    QPalette black = palette();
    black.setColor(QPalette::WindowText, Qt::black);
    black.setColor(QPalette::Text, Qt::black);
    setPalette(black);
    registerHandler(QStringLiteral("FormCreate"), &TF_Single_Form5::FormCreate);
    registerHandler(QStringLiteral("FormKeyPress"), &TF_Single_Form5::FormKeyPress);
    registerHandler(QStringLiteral("B_SairClick"), &TF_Single_Form5::B_SairClick);
    registerHandler(QStringLiteral("Sair1Click"), &TF_Single_Form5::Sair1Click);
}

void TF_Single_Form5::FormCreate(QObject*) {
    processPendingMessages();
}

void TF_Single_Form5::FormKeyPress(QObject*, ui::KeyArgs& key) {
    enterAsTab(*this, key, MemoEnter::NewLine);
}

void TF_Single_Form5::B_SairClick(QObject*) {
    close();
}

void TF_Single_Form5::Sair1Click(QObject*) {
    component<ui::SpeedButton>(QStringLiteral("B_Sair"))->click();
}

} // namespace korva
