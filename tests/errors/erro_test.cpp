// The error handler: both branches of Translate, the dialog, its clipboard text and its failures.
#include "errors/processar_contabilizacao_inconsistencia.h"
#include "platform/data/database_error.h"
#include "platform/rtl/errors.h"
#include "platform/ui/speed_button.h"
#include "tests/errors/errors_fixture.h"
#include "tests/errors/fault_driver.h"

#include "platform/ui/data_grid.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QtTest/QTest>

namespace korva::test {
namespace {

// Sends errors through app->handleException and checks both paths of TF_Erro::Translate. An
// ordinary message is translated by a server function and shown in the modal dialog; one
// containing CTB_ONLINE in capitals has the inconsistencies recorded, listed in a window of their
// own and then cleared. Callbacks queued with queueModal play the user while a form is open, and
// the recorded statements let the tests check the exact SQL and its order. An exception that
// escapes Translate ends in the standard error box.
const QString translationSql =
    QStringLiteral("select korva.pkg_erro.mensagem_erro(:1) mensagem from dual");
// Compared as a whole with the recorded SQL, so even the double space after BEGIN counts.
const QString recordSql =
    QStringLiteral("BEGIN  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;");
const QString clearSql =
    QStringLiteral("BEGIN  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
                   "KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;");
// Only the start of the statement: filter() finds it as a substring of the full query.
const QString inconsistencySelect = QStringLiteral("select i.*,");

using ErroTest = ErrorsFixture;

TEST_F(ErroTest, TheDialogHasItsStoredLayout) {
    // This name is also what modalRuns() reports when the dialog is shown.
    EXPECT_EQ(erro->objectName(), QStringLiteral("F_Erro"));
    EXPECT_EQ(erro->size(), QSize(479, 208));
    EXPECT_TRUE(erro->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(erro->isVisible());
    EXPECT_TRUE(erro->memo()->isReadOnly());
    EXPECT_TRUE(erro->memo()->toPlainText().isEmpty());
    EXPECT_EQ(erro->memo()->geometry(), QRect(159, 71, 305, 90));
    auto* ok = erro->component<ui::SpeedButton>(QStringLiteral("SpeedButton1"));
    EXPECT_EQ(ok->text(), QStringLiteral("&OK"));
    EXPECT_EQ(ok->geometry(), QRect(270, 169, 100, 25));
    auto* menu = erro->component<QMenu>(QStringLiteral("PopupMenu1"));
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Copiar informações técnicas"));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Fechar"));
    EXPECT_EQ(menu->actions()[1]->shortcut(), QKeySequence(Qt::Key_Return));
    for (const char* image : {"Image1", "Image2"})
        EXPECT_FALSE(erro->component<QLabel>(QString::fromLatin1(image))->pixmap().isNull())
            << image;
}

TEST_F(ErroTest, AnOrdinaryErrorShowsTheServersTranslationModally) {
    struct Case {
        const char* name;
        QString message;
        QString shown;
    };
    // Covers what the server makes of a message: a known code gets a fixed text, an application
    // error loses its code and its ORA-06512 line, and text without a code is trimmed. The marker
    // in lower case stays on this path. Blanks translate to null, yet the dialog still opens, with
    // an empty memo.
    const Case cases[] = {
        {"known code", QStringLiteral("ORA-00001: unique constraint (X) violated"),
         QStringLiteral("Registro já cadastrado: a chave informada já existe.")},
        {"application error",
         QStringLiteral("ORA-20001: Empresa inexistente\nORA-06512: at line 1"),
         QStringLiteral("Empresa inexistente")},
        {"marker in lower case", QStringLiteral("ctb_online: falhou"),
         QStringLiteral("ctb_online: falhou")},
        {"no code", QStringLiteral("  Falha local  "), QStringLiteral("Falha local")},
        {"translation is null", QStringLiteral("   "), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages->clearRecord();
        recordedStatements().clear();
        QString shownDuringRun;
        // The memo is read while the dialog is open, which proves that it was filled before the
        // user saw it and not afterwards.
        messages->queueModal([&](ui::Form& form) {
            shownDuringRun = static_cast<TF_Erro&>(form).memo()->toPlainText();
            return ui::ModalResult::None;
        });
        app->handleException(rtl::Error(c.message));
        ASSERT_EQ(messages->modalRuns(), std::vector<QString>{QStringLiteral("F_Erro")});
        EXPECT_EQ(shownDuringRun, c.shown);
        // The technical text is the message untouched: "  Falha local  " keeps the blanks that the
        // displayed text loses.
        EXPECT_EQ(erro->mensagemTecnica(), c.message);
        // Exactly one statement per error; the record was emptied at the start of the case.
        ASSERT_EQ(recordedStatements().size(), 1u);
        EXPECT_EQ(recordedStatements()[0].sql, translationSql);
        ASSERT_EQ(recordedStatements()[0].params.size(), 1u);
        EXPECT_EQ(recordedStatements()[0].params[0].name, QStringLiteral("1"));
        EXPECT_EQ(recordedStatements()[0].params[0].value.type(), rtl::VarType::UString);
        EXPECT_EQ(recordedStatements()[0].params[0].value.toString(), c.message);
        EXPECT_TRUE(messages->messages().empty()) << "no standard error box";
    }
}

TEST_F(ErroTest, OkEnterAndFecharEndTheDialogWithOk) {
    struct Case {
        const char* name;
        std::function<void(TF_Erro&)> close;
    };
    const Case cases[] = {
        {"OK button",
         [](TF_Erro& dialog) {
             dialog.component<ui::SpeedButton>(QStringLiteral("SpeedButton1"))->click();
         }},
        {"Enter in the memo",
         [](TF_Erro& dialog) { QTest::keyClick(dialog.memo(), Qt::Key_Return); }},
        {"keypad Enter", [](TF_Erro& dialog) { QTest::keyClick(dialog.memo(), Qt::Key_Enter); }},
        {"context menu Fechar",
         [](TF_Erro& dialog) { dialog.component<QAction>(QStringLiteral("Fechar1"))->trigger(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::ModalResult result = ui::ModalResult::None;
        messages->queueModal([&](ui::Form& form) {
            auto& dialog = static_cast<TF_Erro&>(form);
            // Qt delivers keys and shortcuts properly only to an active window, so the test waits
            // for activation before it puts the focus in the memo.
            dialog.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
            dialog.setActiveControl(dialog.memo());
            c.close(dialog);
            // Read straight after the action, so Ok can only come from the dialog's own handling;
            // the callback itself returns None.
            result = dialog.modalResult();
            return ui::ModalResult::None;
        });
        app->handleException(rtl::Error(QStringLiteral("ORA-01403: no data found")));
        EXPECT_EQ(result, ui::ModalResult::Ok);
        EXPECT_FALSE(erro->isVisible());
        EXPECT_EQ(erro->memo()->toPlainText(), QStringLiteral("Nenhum registro encontrado."));
    }
}

TEST_F(ErroTest, TheClipboardHoldsBothTextsEachLineEndedByCrLf) {
    struct Case {
        const char* name;
        QString message;
        QString expected;
    };
    // Each text ends with CR LF, and a blank line separates the two sections. Line breaks already
    // in the message are not doubled. With a null translation the displayed part is one empty
    // line, which gives three CR LF in a row after its heading, while the technical part keeps its
    // single blank.
    const Case cases[] = {
        {"one line each", QStringLiteral("ORA-01722: invalid number"),
         QStringLiteral("****** Mensagem Exibida ******\r\nNúmero inválido.\r\n\r\n"
                        "****** Mensagem Técnica ******\r\nORA-01722: invalid number\r\n")},
        {"two displayed lines", QStringLiteral("Linha um\r\nLinha dois"),
         QStringLiteral("****** Mensagem Exibida ******\r\nLinha um\r\nLinha dois\r\n\r\n"
                        "****** Mensagem Técnica ******\r\nLinha um\r\nLinha dois\r\n")},
        {"null translation", QStringLiteral(" "),
         QStringLiteral("****** Mensagem Exibida ******\r\n\r\n\r\n"
                        "****** Mensagem Técnica ******\r\n \r\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages->queueModal([](ui::Form& form) {
            form.component<QAction>(QStringLiteral("Copiarinformaestcnicas1"))->trigger();
            return ui::ModalResult::Ok;
        });
        app->handleException(rtl::Error(c.message));
        EXPECT_EQ(messages->clipboardText(), c.expected);
        // The copy also works after the dialog closed, from the texts it kept.
        messages->setClipboardText(QString());
        erro->Copiarinformaestcnicas1Click(nullptr);
        EXPECT_EQ(messages->clipboardText(), c.expected);
    }
}

TEST_F(ErroTest, AnAccountingErrorKeepsTheLastOrdinaryErrorsTexts) {
    // Gives the dialog known texts first, so that the later checks can tell kept from never set.
    app->handleException(rtl::Error(QStringLiteral("ORA-01722: invalid number")));
    const QString before = erro->technicalInformation();
    messages->clearRecord();
    app->handleException(rtl::Error(QStringLiteral("ORA-20900: CTB_ONLINE: 2 inconsistência(s)")));
    EXPECT_TRUE(messages->modalRuns().empty()) << "no dialog and no window without rows";
    // The accounting path stores neither the technical nor the displayed text, so a copy made now
    // still describes the earlier error.
    EXPECT_EQ(erro->mensagemTecnica(), QStringLiteral("ORA-01722: invalid number"));
    erro->Copiarinformaestcnicas1Click(nullptr);
    EXPECT_EQ(messages->clipboardText(), before);
}

TEST_F(ErroTest, TheSilentAbortShowsNothingAndRunsNothing) {
    app->handleException(rtl::SilentAbort());
    EXPECT_TRUE(messages->modalRuns().empty());
    EXPECT_TRUE(messages->messages().empty());
    // Not even the translation query may run for a silent abort.
    EXPECT_TRUE(recordedStatements().empty());
}

TEST_F(ErroTest, AFailedTranslationLeavesTheDialogUnshownAndKeepsTheMemo) {
    // Leaves a known text in the memo, so the check below can tell an untouched memo from an empty
    // one.
    app->handleException(rtl::Error(QStringLiteral("ORA-01403: no data found")));
    messages->clearRecord();
    // The fault is chosen by a piece of the SQL text, here one that occurs in translationSql.
    failStatementsContaining(QStringLiteral("pkg_erro"),
                             QStringLiteral("ORA-06550: PKG_ERRO.MENSAGEM_ERRO must be declared"));
    app->handleException(rtl::Error(QStringLiteral("ORA-00001: unique constraint violated")));
    EXPECT_TRUE(messages->modalRuns().empty());
    // Translate stores the technical text before it asks the server and fills the memo only after
    // the answer. After a failed translation the two therefore belong to different errors.
    EXPECT_EQ(erro->mensagemTecnica(), QStringLiteral("ORA-00001: unique constraint violated"));
    EXPECT_EQ(erro->memo()->toPlainText(), QStringLiteral("Nenhum registro encontrado."));
    // The translation's own error leaves Translate: the standard error box shows it.
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_EQ(messages->messages()[0].kind, ui::MessageKind::Error);
    EXPECT_EQ(messages->messages()[0].text,
              QStringLiteral("ORA-06550: PKG_ERRO.MENSAGEM_ERRO must be declared"));
}

// ---- the accounting branch -----------------------------------------------------------------

const std::vector<InconsistencyRow> twoRows = {
    {1, "05/03/2024", 12, "NFE", "1001", QStringLiteral("Família sem conta de estoque")},
    {1, "04/03/2024", 7, "REQ", "55", QStringLiteral("Saída sem objeto de custo")},
};

TEST_F(ErroTest, AccountingErrorListsTheInconsistenciesThenHasThemCleared) {
    leaveInconsistencies(twoRows);
    int rowsShown = -1;
    QString footer;
    // Runs while the window is open, the only time its global pointer is set; the test expects
    // null again once handleException returns.
    messages->queueModal([&](ui::Form& form) {
        auto& window = static_cast<TF_ProcessarContabilizacaoInconsistencia&>(form);
        EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia, &window);
        rowsShown = window.grid()->model()->rowCount();
        footer = window.footerText();
        window.component<ui::SpeedButton>(QStringLiteral("B_Sair"))->click();
        return ui::ModalResult::None;
    });
    // A DatabaseError takes the same path as the plain rtl::Error of the other tests: the text
    // decides, not the exception type.
    app->handleException(
        data::DatabaseError(QStringLiteral("ORA-20900: CTB_ONLINE: 2 inconsistência(s)")));
    EXPECT_EQ(messages->modalRuns(),
              std::vector<QString>{QStringLiteral("F_ProcessarContabilizacaoInconsistencia")});
    EXPECT_EQ(rowsShown, 2);
    EXPECT_EQ(footer, QStringLiteral("Total:2"));
    const QStringList sql = moduleStatements();
    ASSERT_GE(sql.size(), 3);
    // Recording has to come first, because the window lists what it recorded, and clearing last,
    // because the rows must last until the user has closed the window.
    EXPECT_EQ(sql.front(), recordSql);
    EXPECT_EQ(sql.back(), clearSql);
    EXPECT_EQ(sql.filter(inconsistencySelect).size(), 2) << "opened at creation and again";
    EXPECT_FALSE(sql.contains(translationSql));
    EXPECT_EQ(inconsistencyCount(), 0);
    EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia, nullptr);
    // The window is deleted through a posted event, and no event loop runs here to deliver it.
    // Without this call the window would still be counted among the forms.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(app->forms().size(), 1u) << "only the error dialog is left";
    EXPECT_TRUE(erro->mensagemTecnica().isEmpty());
}

TEST_F(ErroTest, AccountingErrorWithoutInconsistenciesShowsNoWindow) {
    // The marker counts anywhere in the message, not just at its start or after an ORA code.
    app->handleException(rtl::Error(QStringLiteral("xx CTB_ONLINE")));
    EXPECT_TRUE(messages->modalRuns().empty());
    const QStringList sql = moduleStatements();
    ASSERT_GE(sql.size(), 2);
    EXPECT_EQ(sql.front(), recordSql);
    // Clearing runs even though there was nothing to list.
    EXPECT_EQ(sql.back(), clearSql);
    EXPECT_EQ(sql.filter(inconsistencySelect).size(), 2) << "the window is still created";
    EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia, nullptr);
}

TEST_F(ErroTest, AccountingBranchFailures) {
    struct Case {
        const char* name;
        const char* failing;
        bool windowCreated;
        bool cleared;
    };
    // A failed recording stops everything, so both rows remain. If the window's query fails,
    // nothing is shown but the rows are still cleared. If clearing fails, the window has already
    // been shown and the rows remain; clearSql is then missing from the record, because a
    // statement made to fail is not recorded.
    const Case cases[] = {
        {"recording fails", "grava_inconsistencia", false, false},
        {"the window's query fails", "inconsistencia_contabilizacao i", false, true},
        {"clearing fails", "zera_inconsistencia", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        leaveInconsistencies(twoRows);
        messages->clearRecord();
        recordedStatements().clear();
        // The trailing " i" in the second case is the table alias of the window's query, which
        // keeps the fault away from the DELETE in clearSql on the same table.
        failStatementsContaining(QString::fromLatin1(c.failing),
                                 QStringLiteral("ORA-03113: falha"));
        app->handleException(rtl::Error(QStringLiteral("CTB_ONLINE")));
        // Lifted before the cleanup below and before the next case sets up its rows.
        stopFailingStatements();
        EXPECT_EQ(messages->modalRuns().size(), c.windowCreated ? 1u : 0u);
        EXPECT_EQ(moduleStatements().contains(clearSql), c.cleared);
        // The failure leaves Translate and reaches the standard error box; no error dialog.
        ASSERT_EQ(messages->messages().size(), 1u);
        EXPECT_EQ(messages->messages()[0].text, QStringLiteral("ORA-03113: falha"));
        // Whichever step fails, no pointer to a window is left behind.
        EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia, nullptr);
        EXPECT_EQ(inconsistencyCount(), c.cleared ? 0 : 2);
        // Two of the three cases leave their rows in place; removing them lets the next case start
        // with only the two it adds.
        hostRun(QStringLiteral("DELETE KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO"));
    }
}

} // namespace
} // namespace korva::test
