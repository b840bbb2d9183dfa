// TF_Erro: the module-wide error handler, its error dialog and the server's message translation.
#pragma once

#include "platform/ui/form.h"

#include <QPointer>
#include <exception>

class QPlainTextEdit;

namespace korva {

/// The error dialog and the application object's exception handler.
///
/// Translate(sender, e) takes one of two branches by the message M of `e`:
///   - M contains "CTB_ONLINE" (case-sensitive): the server records the accounting
///     inconsistencies, the inconsistency window lists them when there are any (modally), then
///     the server clears them. The clearing runs whatever happened after the recording, also
///     when the window failed; it does not run when the recording itself failed. No dialog; the
///     technical message is left as it was.
///   - otherwise: M becomes the technical message, the server function
///     korva.pkg_erro.mensagem_erro(M) gives the text the memo shows, and the dialog runs
///     modally. When the translation fails, its error leaves Translate and the dialog is not
///     shown (the technical message is already M; the memo keeps the previous text).
/// Every statement runs on a transient query on Data_Base, released also on failure. Errors of
/// Translate's own statements leave it for the caller (the application object shows them in the
/// standard error box).
///
/// The dialog is borderless and centred; OK, Enter and the memo's context menu item "Fechar"
/// close it; "Copiar informações técnicas" puts both texts on the clipboard through the
/// application object.
class TF_Erro : public ui::Form {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* parent = nullptr);
    ~TF_Erro() override;

    void Translate(QObject* sender, const std::exception& error);
    void SpeedButton1Click(QObject* sender);
    void Copiarinformaestcnicas1Click(QObject* sender);

    /// The technical message: the message of the last ordinary error handled.
    const QString& mensagemTecnica() const { return sMensagemTecnica; }
    QPlainTextEdit* memo() const { return Memo1; }
    /// The memo's content as displayed, line breaks as CR LF.
    QString memoText() const;
    /// The clipboard text of "Copiar informações técnicas": five entries, each ended by CR LF.
    QString technicalInformation() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void processarInconsistencias();
    void exibirMensagem(const QString& mensagem);

    QPlainTextEdit* Memo1 = nullptr;
    QString sMensagemTecnica;
};

/// The one error dialog of the module, from start-up to LibExit; null outside.
extern QPointer<TF_Erro> F_Erro;

} // namespace korva
