// korva-host: opens the suite database as a user, leaves the session parameters, loads the module
// by its file name, attaches it with DBSync and opens the stock movement report from its window.
#include "apps/korva-host/host_options.h"
#include "apps/korva-host/host_window.h"
#include "apps/standard_options.h"
#include "attach/host_session.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/rtl/qt_translations.h"
#include "platform/ui/form.h"
#include "platform/ui/scripted_message_service.h"
#include "session/environment.h"
#include "suitedb/engine/server_catalog.h"
#include "suitedb/objects/suite_database.h"

#include "suitedb/postgres/postgres_driver.h"
#include <QApplication>
#include <QDate>

#include <QFileInfo>
#include <QLibrary>
#include <QTimer>
#include <cstdio>

namespace {

using namespace korva;

// Answers the module's dialogs at once and echoes them, for runs without a user (--autoclose).
class EchoingMessageService : public ui::ScriptedMessageService {
public:
    // Echoes the text first, then leaves the answer to the scripted base class.
    ui::ModalResult showMessage(const ui::MessageRequest& request) override {
        std::fprintf(stderr, "korva-host: message: %s\n", qPrintable(request.text));
        return ScriptedMessageService::showMessage(request);
    }
    ui::ModalResult runModal(ui::Form& form) override {
        std::printf("korva-host: modal window %s shown and closed\n",
                    qPrintable(form.objectName()));
        return ScriptedMessageService::runModal(form);
    }
};

// The rows of the accounting inconsistency table in the host's session; -1 when unreadable.
int inconsistenciesLeft() {
    // Reaches the database by the name Host_Base, not through main's Database object. An exception
    // becomes -1, so the caller can still print a line and the host carries on.
    try {
        data::Query query;
        query.setDatabaseName(QStringLiteral("Host_Base"));
        query.setSql(
            {QStringLiteral("select count(*) n from korva_fis.inconsistencia_contabilizacao")});
        query.open();
        return query.fieldByName(QStringLiteral("n")).asInteger();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korva-host: %s\n", e.what());
        return -1;
    }
}

// True when the module's last call succeeded; else prints its error.
bool succeeded(const host::ModuleExports& exports, const char* call) {
    // An empty text counts as success, so call this straight after the export it reports on.
    const QString error = exports.lastError();
    if (error.isEmpty())
        return true;
    std::fprintf(stderr, "korva-host: %s failed: %s\n", call, qPrintable(error));
    return false;
}

// Closes the module's top-level windows that are still open, except the host's own.
void closeModuleWindows(QWidget* mainWindow) {
    // Iterates over the list Qt returned for this call, so a window that closes does not change
    // what is being walked. Hidden top-level widgets are left alone.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != mainWindow && window->isVisible())
            window->close();
}

} // namespace

