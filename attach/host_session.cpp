// Attaching the module as the suite's host does.
#include "attach/host_session.h"

#include "platform/data/database.h"
#include "platform/data/database_error.h"
#include "platform/data/query.h"
#include "session/module_settings.h"

#include "suitedb/postgres/postgres_driver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <utility>
#include <vector>

namespace korva::host {
namespace {

// Runs one statement of the host on its own connection.
void run(const QString& sql, const std::vector<std::pair<QString, rtl::Variant>>& binds = {}) {
    // Reaches the connection by the name openHostSession gives its Database, so that one must be
    // open already. Each call uses a fresh Query, and no binds carry over from one statement to
    // the next.
    data::Query query;
    query.setDatabaseName(QStringLiteral("Host_Base"));
    query.setSql({sql});
    for (const auto& [name, value] : binds)
        query.paramByName(name).setValue(value);
    query.execSql();
}

// The host's session: NLS and company, then the parameters it leaves for the module.
void prepareSession(const HostSession& options) {
    // Has to be first, because a login has no rights until the role is set. With the variable
    // unset the step is skipped, and a statement refused for lack of the role is then explained by
    // openHostSession.
    if (qEnvironmentVariableIsSet("KORVA_ROLE_PASSWORD"))
        run(QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY ") +
            qEnvironmentVariable("KORVA_ROLE_PASSWORD"));
    run(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"));
    run(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;"),
        {{QStringLiteral("empresa"), rtl::Variant::fromInteger(options.company)}});
    // In LIKE only % and _ are wildcards, so the asterisks are literal and this matches the prefix
    // the inserts below put on each name. Rows from an earlier preparation go first, so the new
    // ones do not add to them.
    run(QStringLiteral("delete korva.korva_session where name like '*BDE*%'"));
    // The order of the rows matters, as it becomes their n_value. A database file is stored with
    // its absolute path, which does not depend on the working directory of whoever reads it.
    const std::pair<const char*, QString> rows[] = {
        {"LANGUAGE", QString::number(options.language)},
        {"DEFAULT COMPANY", QString::number(options.company)},
        {"USER NAME", options.user},
        // A connection string is kept without its password.
        {"SERVER NAME", suitedb::postgres::isConnectionString(options.database)
                            ? suitedb::postgres::connectionWithoutPassword(options.database)
                            : QFileInfo(options.database).absoluteFilePath()},
    };
    // Incremented before use, so numbering starts at 1: "*BDE*LANGUAGE" gets 1 and "*BDE*SERVER
    // NAME" gets 4.
    int order = 0;
    for (const auto& [name, value] : rows)
        run(QStringLiteral("insert into korva.korva_session (name, c_value, n_value) "
                           "values (:name, :valor, :ordem)"),
            {{QStringLiteral("name"),
              rtl::Variant::fromUString(QStringLiteral("*BDE*") + QString::fromLatin1(name))},
             {QStringLiteral("valor"), rtl::Variant::fromUString(value)},
             {QStringLiteral("ordem"), rtl::Variant::fromInteger(++order)}});
}

} // namespace

// The first variable that is set wins, even if it is empty; KORVA_DEMO_PASSWORD counts only when
// KORVA_HOST_PASSWORD does not exist. With neither, the result is a null string.
QString hostPassword() {
    for (const char* variable : {"KORVA_HOST_PASSWORD", "KORVA_DEMO_PASSWORD"})
        if (qEnvironmentVariableIsSet(variable))
            return qEnvironmentVariable(variable);
    return {};
}

void openHostSession(data::Database& database, const HostSession& session) {
    database.setDatabaseName(QStringLiteral("Host_Base"));
    database.setParams({QStringLiteral("SERVER NAME=") + session.database,
                        QStringLiteral("USER NAME=") + session.user,
                        QStringLiteral("PASSWORD=") + hostPassword()});
    // Kept outside the try, so a failure to connect or log in reaches the caller unchanged; only
    // errors from preparing the session are examined for a missing role.
    database.open();
    try {
        prepareSession(session);
    } catch (const data::DatabaseError& e) {
        // Logins hold no rights: without the role every statement is refused, and the
        // server's "insufficient privileges" would not say that a password is what is missing.
        if (!isRoleRefusal(e))
            throw;
        // The server's own text follows in parentheses and the native code is kept, so code that
        // decides by nativeCode sees the same number as before.
        throw data::DatabaseError(rolePasswordMessage(rtl::languageOfNumber(session.language)) +
                                      QStringLiteral(" (") + e.message() + u')',
                                  e.nativeCode());
    }
}

QString moduleLibraryPath() {
    // Looked up from the program's own folder, not the working directory. If nothing exists there
    // the build's path is returned without a check, so a missing module shows only when it is
    // loaded.
    const QString installed = QDir(QCoreApplication::applicationDirPath())
                                  .filePath(QStringLiteral(KORVA_INSTALLED_MODULE));
    return QFileInfo::exists(installed) ? QDir::cleanPath(installed)
                                        : QStringLiteral(KORVA_BUILT_MODULE);
}

// QLibrary::resolve loads the library if necessary and gives null for a symbol it cannot find. All
// six pointers are assigned before the test, so after a false result some may be set and others
// null. They are usable only while the library stays loaded.
bool ModuleExports::resolve(QLibrary& library) {
    dbSync = reinterpret_cast<KorvaDBSyncFunction>(library.resolve("DBSync"));
    executaRelatorio = reinterpret_cast<KorvaExecutaRelatorioFunction>(
        library.resolve("executa_relatorio_movimentacao"));
    geraRelatorio = reinterpret_cast<KorvaGeraRelatorioFunction>(
        library.resolve("gera_relatorio_movimentacao"));
    contabilizaEstoque = reinterpret_cast<KorvaContabilizacaoEstoqueFunction>(
        library.resolve("executa_contabilizacao_estoque"));
    libExit = reinterpret_cast<KorvaLibExitFunction>(library.resolve("LibExit"));
    ultimoErro = reinterpret_cast<KorvaUltimoErroFunction>(library.resolve("UltimoErro"));
    return dbSync && executaRelatorio && geraRelatorio && contabilizaEstoque && libExit &&
           ultimoErro;
}

// Gives an empty string both when the module reports no error and when ultimoErro was not
// resolved, so it can be called after a failed resolve. The text is copied into the QString and
// does not depend on the module's buffer afterwards.
QString ModuleExports::lastError() const {
    const char* error = ultimoErro ? ultimoErro() : nullptr;
    return error ? QString::fromUtf8(error) : QString();
}

} // namespace korva::host
