// The same filters typed into the report window and given to korva-report print the same pages.
#include "attach/host_session.h"
#include "demo_fixture.h"
#include "platform/data/database.h"
#include "platform/report/viewer.h"
#include "platform/ui/code_edit.h"
#include "platform/ui/form.h"
#include "platform/ui/scripted_message_service.h"
#include "session/environment.h"
#include "suitedb/engine/server_catalog.h"
#include "suitedb/objects/suite_database.h"
#include "tests/output/python_reader.h"

#include <QAbstractButton>
#include <QFile>
#include <QJsonDocument>
#include <QLibrary>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

namespace korva::batch::test {
namespace {

using output::test::havePython;
using output::test::readBack;

// What a user does in the window, and the same as korva-report options.
struct Filters {
    // Label shown in the failure trace of the case.
    const char* what;
    const char* from;
    const char* to;
    // Typed into the window as text. "0" sets no filter, which is why the cases that use it have
    // no matching entry in `options`.
    const char* warehouse;
    const char* material;
    // Component name of the button to click, which must agree with the --kind given in `options`,
    // or with its absence for all kinds.
    const char* kind; // radio button
    // The state the check box must end in, not whether to click it.
    bool averageCost;
    // Just the filters that differ from the program's defaults; the test adds database, period and
    // output itself. Nothing derives this list from the fields above, so a changed case must be
    // changed in both places.
    QStringList options;
};

// The module's dialogs answered at once; accepted printer dialogs print to `pdf`.
class UserService : public ui::ScriptedMessageService {
public:
    bool runPrintDialog(QPrinter& printer, bool allowPageRange,
                        const QStringList& fileTypes) override {
        // The base class is called for its own handling of the dialog, but its answer is dropped:
        // the dialog always counts as accepted, with the output sent to the chosen file.
        ScriptedMessageService::runPrintDialog(printer, allowPageRange, fileTypes);
        printer.setOutputFileName(pdf);
        return true;
    }
    // Target of the next accepted dialog, to be set before the click that prints. The preview test
    // puts .csv and .xlsx names here too.
    QString pdf;
};

// The pages of a PDF as text, the time of printing blanked (the two runs print at different
// times).
QStringList pageTexts(const QString& pdf) {
    QProcess process;
    // -layout keeps the columns where they stand on the page, so a shifted column shows up as a
    // difference; the final - sends the text to standard output.
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Also taken when pdftotext cannot be started. Both runs would then return this same one-page
    // text and compare equal, so the test's check for the report title is what exposes it.
    if (!process.waitForFinished(60000))
        return {QStringLiteral("pdftotext failed")};
    QString text = QString::fromUtf8(process.readAllStandardOutput());
    // Matches only a date followed by a time. Dates alone, such as those of the period, stay in
    // the text and are compared.
    text.replace(QRegularExpression(QStringLiteral("\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d")),
                 QStringLiteral("<emissão>"));
    // pdftotext ends each page with a form feed, so two pages split into three pieces, the last
    // one empty. Dropping that piece makes the list size the page count.
    QStringList pages = text.split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Types `text` into a line edit of the window and leaves it with Tab, as a user does.
void typeInto(ui::Form& window, const char* name, const QString& text) {
    auto* edit = window.component<QLineEdit>(QLatin1String(name));
    // The edit needs the focus first, so that the Tab at the end really leaves it and the window's
    // handling of a finished entry runs. Selecting all and pressing Backspace removes the default
    // value, which the new text would otherwise be added to.
    window.setActiveControl(edit);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Tab);
}

// The module loaded in this process and attached as korva-host attaches it, once for the suite.
class WindowAndBatchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The order matters from here on: the passwords, the catalog objects and the driver are in
        // place before the host session opens, and the message service is set before the module is
        // loaded and attached.
        qputenv("KORVA_HOST_PASSWORD", "demo-de-teste");
        qputenv("KORVA_ROLE_PASSWORD", "papel-de-teste");
        db = new QString(demoDatabase());
        suitedb::registerSuiteObjects(suitedb::ServerCatalog::instance());
        suitedb::registerEmbeddedDriver();
        connection = new data::Database;
        host::openHostSession(*connection, {*db});
        service = new UserService;
        // The factory gives ownership of the one service object to its caller, while `service`
        // stays as a borrowed pointer for the tests. It must be called no more than once: a second
        // unique_ptr would delete the same object again.
        moduleEnvironment().messageService = [] {
            return std::unique_ptr<ui::MessageService>(service);
        };
        library = new QLibrary(QStringLiteral(KORVA_MODULE_FILE));
        ASSERT_TRUE(library->load() && exports.resolve(*library))
            << qPrintable(library->errorString());
        // Hands the host's open connection to the module, which must therefore be unloaded before
        // the connection is deleted. The exported calls report failure through lastError, so it is
        // read after the call.
        exports.dbSync(nullptr, connection->handle(), nullptr);
        ASSERT_EQ(exports.lastError(), QString());
    }
    static void TearDownTestSuite() {
        exports.libExit(); // the module's application object owns and deletes the service
        // libExit comes first because it runs code of the module. The unload is explicit because
        // destroying a QLibrary does not unload it.
        library->unload();
        // The factory still points to the service that libExit has deleted, so it is emptied
        // before anything can call it again.
        moduleEnvironment().messageService = {};
        delete library;
        delete connection;
        delete db;
    }
    // Opens the report window modally; `script` drives it as a user.
    static void openWindow(const ui::ScriptedMessageService::ModalScript& script) {
        // Queued before the call that opens the window, because that call is modal and returns
        // only after the script has given its result.
        service->queueModal([script](ui::Form& window) {
            window.activateWindow();
            // Qt gives keyboard focus only within the active window, so typing waits until the
            // window has become active.
            EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
            return script(window);
        });
        exports.executaRelatorio(nullptr, 1);
        EXPECT_EQ(exports.lastError(), QString());
        // No message is expected from the module. The first one is read only when the check fails,
        // so an empty list is never accessed.
        EXPECT_TRUE(service->messages().empty()) << qPrintable(service->messages().front().text);
        // Clears what this run recorded, so the next window starts with an empty list.
        service->clearRecord();
    }