int main(int argc, char** argv) {
    // Answered before the application starts: they need no display.
    QStringList raw;
    for (int i = 1; i < argc; ++i)
        raw << QString::fromLocal8Bit(argv[i]);
    if (apps::answerVersion(raw, "korva-host"))
        return 0;
    // Looks at every argument, so "--user --help" prints the usage here, although the parser would
    // have taken "--help" as the user name.
    if (raw.contains(QStringLiteral("--help")) || raw.contains(QStringLiteral("-h"))) {
        std::fputs(qPrintable(host::hostUsage()), stdout);
        return 0;
    }
    QApplication app(argc, argv);
    korva::rtl::installQtTranslations();
    QApplication::setApplicationName(QStringLiteral("Korva ERP"));
    QString error;
    // QApplication has already removed the options Qt handles itself, such as -platform, so the
    // parser does not refuse them as unknown. mid(1) drops the program name.
    const auto options = host::parseHostOptions(app.arguments().mid(1), error);
    if (!options) {
        std::fputs(
            qPrintable(error.isEmpty()
                           ? host::hostUsage()
                           : QStringLiteral("korva-host: %1\n%2").arg(error, host::hostUsage())),
            error.isEmpty() ? stdout : stderr);
        // A bad command line ends with 2; the startup failures further down end with 1.
        return error.isEmpty() ? 0 : 2;
    }
    // Only a file path can be checked for existence beforehand. A connection string goes straight
    // on to openHostSession, whose exception reports a failure.
    if (!suitedb::postgres::isConnectionString(options->database) &&
        !QFileInfo::exists(options->database)) {
        std::fprintf(stderr, "korva-host: no suite database at %s (make one with korva-suitedb)\n",
                     qPrintable(options->database));
        return 1;
    }

    // Objects and both drivers are registered before the session opens, since the database may be
    // a file or a server.
    suitedb::registerSuiteObjects(suitedb::ServerCatalog::instance());
    suitedb::registerEmbeddedDriver();
    suitedb::postgres::registerPostgresDriver();
    // Declared ahead of the library and used until the end of main: the module receives its handle
    // in dbSync, so the connection has to stay open until libExit has run.
    data::Database database;
    try {
        host::openHostSession(
            database, {options->database, options->user, options->language, options->company});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korva-host: %s\n", e.what());
        return 1;
    }

    // Set before the library is loaded, so the echoing service is in place by the time the module
    // asks for one.
    if (options->autoClose)
        moduleEnvironment().messageService = [] {
            return std::make_unique<EchoingMessageService>();
        };
    QLibrary library(options->modulePath.isEmpty() ? host::moduleLibraryPath()
                                                   : options->modulePath);
    host::ModuleExports exports;
    // The exports are looked up only after a successful load; either failure is reported with the
    // library's own error string.
    if (!library.load() || !exports.resolve(library)) {
        std::fprintf(stderr, "korva-host: cannot load the module: %s\n",
                     qPrintable(library.errorString()));
        return 1;
    }

    // Collects the outcome of the module calls for the exit status. Below, succeeded() stands to
    // the left of && so that it runs, and prints its error, even when an earlier call has already
    // made `ok` false.
    bool ok = true;
    exports.dbSync(nullptr, database.handle(), nullptr);
    ok = succeeded(exports, "DBSync") && ok;

    auto open = [&](bool modal) {
        exports.executaRelatorio(nullptr, modal ? 1 : 0);
        ok = succeeded(exports, "executa_relatorio_movimentacao") && ok;
    };
    // The company's whole ledger; an accounting failure is the module's to show.
    auto postStock = [&] {
        // The period runs from 1 January 1900 to today, both passed as day numbers.
        exports.contabilizaEstoque(nullptr, options->company,
                                   rtl::DateTime::fromDate(1900, 1, 1).days(),
                                   rtl::DateTime::fromQDate(QDate::currentDate()).days());
        // A null or empty text means the posting went through. The result is only printed and does
        // not touch `ok`, so an accounting failure leaves the exit status as it was.
        const char* failure = exports.ultimoErro();
        std::printf("korva-host: stock accounting %s\n",
                    failure && *failure
                        ? qPrintable(QStringLiteral("failed: ") + QString::fromUtf8(failure))
                        : "posted");
        std::printf("korva-host: inconsistencies left: %d\n", inconsistenciesLeft());
    };
    host::HostWindow window(open, postStock);
    // By default Qt would end the loop when the last window closes. Here only the handler of
    // closed() ends it.
    QApplication::setQuitOnLastWindowClosed(false);
    // The module's windows are closed before the loop is told to quit, while the library is still
    // loaded; libExit and unload come after exec() returns.
    QObject::connect(&window, &host::HostWindow::closed, &app, [&] {
        closeModuleWindows(&window);
        QApplication::quit();
    });
    window.show();
    if (options->autoClose) {
        // Runs once exec() has started the loop. The accounting comes first, then the modal
        // report, then the modeless one; the host window is closed by a second timer, on a later
        // turn of the loop, instead of from inside this handler.
        QTimer::singleShot(0, &app, [&] {
            if (options->accountingCheck)
                postStock();
            open(true);
            open(false);
            std::printf("korva-host: modeless report window open\n");
            QTimer::singleShot(0, &window, &QWidget::close);
        });
    }
    // With --autoclose the timer above already posts the stock, so this one is skipped to avoid
    // posting twice.
    if (options->accountingCheck && !options->autoClose)
        QTimer::singleShot(0, &app, postStock);
    app.exec();

    // Must come before unload, as must the lastError read after it: both run code inside the
    // library.
    exports.libExit();
    ok = succeeded(exports, "LibExit") && ok;
    // A library that stays loaded is reported but does not change the exit status.
    if (!library.unload())
        std::fprintf(stderr, "korva-host: the module stays loaded: %s\n",
                     qPrintable(library.errorString()));
    if (options->autoClose)
        std::printf("korva-host: %s\n", ok ? "closed cleanly" : "closed with errors");
    return ok ? 0 : 1;
}
