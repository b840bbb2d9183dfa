// Windows derived from the window bases for the tests, logging what their handlers do.
#pragma once

#include "print/print_form.h"
#include "print/single_form5.h"

#include <QStringList>
#include <functional>

namespace korva::test {

/// A print window child: B_Visualiza runs ChildPreview, B_Imprime ChildPrint; each logs
/// "preview:<sender>" / "print:<sender>" and then runs `action`, if set. Edit_Codigo's exit
/// logs "exit" and runs `onExit` when that is set. Its name is F_Relatorio_Movimentacao, so the
/// demo user may print it.
class TestPrintChild : public TF_Print_Form {
    Q_OBJECT
public:
    TestPrintChild();
    QStringList log;
    std::function<void(QObject* sender)> action;
    std::function<void()> onExit;

private:
    void ChildPreview(QObject* sender);
    void ChildPrint(QObject* sender);
    void Edit_CodigoExit(QObject* sender);
};

/// A single window child with the same controls (an edit, a memo, a grid, another edit).
class TestSingleChild : public TF_Single_Form5 {
    Q_OBJECT
public:
    TestSingleChild();
    void Edit_CodigoExit(QObject*) {}
};

} // namespace korva::test
