// The plain window base, and the Enter key and start-up step the window bases share.
#include "print/global_form5.h"

#include "platform/ui/application.h"
#include "platform/ui/data_grid.h"
#include "ui_global_form5.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace korva {

// Lets Enter walk through a window's controls by looking at the type of the active one, runs
// queued messages on request, and builds the plain dialog window from its stored layout.
void enterAsTab(ui::Form& window, ui::KeyArgs& key, MemoEnter memo) {
    if (key.key != Qt::Key_Return && key.key != Qt::Key_Enter)
        return;
    QWidget* control = window.activeControl();
    if (auto* grid = qobject_cast<ui::DataGrid*>(control)) {
        const int column = grid->selectedColumn();
        // With four columns, 2 goes to 3 and 3 wraps to 0.
        grid->setSelectedColumn(column >= grid->columnCount() - 1 ? 0 : column + 1);
        return;
    }
    const bool isMemo = qobject_cast<QPlainTextEdit*>(control) || qobject_cast<QTextEdit*>(control);
    if (isMemo && memo == MemoEnter::NewLine)
        return;
    key.handled = true;
    window.selectNextControl(true);
}

void processPendingMessages() {
    if (auto* app = ui::Application::current())
        app->processMessages();
    else
        QCoreApplication::processEvents();
}

TF_Global_Form5::TF_Global_Form5(QWidget* parent) : ui::Form(parent) {
    // May be local: the widgets setupUi creates belong to the window and outlive this object.
    Ui::TF_Global_Form5 layout;
    layout.setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    bindLayout();
}

// Sets neither layout nor window flags; the derived constructor must build and bind its own.
TF_Global_Form5::TF_Global_Form5(ChildLayout, QWidget* parent) : ui::Form(parent) {}

} // namespace korva
