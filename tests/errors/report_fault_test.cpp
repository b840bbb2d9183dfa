// A server failure in the middle of a movement report run: the error dialog, a preview that lets
// go cleanly, and a second run that works.
#include "platform/data/query.h"
#include "platform/report/report.h"
#include "platform/report/viewer.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/speed_button.h"
#include "print/preview.h"
#include "report_movement/relatorio_movimentacao.h"
#include "tests/errors/errors_fixture.h"
#include "tests/errors/fault_driver.h"
#include "tests/report_movement/movement_fixture.h"

#include <QCoreApplication>
#include <algorithm>
#include <QPlainTextEdit>

namespace korva::test {
namespace {

// Makes a server function fail while a movement report is being generated and checks that the
// application recovers. SetUp adds the ledger, then opens the report window for March 2024. Each
// case runs preview() twice: once with a fault set, which must end in the error dialog with the
// preview released, and once without it, which must produce pages.
class ReportFaultTest : public ErrorsFixture {
protected:
    void SetUp() override {
        addMovementLedger();
        ErrorsFixture::SetUp();
        window = app->constructForm<TF_Relatorio_Movimentacao>();
        window->show();
        window->findChild<ui::DateEdit*>(QStringLiteral("Edit_Data_Inicial"))
            ->setDate(QDate(2024, 3, 1));
        window->findChild<ui::DateEdit*>(QStringLiteral("Edit_Data_Final"))
            ->setDate(QDate(2024, 3, 31));
    }

    /// Clicks Preview; the preview window, once shown, waits for its generation to end.
    void preview() {
        // Queued before the click, because the click is what opens the preview and runs this
        // callback.
        messages->queueModal([this](ui::Form& form) {
            auto& shown = static_cast<TF_Preview&>(form);
            // Generation goes on through the event loop, so events have to be processed while
            // waiting or it would never finish.
            while (shown.viewer()->isBusy())
                QCoreApplication::processEvents();
            // Stays at its old value when the callback does not run, so the tests reset it before
            // they rely on it.
            pagesSeen = window->ppReport1().pages().pageCount();
            return ui::ModalResult::Cancel;
        });
        window->findChild<ui::SpeedButton*>(QStringLiteral("B_Visualiza"))->click();
    }

    TF_Relatorio_Movimentacao* window = nullptr;
    int pagesSeen = 0;
};

TEST_F(ReportFaultTest, AFailingServerFunctionInABlockShowsTheDialogAndTheNextRunWorks) {
    struct Case {
        const char* name;
        const char* error;
    };
    const Case cases[] = {
        {"missing function", "ORA-00904: \"KORVA_MAT\".\"SALDO_ANTERIOR\": invalid identifier"},
        {"failing function", "ORA-01476: divisor is equal to zero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, back() below could find a dialog of the previous case.
        messages->clearRecord();
        // Matches only statements that call the function with this bind variable. The others still
        // run, so the failure comes after the report has started.
        failStatementsContaining(QStringLiteral("SALDO_ANTERIOR(:MATERIAL"),
                                 QString::fromLatin1(c.error));
        preview();
        EXPECT_EQ(messages->modalRuns().back(), QStringLiteral("F_Erro"))
            << "the failure reached the error dialog";
        const QString shown = erro->memo()->toPlainText();
        EXPECT_FALSE(shown.isEmpty());
        // The dialog has to show a translated message and not the raw server text.
        EXPECT_FALSE(shown.startsWith(QStringLiteral("ORA-"))) << shown.toStdString();
        EXPECT_TRUE(F_Preview.isNull()) << "the preview was released";
        // A query left open or a button flag left set would get in the way of the second run.
        EXPECT_FALSE(window->Q_Relatorio().active());
        EXPECT_FALSE(window->botaoClicado());

        stopFailingStatements();
        messages->clearRecord();
        // The page check below must be met by this run alone.
        pagesSeen = 0;
        preview();
        EXPECT_EQ(std::count(messages->modalRuns().begin(), messages->modalRuns().end(),
                             QStringLiteral("F_Erro")),
                  0);
        EXPECT_GE(pagesSeen, 1);
        EXPECT_TRUE(
            window->ppReport1().pages().texts(0).contains(QStringLiteral("Saldo Anterior")));
    }
}

} // namespace
} // namespace korva::test
