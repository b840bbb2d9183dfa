// korva-report: the stock movement report without a window. Opens a suite database as a user,
// attaches the module as korva-host does, asks it for the report of the options' filters in a
// file and says what it wrote. Runs on the offscreen platform: no display is needed.
#include "apps/korva-report/batch_run.h"
#include "apps/korva-report/progress_display.h"
#include "apps/korva-report/report_options.h"
#include "apps/korva-report/run_failure.h"
#include "apps/standard_options.h"
#include "attach/host_session.h"
#include "platform/data/database.h"
#include "platform/output/output_error.h"
#include "platform/output/output_file.h"
#include "platform/report/progress.h"
#include "session/environment.h"
#include "suitedb/engine/server_catalog.h"
#include "suitedb/objects/suite_database.h"

#include "suitedb/postgres/postgres_driver.h"
#include <QApplication>

#include <QFileInfo>
#include <QLibrary>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace korva;

enum ExitStatus { Written = 0, RunFailed = 1, BadInput = 2 };

int complain(int status, const QString& message) {
    std::fprintf(stderr, "korva-report: %s\n", qPrintable(message));
    return status;
}

// What the run reported last: pages, rows and the report's grand total.
struct Summary {
    int pages = 0;
    long long rows = 0;
    std::optional<double> grandTotal;
};

} // namespace

