// The test windows.
#include "tests/module/test_windows.h"

#include "ui_test_print_child.h"
#include "ui_test_single_child.h"

namespace korva::test {

// Each window has its generated layout create the controls, then registers its handlers by name,
// and calls bindLayout last, once controls and names are both in place. The print child's handlers
// write to log before they run a test's callback.
TestPrintChild::TestPrintChild() : TF_Print_Form(ChildLayout{}, nullptr) {
    Ui::TestPrintChild layout;
    layout.setupUi(this);
    registerHandler(QStringLiteral("ChildPreview"), &TestPrintChild::ChildPreview);
    registerHandler(QStringLiteral("ChildPrint"), &TestPrintChild::ChildPrint);
    registerHandler(QStringLiteral("Edit_CodigoExit"), &TestPrintChild::Edit_CodigoExit);
    bindLayout();
}

// sender must not be null, as its object name becomes part of the entry.
void TestPrintChild::ChildPreview(QObject* sender) {
    log << QStringLiteral("preview:") + sender->objectName();
    if (action)
        action(sender);
}

void TestPrintChild::ChildPrint(QObject* sender) {
    log << QStringLiteral("print:") + sender->objectName();
    if (action)
        action(sender);
}

// Without onExit the log stays untouched too.
void TestPrintChild::Edit_CodigoExit(QObject*) {
    if (!onExit)
        return;
    log << QStringLiteral("exit");
    onExit();
}

TestSingleChild::TestSingleChild() : TF_Single_Form5(ChildLayout{}, nullptr) {
    Ui::TestSingleChild layout;
    layout.setupUi(this);
    registerHandler(QStringLiteral("Edit_CodigoExit"), &TestSingleChild::Edit_CodigoExit);
    bindLayout();
}

} // namespace korva::test