    // Static because googletest builds a new fixture object for each test, while the module is
    // loaded and attached once for all of them.
    static inline QString* db = nullptr;
    static inline data::Database* connection = nullptr;
    static inline UserService* service = nullptr;
    static inline QLibrary* library = nullptr;
    static inline host::ModuleExports exports;
};

TEST_F(WindowAndBatchTest, TheSameFiltersPrintTheSamePages) {
    const Filters cases[] = {
        {"the whole year, defaults", "01/01/2024", "31/12/2024", "0", "0", "RB_Todos", true, {}},
        {"one warehouse, exits, closing balance by arithmetic",
         "01/03/2024",
         "30/06/2024",
         "1",
         "0",
         "RB_Saidas",
         false,
         {QStringLiteral("--warehouse"), QStringLiteral("1"), QStringLiteral("--kind"),
          QStringLiteral("exits"), QStringLiteral("--average-cost"), QStringLiteral("no")}},
        {"one material, entries",
         "01/01/2024",
         "31/12/2024",
         "0",
         "15",
         "RB_Entradas",
         true,
         {QStringLiteral("--material"), QStringLiteral("15"), QStringLiteral("--kind"),
          QStringLiteral("entries")}},
    };
    const QString folder = freshFolder(QStringLiteral("window-batch"));
    for (const Filters& f : cases) {
        SCOPED_TRACE(f.what);
        // The position in the table, 0 to 2, keeps the files of the cases apart: window-0.pdf is
        // compared with batch-0.pdf.
        const QString name = QString::number(&f - cases);
        service->pdf = folder + QStringLiteral("/window-") + name + QStringLiteral(".pdf");
        openWindow([&](ui::Form& window) {
            typeInto(window, "Edit_Data_Inicial", QString::fromLatin1(f.from));
            typeInto(window, "Edit_Data_Final", QString::fromLatin1(f.to));
            typeInto(window, "Edit_Material", QString::fromLatin1(f.material));
            typeInto(window, "Edit_Almoxarifado", QString::fromLatin1(f.warehouse));
            window.component<QAbstractButton>(QLatin1String(f.kind))->click();
            auto* custo = window.component<QAbstractButton>(QStringLiteral("ckbCustoMedio"));
            // A click toggles the box, so it is clicked only when its state differs from the
            // wanted one.
            if (custo->isChecked() != f.averageCost)
                custo->click();
            window.component<QAbstractButton>(QStringLiteral("B_Imprime"))->click();
            return ui::ModalResult::Ok;
        });
        const QString batchPdf = folder + QStringLiteral("/batch-") + name + QStringLiteral(".pdf");
        const ProgramRun run = runKorvaReport(
            QStringList{QStringLiteral("--database"), *db, QStringLiteral("--from"),
                        QString::fromLatin1(f.from), QStringLiteral("--to"),
                        QString::fromLatin1(f.to), QStringLiteral("--output"), batchPdf} +
            f.options);
        ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);

        const QStringList window = pageTexts(service->pdf);
        const QStringList batch = pageTexts(batchPdf);
        // An empty list would make first() invalid, and two empty lists would compare equal.
        ASSERT_GT(window.size(), 0);
        EXPECT_TRUE(window.first().contains(QStringLiteral("Movimentação de Materiais")));
        // Must stop the test on a mismatch, because the loop below uses one index for both lists.
        ASSERT_EQ(window.size(), batch.size());
        for (qsizetype page = 0; page < window.size(); ++page)
            ASSERT_EQ(window[page], batch[page]) << "page " << page + 1;
        // The page count that the program prints is checked against the window's pages, not just
        // against its own file.
        EXPECT_TRUE(run.out.contains(QStringLiteral("%1 pages").arg(window.size())))
            << qPrintable(run.out);
    }
}

