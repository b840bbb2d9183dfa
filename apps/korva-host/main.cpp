// korva-host: opens the suite database as a user, leaves the session parameters, loads the module
// by its file name, attaches it with DBSync and opens the stock movement report from its window.
#include "apps/korva-host/host_options.h"
#include "apps/korva-host/host_window.h"
#include "host/exports.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/ui/form.h"
#include "platform/ui/scripted_message_service.h"
#include "session/environment.h"
#include "suitedb/engine/server_catalog.h"
#include "suitedb/objects/suite_database.h"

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

struct ModuleExports {
    KorvaDBSyncFunction dbSync = nullptr;
    KorvaExecutaRelatorioFunction executaRelatorio = nullptr;
    KorvaContabilizacaoEstoqueFunction contabilizaEstoque = nullptr;
    KorvaLibExitFunction libExit = nullptr;
    KorvaUltimoErroFunction ultimoErro = nullptr;
};

QString hostPassword() {
    for (const char* variable : {"KORVA_HOST_PASSWORD", "KORVA_DEMO_PASSWORD"})
        if (qEnvironmentVariableIsSet(variable))
            return qEnvironmentVariable(variable);
    return {};
}

// Runs one statement of the host on its own connection.
void run(const QString& sql, const std::vector<std::pair<QString, rtl::Variant>>& binds = {}) {
    data::Query query;
    query.setDatabaseName(QStringLiteral("Host_Base"));
    query.setSql({sql});
    for (const auto& [name, value] : binds)
        query.paramByName(name).setValue(value);
    query.execSql();
}