int main(int argc, char** argv) {
    // Never a window on screen: the offscreen platform, whatever the session has. Without a
    // desktop session there is no runtime folder either; use the one Qt would, without its
    // warning.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QByteArray runtime = "/tmp/runtime-" + QByteArray::number(::getuid());
        if (::mkdir(runtime.constData(), 0700) == 0 || errno == EEXIST)
            qputenv("XDG_RUNTIME_DIR", runtime);
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korva-report"));
    // Interrupted (Ctrl+C, a shutdown): nothing written, no temporary file left, and a word
    // about it in the run's language (the user's, once the module has it).
    output::removeTemporaryFilesOnSignals({"korva-report: interrompido; nenhum arquivo foi gravado",
                                           "korva-report: interrumpido; no se grabó ningún archivo",
                                           "korva-report: interrupted; nothing was written"});

    if (apps::answerVersion(app.arguments().mid(1), "korva-report"))
        return Written;
    // Qt holds arguments as Unicode: bytes that are not UTF-8 would come back as U+FFFD and the
    // file would take another name than the one asked for.
    for (int i = 1; i < argc; ++i)
        if (!QByteArrayView(argv[i]).isValidUtf8())
            return complain(BadInput,
                            QStringLiteral("%1 is not valid UTF-8: the file would be written "
                                           "under another name; use a name in UTF-8")
                                .arg(i > 1 && argv[i - 1][0] == '-'
                                         ? QString::fromUtf8(argv[i - 1])
                                         : QStringLiteral("argument %1").arg(i)));
    QString error;
    const auto options = batch::parseReportOptions(app.arguments().mid(1), error);
    if (!options) {
        if (error.isEmpty()) {
            std::fputs(qPrintable(batch::reportUsage()), stdout);
            return Written;
        }
        return complain(BadInput, error + QStringLiteral("\n(korva-report --help for usage)"));
    }
    const QFileInfo database(options->session.database);
    const bool server = suitedb::postgres::isConnectionString(options->session.database);
    // A connection string is shown without its password.
    QString shownDatabase =
        server ? suitedb::postgres::connectionWithoutPassword(options->session.database)
               : options->session.database;
    if (shownDatabase.isEmpty())
        shownDatabase = QStringLiteral("(an unreadable connection string)");
    if (!server && (!database.isFile() || !database.isReadable()))
        return complain(BadInput,
                        QStringLiteral("cannot read the suite database %1").arg(shownDatabase));

    // The outputs are made under temporary names beside their targets and put in place only
    // when the whole run succeeded; an unwritable target is refused before any work.
    std::unique_ptr<output::OutputFile> out;
    std::unique_ptr<output::OutputFile> balances;
    try {
        out = std::make_unique<output::OutputFile>(options->output);
        if (!options->balances.isEmpty())
            balances = std::make_unique<output::OutputFile>(options->balances);
    } catch (const output::OutputError& e) {
        return complain(BadInput, e.message());
    }

    suitedb::registerSuiteObjects(suitedb::ServerCatalog::instance());
    suitedb::registerEmbeddedDriver();
    suitedb::postgres::registerPostgresDriver();
    data::Database connection;
    try {
        host::openHostSession(connection, options->session);
    } catch (const std::exception& e) {
        return complain(batch::isRunFailure(e) ? RunFailed : BadInput,
                        QStringLiteral("cannot open the suite database %1: %2")
                            .arg(shownDatabase, QString::fromUtf8(e.what())));
    }

    // The module's application object takes the service when the module starts; until then
    // (and if it never starts) it stays ours.
    auto owned = std::make_unique<batch::BatchMessageService>();
    batch::BatchMessageService* service = owned.get();
    moduleEnvironment().messageService = [&owned]() -> std::unique_ptr<ui::MessageService> {
        return std::move(owned);
    };

    const batch::ProgressDisplay::Mode mode = options->quiet ? batch::ProgressDisplay::Mode::Quiet
                                              : ::isatty(STDERR_FILENO) != 0
                                                  ? batch::ProgressDisplay::Mode::Terminal
                                                  : batch::ProgressDisplay::Mode::Lines;
    batch::ProgressDisplay display(mode, [](const QString& text) {
        std::fputs(qPrintable(text), stderr);
        std::fflush(stderr);
    });
    Summary summary;
    report::setProgressObserver([&](const report::Progress& p) {
        if (p.stage != report::Progress::Stage::Writing) {
            summary.pages = p.pages;
            summary.rows = p.rows;
        }
        if (p.grandTotal)
            summary.grandTotal = p.grandTotal;
        display.show(p);
    });

    QLibrary library(host::moduleLibraryPath());
    host::ModuleExports exports;
    if (!library.load() || !exports.resolve(library))
        return complain(RunFailed,
                        QStringLiteral("cannot load the module: %1").arg(library.errorString()));
    int status = Written;
    QString failure;
    exports.dbSync(nullptr, connection.handle(), nullptr);
    if (const QString e = exports.lastError(); !e.isEmpty()) {
        status = RunFailed;
        failure = QStringLiteral("DBSync failed: ") + e;
    } else {
        batch::RequestBuffers buffers;
        const KorvaPedidoRelatorio request =
            batch::reportRequest(*options, out->temporaryPath(),
                                 balances ? balances->temporaryPath() : QString(), buffers);
        switch (exports.geraRelatorio(nullptr, &request)) {
        case KORVA_RELATORIO_GRAVADO:
            break;
        case KORVA_RELATORIO_SEM_ACESSO:
            status = BadInput;
            failure = QStringLiteral("the user %1 has no access to print the stock movement report")
                          .arg(options->session.user);
            break;
        case KORVA_RELATORIO_RECUSADO:
            status = BadInput;
            failure = exports.lastError();
            break;
        default:
            status = RunFailed;
            failure = service->message().isEmpty() ? exports.lastError() : service->message();
            break;
        }
    }
    display.finish();
    report::setProgressObserver({});
    exports.libExit();
    library.unload();

    if (status == Written) {
        try {
            // Both whole before either is put in place; a signal meanwhile waits until both
            // are, and then no longer says that nothing was written.
            const output::SignalsHeld held;
            output::commitAll({out.get(), balances.get()});
            output::removeTemporaryFilesOnSignals();
        } catch (const output::OutputError& e) {
            return complain(RunFailed, e.message());
        }
        if (options->quiet)
            return Written;
        if (summary.rows == 0)
            std::printf("korva-report: no movements from %s to %s for the filters given; the "
                        "report's blank page was written\n",
                        qPrintable(options->from.toString(QStringLiteral("dd/MM/yyyy"))),
                        qPrintable(options->to.toString(QStringLiteral("dd/MM/yyyy"))));
        std::printf(
            "korva-report: %d pages, %lld detail lines, total stock value %s, written to %s\n",
            summary.pages, summary.rows,
            summary.grandTotal ? qPrintable(QString::number(*summary.grandTotal, 'f', 2))
                               : "unknown",
            qPrintable(out->targetPath()));
        return Written;
    }
    // The module wrote under the temporary names: the user knows the files by theirs.
    failure.replace(out->temporaryPath(), out->targetPath());
    if (balances)
        failure.replace(balances->temporaryPath(), balances->targetPath());
    return complain(status, failure);
}
