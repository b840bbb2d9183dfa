// The print window base.
#include "print/print_form.h"

#include "platform/rtl/errors.h"
#include "platform/ui/application.h"
#include "platform/ui/speed_button.h"
#include "print/global_form5.h"
#include "session/routines.h"
#include "ui_print_form.h"

namespace korva {

// Builds a print window and puts each Preview or Print run behind one guard. The constructor
// registers the handlers by name before bindLayout() connects the stored layout to them.
// FormCreate then swaps the click handlers of the two buttons for wrappers that end in runChild,
// which runs the saved handler with BotaoClicado set. The menu handlers click the buttons instead
// of calling the work directly, so they take that same path.
TF_Print_Form::TF_Print_Form(QWidget* parent) : ui::Form(parent) {
    Ui::TF_Print_Form layout;
    layout.setupUi(this);
    registerHandlers();
    bindLayout();
}

TF_Print_Form::TF_Print_Form(ChildLayout, QWidget* parent) : ui::Form(parent) {
    registerHandlers();
}

TF_Print_Form::~TF_Print_Form() = default;

void TF_Print_Form::registerHandlers() {
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    registerHandler(QStringLiteral("FormCreate"), &TF_Print_Form::FormCreate);
    registerHandler(QStringLiteral("FormShow"), &TF_Print_Form::FormShow);
    registerHandler(QStringLiteral("FormKeyPress"), &TF_Print_Form::FormKeyPress);
    registerHandler(QStringLiteral("B_SairClick"), &TF_Print_Form::B_SairClick);
    registerHandler(QStringLiteral("B_VisualizaClick"), &TF_Print_Form::B_VisualizaClick);
    registerHandler(QStringLiteral("B_ImprimeClick"), &TF_Print_Form::B_ImprimeClick);
    registerHandler(QStringLiteral("B_ConfiguraClick"), &TF_Print_Form::B_ConfiguraClick);
    registerHandler(QStringLiteral("Visualiza1Click"), &TF_Print_Form::Visualiza1Click);
    registerHandler(QStringLiteral("Imprime1Click"), &TF_Print_Form::Imprime1Click);
    registerHandler(QStringLiteral("Sair1Click"), &TF_Print_Form::Sair1Click);
}

// The saved handlers must be read before setHandler replaces them. Read afterwards, they would be
// the wrappers themselves, and runChild would call back into itself instead of reaching the
// child's code.
void TF_Print_Form::FormCreate(QObject*) {
    processPendingMessages();
    auto* visualiza = component<ui::SpeedButton>(QStringLiteral("B_Visualiza"));
    auto* imprime = component<ui::SpeedButton>(QStringLiteral("B_Imprime"));
    EventoVisualizaFilho = handler(visualiza, ui::Event::Click);
    EventoImprimeFilho = handler(imprime, ui::Event::Click);
    setHandler(visualiza, ui::Event::Click, [this](ui::EventArgs& a) { ChamaVisualizaFilho(a); });
    setHandler(imprime, ui::Event::Click, [this](ui::EventArgs& a) { ChamaImprimeFilho(a); });
    BotaoClicado = false;
}

void TF_Print_Form::FormShow(QObject*) {
    const QString janela = objectName();
    // The right is looked up under the object name, so a derived window is granted or refused
    // under its own name, with one answer for both buttons.
    component<ui::SpeedButton>(QStringLiteral("B_Imprime"))
        ->setEnabled(VerificaAcesso(QStringLiteral("print"), janela));
    component<ui::SpeedButton>(QStringLiteral("B_Visualiza"))
        ->setEnabled(VerificaAcesso(QStringLiteral("print"), janela));
}

void TF_Print_Form::FormKeyPress(QObject*, ui::KeyArgs& key) {
    enterAsTab(*this, key, MemoEnter::MovesFocus);
}

void TF_Print_Form::B_SairClick(QObject*) {
    close();
}

// They stand for the child's actions until a child supplies its own.
void TF_Print_Form::B_VisualizaClick(QObject*) {}
void TF_Print_Form::B_ImprimeClick(QObject*) {}

void TF_Print_Form::B_ConfiguraClick(QObject*) {
    if (auto* app = ui::Application::current())
        app->messages().runPrintDialog(printer(), true, {QStringLiteral("pdf")});
}

// Hands out the same object for the life of the window, so what the printer dialog sets is still
// there when a child prints with it.
QPrinter& TF_Print_Form::printer() {
    // Made on first use: setting up a printer may ask the print system.
    if (!PrintDialog1)
        PrintDialog1 = std::make_unique<QPrinter>();
    return *PrintDialog1;
}

void TF_Print_Form::ChamaVisualizaFilho(ui::EventArgs& args) {
    runChild(EventoVisualizaFilho, args);
}

void TF_Print_Form::ChamaImprimeFilho(ui::EventArgs& args) {
    runChild(EventoImprimeFilho, args);
}

// Both buttons share the one flag, so a preview under way also blocks a print.
void TF_Print_Form::runChild(const ui::Handler& child, ui::EventArgs& args) {
    // The current control's exit handling (a code edit's validation) runs before the action;
    // its own failure is shown by the guard of that handler and does not stop the run.
    setActiveControl(nullptr);
    // Tested before the Clear object exists: a refused second click leaves without resetting the
    // flag, which still belongs to the first run.
    if (BotaoClicado)
        rtl::abortSilently();
    BotaoClicado = true;
    // The destructor resets the flag on a normal return and on an exception alike. Without it, one
    // failed run would leave both buttons refusing.
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{BotaoClicado};
    if (child) {
        ui::Handler run = child; // the child may not rebind, but a copy costs nothing
        run(args);
    }
}

void TF_Print_Form::Visualiza1Click(QObject*) {
    component<ui::SpeedButton>(QStringLiteral("B_Visualiza"))->click();
}

void TF_Print_Form::Imprime1Click(QObject*) {
    component<ui::SpeedButton>(QStringLiteral("B_Imprime"))->click();
}

void TF_Print_Form::Sair1Click(QObject*) {
    component<ui::SpeedButton>(QStringLiteral("B_Sair"))->click();
}

} // namespace korva