TEST_F(WindowAndBatchTest, ThePreviewWritesTheSameFilesAsTheBatch) {
    const QString folder = freshFolder(QStringLiteral("preview-batch"));
    // One list serves both sides: elements 1 and 3 are typed into the window and the whole list
    // goes to the program.
    const QStringList period = {QStringLiteral("--from"), QStringLiteral("01/04/2024"),
                                QStringLiteral("--to"), QStringLiteral("30/09/2024")};
    for (const char* extension : {"csv", "xlsx"}) {
        SCOPED_TRACE(extension);
        const QString preview = folder + QStringLiteral("/preview.") + QLatin1String(extension);
        const QString batch = folder + QStringLiteral("/batch.") + QLatin1String(extension);
        openWindow([&](ui::Form& window) {
            typeInto(window, "Edit_Data_Inicial", period[1]);
            typeInto(window, "Edit_Data_Final", period[3]);
            // The preview opens inside the click on B_Visualiza, so its script is queued before
            // that click, while the outer script is still running. That nesting also keeps the
            // captured references valid.
            service->queueModal([&](ui::Form& shown) {
                auto* viewer = shown.component<report::Viewer>(QStringLiteral("ppViewer1"));
                // Printing waits until the viewer has finished. The loop has to process events, or
                // work that depends on the event loop would never advance.
                while (viewer->isBusy())
                    QCoreApplication::processEvents();
                service->pdf = preview;
                shown.component<QAbstractButton>(QStringLiteral("B_Imprime"))->click();
                // Closes the preview; the outer script then closes the report window with Ok.
                return ui::ModalResult::Cancel;
            });
            window.component<QAbstractButton>(QStringLiteral("B_Visualiza"))->click();
            return ui::ModalResult::Ok;
        });
        const ProgramRun run = runKorvaReport(QStringList{QStringLiteral("--database"), *db,
                                                          QStringLiteral("--output"), batch,
                                                          QStringLiteral("--quiet")} +
                                              period);
        ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
        ASSERT_TRUE(QFile::exists(preview)) << "the preview printed no file";
        if (QLatin1String(extension) == QLatin1String("csv")) {
            QFile a(preview), b(batch);
            ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
            EXPECT_EQ(a.readAll(), b.readAll());
        } else {
            // The skip leaves the whole test, but csv comes first in the loop, so the byte
            // comparison has already been made by then.
            if (!havePython())
                GTEST_SKIP() << "python3 is not installed";
            QString error;
            // A workbook is a zip package, whose bytes may differ for the same contents, so the
            // two files are compared by what the reader finds in them.
            const QJsonDocument fromPreview = readBack(QStringLiteral("xlsx"), preview, &error);
            ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
            EXPECT_EQ(fromPreview, readBack(QStringLiteral("xlsx"), batch, &error));
        }
    }
}

} // namespace
} // namespace korva::batch::test
