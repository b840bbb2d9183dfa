// The error dialog and Translate.
#include "errors/erro.h"

#include "errors/processar_contabilizacao_inconsistencia.h"
#include "platform/data/query.h"
#include "platform/ui/application.h"
#include "platform/ui/guard.h"
#include "session/module_settings.h"
#include "session/routines.h"
#include "ui_erro.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>

namespace korva {

// A QPointer turns null by itself when the dialog is destroyed, so it cannot be left dangling.
QPointer<TF_Erro> F_Erro;

namespace {

// Translate looks for this text anywhere in a message, with case respected.
const QString marcaContabil = QStringLiteral("CTB_ONLINE");

// Runs one statement on a transient query on Data_Base.
void executaNoServidor(const QString& sql) {
    data::Query query;
    query.setDatabaseName(QString::fromLatin1(databaseAlias));
    query.setSql({sql});
    query.execSql();
}

// Throws instead of returning null, so callers can use the result directly. Cleanup code that must
// not throw asks current() itself.
ui::Application& application() {
    ui::Application* app = ui::Application::current();
    if (!app)
        throw rtl::Error(QStringLiteral("No module application object exists"));
    return *app;
}

} // namespace

// The layout object is local and goes away here. The widgets it made live on under the form, so
// only the pointer to the memo is kept.
TF_Erro::TF_Erro(QWidget* parent) : ui::Form(parent) {
    Ui::TF_Erro layout;
    layout.setupUi(this);
    Memo1 = layout.Memo1;
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    registerHandler(QStringLiteral("SpeedButton1Click"), &TF_Erro::SpeedButton1Click);
    registerHandler(QStringLiteral("Copiarinformaestcnicas1Click"),
                    &TF_Erro::Copiarinformaestcnicas1Click);
    bindLayout();
}

TF_Erro::~TF_Erro() = default;

void TF_Erro::showEvent(QShowEvent* event) {
    // Centres the dialog in the part of the primary screen left free by panels. For a free area of
    // 1920 x 1040 at the origin and a dialog of 400 x 200, it moves to (760, 420).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    ui::Form::showEvent(event);
}

// Chooses between the two ways to report an error. A message with the accounting marker opens the
// window of inconsistencies, and any other is translated and shown in this dialog.
void TF_Erro::Translate(QObject*, const std::exception& error) {
    const QString mensagem = ui::errorMessage(error);
    if (mensagem.contains(marcaContabil, Qt::CaseSensitive))
        processarInconsistencias();
    else
        exibirMensagem(mensagem);
}

void TF_Erro::processarInconsistencias() {
    // The pieces are joined without line breaks, so the leading blanks are what separates BEGIN
    // from the next word.
    executaNoServidor(
        QStringLiteral("BEGIN") +
        QStringLiteral("  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;") +
        QStringLiteral("END;"));
    // Holds an error from the window until the window is released and the server's records are
    // cleared. Rethrowing at once would skip both.
    std::exception_ptr falha;
    try {
        ui::Application& app = application();
        app.createForm(F_ProcessarContabilizacaoInconsistencia);
        TF_ProcessarContabilizacaoInconsistencia& janela = *F_ProcessarContabilizacaoInconsistencia;
        // Closing first makes open() read the rows again, even if the form had already opened the
        // query.
        janela.Q_Inconsistencia.close();
        janela.Q_Inconsistencia.open();
        if (janela.Q_Inconsistencia.recordCount() > 0)
            janela.showModal();
    } catch (...) {
        falha = std::current_exception();
    }
    // The pointer is null when the form could not be created, and then there is nothing to
    // release.
    if (TF_ProcessarContabilizacaoInconsistencia* janela =
            F_ProcessarContabilizacaoInconsistencia) {
        // The global is cleared before the release, so no other code finds a window that is about
        // to go.
        F_ProcessarContabilizacaoInconsistencia = nullptr;
        // Calls current() and not application(), whose exception would skip the clearing below and
        // lose the stored error.
        if (ui::Application* app = ui::Application::current())
            app->release(janela);
        else
            janela->deleteLater();
    }
    executaNoServidor(
        QStringLiteral("BEGIN") +
        QStringLiteral("  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;") +
        QStringLiteral("  DELETE KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;") +
        QStringLiteral("END;"));
    if (falha)
        std::rethrow_exception(falha);
}

void TF_Erro::exibirMensagem(const QString& mensagem) {
    // Kept before the translation, because technicalInformation() needs the untranslated text.
    sMensagemTecnica = mensagem;
    QString traducao;
    try {
        data::Query query;
        query.setDatabaseName(QString::fromLatin1(databaseAlias));
        query.setSql(
            {QStringLiteral("select korva.pkg_erro.mensagem_erro(:1) mensagem from dual")});
        // The message is bound as a parameter, so quotes inside it cannot break the statement.
        query.paramByName(QStringLiteral("1")).setAsString(mensagem);
        query.open();
        traducao = query.fieldByName(QStringLiteral("mensagem")).asString();
    } catch (const std::exception& erroDaTraducao) {
        // The translation is the role's like everything else: a session without the role
        // cannot even ask for it, and the server's bare "insufficient privileges" would hide
        // the one thing to fix.
        if (!isRoleRefusal(erroDaTraducao))
            throw;
        // Only a role refusal gets this replacement text. Other errors of the translation go on to
        // the caller, and the dialog is not shown.
        traducao = rolePasswordMessage();
    }
    // The memo keeps lines; whatever break the server used becomes one line break.
    traducao.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The pairs must be replaced first, or "\r\n" would turn into two line breaks. With this order
    // "a\r\nb\rc" becomes three lines.
    traducao.replace(u'\r', u'\n');
    Memo1->setPlainText(traducao);
    showModal();
}

void TF_Erro::SpeedButton1Click(QObject*) {
    setModalResult(ui::ModalResult::Ok);
}

// The memo gives back "\n" alone, and this restores "\r\n" to match the breaks that
// technicalInformation() adds.
QString TF_Erro::memoText() const {
    return Memo1->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
}

// Puts the shown text under the first heading, then a blank line, then the original message under
// the second.
QString TF_Erro::technicalInformation() const {
    const QString fimDeLinha = QStringLiteral("\r\n");
    return QStringLiteral("****** Mensagem Exibida ******") + fimDeLinha + memoText() + fimDeLinha +
           fimDeLinha + QStringLiteral("****** Mensagem Técnica ******") + fimDeLinha +
           sMensagemTecnica + fimDeLinha;
}

void TF_Erro::Copiarinformaestcnicas1Click(QObject*) {
    application().messages().setClipboardText(technicalInformation());
}

} // namespace korva
