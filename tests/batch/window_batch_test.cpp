// The same filters typed into the report window and given to korva-report print the same pages.
#include "apps/korva-host/host_session.h"
#include "demo_fixture.h"
#include "platform/data/database.h"
#include "platform/ui/code_edit.h"
#include "platform/ui/form.h"
#include "platform/ui/scripted_message_service.h"
#include "session/environment.h"
#include "suitedb/engine/server_catalog.h"
#include "suitedb/objects/suite_database.h"

#include <QAbstractButton>
#include <QLibrary>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

namespace korva::batch::test {
namespace {

// What a user does in the window, and the same as korva-report options.
struct Filters {
    const char* what;
    const char* from;
    const char* to;
    const char* warehouse;
    const char* material;
    const char* kind; // radio button
    bool averageCost;
    QStringList options;
};

// The module's dialogs answered at once; accepted printer dialogs print to `pdf`.
class UserService : public ui::ScriptedMessageService {
public:
    bool runPrintDialog(QPrinter& printer, bool allowPageRange) override {
        ScriptedMessageService::runPrintDialog(printer, allowPageRange);
        printer.setOutputFileName(pdf);
        return true;
    }
    QString pdf;
};

// The pages of a PDF as text, the time of printing blanked (the two runs print at different
// times).
QStringList pageTexts(const QString& pdf) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(60000))
        return {QStringLiteral("pdftotext failed")};
    QString text = QString::fromUtf8(process.readAllStandardOutput());
    text.replace(QRegularExpression(QStringLiteral("\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d")),
                 QStringLiteral("<emissão>"));
    QStringList pages = text.split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Types `text` into a line edit of the window and leaves it with Tab, as a user does.
void typeInto(ui::Form& window, const char* name, const QString& text) {
    auto* edit = window.component<QLineEdit>(QLatin1String(name));
    window.setActiveControl(edit);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Tab);
}

TEST(WindowAndBatchTest, TheSameFiltersPrintTheSamePages) {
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
    const QString db = demoDatabase();

    // The window, in this process: the module attached as korva-host attaches it.
    qputenv("KORVA_HOST_PASSWORD", "demo-de-teste");
    qputenv("KORVA_ROLE_PASSWORD", "papel-de-teste");
    suitedb::registerSuiteObjects(suitedb::ServerCatalog::instance());
    suitedb::registerEmbeddedDriver();
    data::Database connection;
    host::openHostSession(connection, {db});
    auto* service = new UserService;
    moduleEnvironment().messageService = [service] {
        return std::unique_ptr<ui::MessageService>(service);
    };
    QLibrary library(QStringLiteral(KORVA_MODULE_FILE));
    host::ModuleExports exports;
    ASSERT_TRUE(library.load() && exports.resolve(library)) << qPrintable(library.errorString());
    exports.dbSync(nullptr, connection.handle(), nullptr);
    ASSERT_EQ(exports.lastError(), QString());

    for (const Filters& f : cases) {
        SCOPED_TRACE(f.what);
        const QString name = QString::number(&f - cases);
        service->pdf = folder + QStringLiteral("/window-") + name + QStringLiteral(".pdf");
        service->queueModal([&](ui::Form& window) {
            window.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
            typeInto(window, "Edit_Data_Inicial", QString::fromLatin1(f.from));
            typeInto(window, "Edit_Data_Final", QString::fromLatin1(f.to));
            typeInto(window, "Edit_Material", QString::fromLatin1(f.material));
            typeInto(window, "Edit_Almoxarifado", QString::fromLatin1(f.warehouse));
            window.component<QAbstractButton>(QLatin1String(f.kind))->click();
            auto* custo = window.component<QAbstractButton>(QStringLiteral("ckbCustoMedio"));
            if (custo->isChecked() != f.averageCost)
                custo->click();
            window.component<QAbstractButton>(QStringLiteral("B_Imprime"))->click();
            return ui::ModalResult::Ok;
        });
        exports.executaRelatorio(nullptr, 1);
        ASSERT_EQ(exports.lastError(), QString());
        EXPECT_TRUE(service->messages().empty()) << qPrintable(service->messages().front().text);
        service->clearRecord();

        const QString batchPdf = folder + QStringLiteral("/batch-") + name + QStringLiteral(".pdf");
        const ProgramRun run =
            runKorvaReport(QStringList{QStringLiteral("--database"), db, QStringLiteral("--from"),
                                       QString::fromLatin1(f.from), QStringLiteral("--to"),
                                       QString::fromLatin1(f.to), QStringLiteral("--output"),
                                       batchPdf, QStringLiteral("--quiet")} +
                           f.options);
        ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);

        const QStringList window = pageTexts(service->pdf);
        const QStringList batch = pageTexts(batchPdf);
        ASSERT_GT(window.size(), 0);
        EXPECT_TRUE(window.first().contains(QStringLiteral("Movimentação de Materiais")));
        ASSERT_EQ(window.size(), batch.size());
        for (qsizetype page = 0; page < window.size(); ++page)
            ASSERT_EQ(window[page], batch[page]) << "page " << page + 1;
        EXPECT_TRUE(run.out.contains(QStringLiteral("%1 pages").arg(window.size())))
            << qPrintable(run.out);
    }
    exports.libExit();
    library.unload();
    moduleEnvironment().messageService = {};
}

} // namespace
} // namespace korva::batch::test
