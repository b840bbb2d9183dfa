// The print window base: tool bar with Preview, Print and Exit, the one-run-at-a-time guard.
#pragma once

#include "platform/ui/events.h"
#include "platform/ui/form.h"

#include <QPrinter>
#include <memory>

namespace korva {

/// The base of printable report windows. Its stored layout has the tool bar with B_Visualiza
/// (preview), B_Imprime (print) and B_Sair (close), and the context menu PopupMenu1 whose items
/// Visualiza1 (Ctrl+L), Imprime1 (Ctrl+P) and Sair1 (Esc) click the matching button, so they
/// obey the same access check and guard.
///
/// Contract with a derived window (a child): its complete stored layout binds B_Visualiza and
/// B_Imprime to its own Preview and Print handlers (one handler may serve both and tell them
/// apart by the sender, always the button clicked), and binds the window's Create, Show and
/// KeyPress to FormCreate, FormShow and FormKeyPress. At creation the base takes the two
/// handlers (EventoVisualizaFilho, EventoImprimeFilho) and binds the buttons to
/// ChamaVisualizaFilho / ChamaImprimeFilho, which take the focus off the current control (its
/// exit handling runs first), refuse silently while a run is under way, and run the child's
/// handler with BotaoClicado set, clearing it however the handler ends. The child must not
/// rebind the buttons after creation; a child that handles Show calls FormShow first.
///
/// On show, both buttons are enabled by the "print" right of the window (VerificaAcesso with
/// the window's object name). Enter moves the focus on (a memo included; a data grid advances
/// its column).
class TF_Print_Form : public ui::Form {
    Q_OBJECT
public:
    /// The base with its own stored layout, bound.
    explicit TF_Print_Form(QWidget* parent = nullptr);
    ~TF_Print_Form() override;

    /// True exactly while a child's Preview or Print handler runs.
    bool botaoClicado() const { return BotaoClicado; }

protected:
    /// For a child: registers the base's handlers; the child builds its complete stored layout,
    /// registers its own handlers and calls bindLayout().
    struct ChildLayout {};
    TF_Print_Form(ChildLayout, QWidget* parent);

    void FormCreate(QObject* sender);
    void FormShow(QObject* sender);
    void FormKeyPress(QObject* sender, ui::KeyArgs& key);
    void B_SairClick(QObject* sender);
    void B_VisualizaClick(QObject* sender);
    void B_ImprimeClick(QObject* sender);
    /// Opens the printer dialog (page ranges allowed) and ignores its answer; for a child with a
    /// printer-setup button.
    void B_ConfiguraClick(QObject* sender);
    void ChamaVisualizaFilho(ui::EventArgs& args);
    void ChamaImprimeFilho(ui::EventArgs& args);
    void Visualiza1Click(QObject* sender);
    void Imprime1Click(QObject* sender);
    void Sair1Click(QObject* sender);

    /// The printer that PrintDialog1 sets up.
    QPrinter& printer();

private:
    void registerHandlers();
    void runChild(const ui::Handler& child, ui::EventArgs& args);

    bool BotaoClicado = false;
    ui::Handler EventoVisualizaFilho;
    ui::Handler EventoImprimeFilho;
    std::unique_ptr<QPrinter> PrintDialog1;
};

} // namespace korva