// The host's session: NLS and company, then the parameters it leaves for the module.
void prepareSession(const host::HostOptions& options) {
    if (qEnvironmentVariableIsSet("KORVA_ROLE_PASSWORD"))
        run(QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY ") +
            qEnvironmentVariable("KORVA_ROLE_PASSWORD"));
    run(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"));
    run(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;"),
        {{QStringLiteral("empresa"), rtl::Variant::fromInteger(options.company)}});
    run(QStringLiteral("delete korva.korva_session where name like '*BDE*%'"));
    const std::pair<const char*, QString> rows[] = {
        {"LANGUAGE", QString::number(options.language)},
        {"DEFAULT COMPANY", QString::number(options.company)},
        {"USER NAME", options.user},
        {"SERVER NAME", QFileInfo(options.database).absoluteFilePath()},
    };
    int order = 0;
    for (const auto& [name, value] : rows)
        run(QStringLiteral("insert into korva.korva_session (name, c_value, n_value) "
                           "values (:name, :valor, :ordem)"),
            {{QStringLiteral("name"),
              rtl::Variant::fromUString(QStringLiteral("*BDE*") + QString::fromLatin1(name))},
             {QStringLiteral("valor"), rtl::Variant::fromUString(value)},
             {QStringLiteral("ordem"), rtl::Variant::fromInteger(++order)}});
}

// The rows of the accounting inconsistency table in the host's session; -1 when unreadable.
int inconsistenciesLeft() {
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

bool resolve(QLibrary& library, ModuleExports& exports) {
    exports.dbSync = reinterpret_cast<KorvaDBSyncFunction>(library.resolve("DBSync"));
    exports.executaRelatorio = reinterpret_cast<KorvaExecutaRelatorioFunction>(
        library.resolve("executa_relatorio_movimentacao"));
    exports.contabilizaEstoque = reinterpret_cast<KorvaContabilizacaoEstoqueFunction>(
        library.resolve("executa_contabilizacao_estoque"));
    exports.libExit = reinterpret_cast<KorvaLibExitFunction>(library.resolve("LibExit"));
    exports.ultimoErro = reinterpret_cast<KorvaUltimoErroFunction>(library.resolve("UltimoErro"));
    return exports.dbSync && exports.executaRelatorio && exports.contabilizaEstoque &&
           exports.libExit && exports.ultimoErro;
}

// True when the module's last call succeeded; else prints its error.
bool succeeded(const ModuleExports& exports, const char* call) {
    const char* error = exports.ultimoErro();
    if (!error || !*error)
        return true;
    std::fprintf(stderr, "korva-host: %s failed: %s\n", call, error);
    return false;
}

// Closes the module's top-level windows that are still open, except the host's own.
void closeModuleWindows(QWidget* mainWindow) {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != mainWindow && window->isVisible())
            window->close();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korva ERP"));
    QString error;
    const auto options = host::parseHostOptions(app.arguments().mid(1), error);
    if (!options) {
        std::fputs(
            qPrintable(error.isEmpty()
                           ? host::hostUsage()
                           : QStringLiteral("korva-host: %1\n%2").arg(error, host::hostUsage())),
            error.isEmpty() ? stdout : stderr);
        return error.isEmpty() ? 0 : 2;
    }
    if (!QFileInfo::exists(options->database)) {
        std::fprintf(stderr, "korva-host: no suite database at %s (make one with korva-suitedb)\n",
                     qPrintable(options->database));
        return 1;
    }

    suitedb::registerSuiteObjects(suitedb::ServerCatalog::instance());
    suitedb::registerEmbeddedDriver();
    data::Database database;
    try {
        database.setDatabaseName(QStringLiteral("Host_Base"));
        database.setParams({QStringLiteral("SERVER NAME=") + options->database,
                            QStringLiteral("USER NAME=") + options->user,
                            QStringLiteral("PASSWORD=") + hostPassword()});
        database.open();
        prepareSession(*options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korva-host: %s\n", e.what());
        return 1;
    }

    if (options->autoClose)
        moduleEnvironment().messageService = [] {
            return std::make_unique<EchoingMessageService>();
        };
    QLibrary library(options->modulePath.isEmpty() ? QStringLiteral(KORVA_MODULE_PATH)
                                                   : options->modulePath);
    ModuleExports exports;
    if (!library.load() || !resolve(library, exports)) {
        std::fprintf(stderr, "korva-host: cannot load the module: %s\n",
                     qPrintable(library.errorString()));
        return 1;
    }

    bool ok = true;
    exports.dbSync(nullptr, database.handle(), nullptr);
    ok = succeeded(exports, "DBSync") && ok;

    auto open = [&](bool modal) {
        exports.executaRelatorio(nullptr, modal ? 1 : 0);
        ok = succeeded(exports, "executa_relatorio_movimentacao") && ok;
    };
    // The company's whole ledger; an accounting failure is the module's to show.
    auto postStock = [&] {
        exports.contabilizaEstoque(nullptr, options->company,
                                   rtl::DateTime::fromDate(1900, 1, 1).days(),
                                   rtl::DateTime::fromQDate(QDate::currentDate()).days());
        const char* failure = exports.ultimoErro();
        std::printf("korva-host: stock accounting %s\n",
                    failure && *failure
                        ? qPrintable(QStringLiteral("failed: ") + QString::fromUtf8(failure))
                        : "posted");
        std::printf("korva-host: inconsistencies left: %d\n", inconsistenciesLeft());
    };
    host::HostWindow window(open, postStock);
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&window, &host::HostWindow::closed, &app, [&] {
        closeModuleWindows(&window);
        QApplication::quit();
    });
    window.show();
    if (options->autoClose) {
        QTimer::singleShot(0, &app, [&] {
            if (options->accountingCheck)
                postStock();
            open(true);
            open(false);
            std::printf("korva-host: modeless report window open\n");
            QTimer::singleShot(0, &window, &QWidget::close);
        });
    }
    if (options->accountingCheck && !options->autoClose)
        QTimer::singleShot(0, &app, postStock);
    app.exec();

    exports.libExit();
    ok = succeeded(exports, "LibExit") && ok;
    if (!library.unload())
        std::fprintf(stderr, "korva-host: the module stays loaded: %s\n",
                     qPrintable(library.errorString()));
    if (options->autoClose)
        std::printf("korva-host: %s\n", ok ? "closed cleanly" : "closed with errors");
    return ok ? 0 : 1;
}
