// Saving a report to a file: the kinds of file offered by name, the name following the kind.
#include "platform/rtl/language.h"
#include "platform/ui/file_types.h"
#include "platform/ui/message_service.h"

#include "tests/support/qt_printers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <gtest/gtest.h>

namespace korva::ui::test {
namespace {

// Each test sets the text language it needs, since the names of the kinds depend on it.
class FileTypesTest : public ::testing::Test {
protected:
    // The text language outlives a test. Going back to English here, which also happens after a
    // failed assertion, keeps one test's choice from changing the labels seen by the next.
    void TearDown() override { rtl::setTextLanguage(rtl::Language::English); }
};

TEST_F(FileTypesTest, KindsAreNamedInTheUsersLanguage) {
    struct Case {
        rtl::Language language;
        const char* xlsx;
    };
    for (const Case& c : {Case{rtl::Language::Portuguese, "Planilha do Excel (.xlsx)"},
                          Case{rtl::Language::Spanish, "Hoja de cálculo de Excel (.xlsx)"},
                          Case{rtl::Language::English, "Excel workbook (.xlsx)"}}) {
        rtl::setTextLanguage(c.language);
        // Of the kinds tried here only xlsx has a translated name. The others give their extension
        // in capitals, whatever the language and whatever the case passed in.
        EXPECT_EQ(fileTypeName(QStringLiteral("xlsx")), QString::fromUtf8(c.xlsx));
        EXPECT_EQ(fileTypeName(QStringLiteral("PDF")), QStringLiteral("PDF"));
        EXPECT_EQ(fileTypeName(QStringLiteral("csv")), QStringLiteral("CSV"));
        EXPECT_EQ(fileTypeName(QStringLiteral("odt")), QStringLiteral("ODT"));
    }
}

TEST_F(FileTypesTest, TheFileNameFollowsTheKindChosen) {
    // Set before the kinds are offered, because the labels put into the dialog are expected in
    // Portuguese.
    rtl::setTextLanguage(rtl::Language::Portuguese);
    QFileDialog dialog;
    // The name given ends in .csv, the third kind of the list, so the dialog must open with index
    // 2 chosen and not with the first kind.
    offerFileTypes(dialog, {QStringLiteral("pdf"), QStringLiteral("xlsx"), QStringLiteral("csv")},
                   QStringLiteral("/tmp/relatorio.csv"));
    // These are the object names inside Qt's own widget dialog; a native system dialog has no such
    // children to find.
    auto* kinds = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(kinds && name);
    QStringList shown;
    for (int i = 0; i < kinds->count(); ++i)
        shown << kinds->itemText(i);
    EXPECT_EQ(shown,
              (QStringList{QStringLiteral("PDF"), QStringLiteral("Planilha do Excel (.xlsx)"),
                           QStringLiteral("CSV")}));
    EXPECT_EQ(kinds->currentIndex(), 2) << "the kind of the name given";
    EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("csv"));

    struct Step {
        int kind;
        const char* name;
    };
    // What the combo box sends when the user picks an entry.
    const auto pick = [kinds](int index) {
        // Changing the index from code does not emit the `activated` signals, which Qt keeps for
        // the user's choice, so both are sent by hand after the index is set.
        kinds->setCurrentIndex(index);
        Q_EMIT kinds->activated(index);
        Q_EMIT kinds->textActivated(kinds->itemText(index));
    };
    // Both steps act on the same dialog, so the second replaces an ending set by the first:
    // relatorio.csv, then relatorio.xlsx, then relatorio.pdf. The default suffix must move along
    // with the name.
    for (const Step& s : {Step{1, "relatorio.xlsx"}, Step{0, "relatorio.pdf"}}) {
        pick(s.kind);
        EXPECT_EQ(name->text(), QString::fromLatin1(s.name));
        EXPECT_EQ(dialog.defaultSuffix(), QFileInfo(QString::fromLatin1(s.name)).suffix());
    }
    // The kind is still pdf from the last step. Picking index 2 has no ending to replace here and
    // must append .csv.
    name->setText(QStringLiteral("saldos"));
    pick(2);
    EXPECT_EQ(name->text(), QStringLiteral("saldos.csv")) << "a name without a kind gets one";
}

// Qt's printer dialog: its browse button offers the kinds and fills in the file chosen.
TEST_F(FileTypesTest, ThePrinterDialogsBrowseButtonOffersTheKinds) {
    rtl::setTextLanguage(rtl::Language::Portuguese);
    QPrinter printer;
    // An output file name makes the printer print to a file, which gives the dialog a name to show
    // and browse from.
    printer.setOutputFileName(QStringLiteral("/tmp/relatorio.pdf"));
    // The callbacks below fill these three while `runPrintDialog` is still running; they are
    // checked after it returns.
    QStringList offered;
    QString fileChosen;
    bool browsed = false;
    // Runs inside the printer dialog's modal loop, then inside the file dialog's.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto* browse = dialog->findChild<QAbstractButton*>(QStringLiteral("fileBrowser"));
        auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        if (browse && file) {
            // Queued before the click, because `click()` opens the file dialog in a loop of its
            // own and returns only when that dialog is closed.
            QTimer::singleShot(0, [&] {
                auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (!files)
                    return;
                browsed = true;
                auto* kinds = files->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
                for (int i = 0; kinds && i < kinds->count(); ++i)
                    offered << kinds->itemText(i);
                if (kinds) {
                    // Index 1 is xlsx, so the proposed relatorio.pdf should turn into
                    // relatorio.xlsx before the dialog is accepted.
                    kinds->setCurrentIndex(1);
                    Q_EMIT kinds->activated(1);
                    Q_EMIT kinds->textActivated(kinds->itemText(1));
                }
                QMetaObject::invokeMethod(files, "accept"); // protected, a slot
            });
            browse->click();
            // By now the file dialog is closed and its choice has been written into the printer
            // dialog's line.
            fileChosen = file->text();
        }
        // Rejecting ends the outer modal loop, which is why `runPrintDialog` gives false below.
        dialog->reject();
    });
    WidgetMessageService service;
    EXPECT_FALSE(service.runPrintDialog(
        printer, true, {QStringLiteral("pdf"), QStringLiteral("xlsx"), QStringLiteral("csv")}));
    // Checked first: if the file dialog never opened, the list and the name below would fail for a
    // less telling reason.
    ASSERT_TRUE(browsed) << "the file dialog opened";
    EXPECT_EQ(offered,
              (QStringList{QStringLiteral("PDF"), QStringLiteral("Planilha do Excel (.xlsx)"),
                           QStringLiteral("CSV")}));
    // Only the end is compared, so the directory part may be written in any form.
    EXPECT_TRUE(fileChosen.endsWith(QStringLiteral("relatorio.xlsx"))) << qPrintable(fileChosen);
}

} // namespace
} // namespace korva::ui::test
