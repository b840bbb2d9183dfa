// The suite database: its schema and server objects, registered with the embedded engine.
#include "suitedb/objects/suite_database.h"

#include "suitedb/engine/server_error.h"
#include "suitedb/engine/server_session.h"
#include "suitedb/objects/accounting_objects.h"
#include "suitedb/objects/ledger_objects.h"
#include "suitedb/objects/schema_scripts.h"
#include "suitedb/objects/session_objects.h"

#include <sqlite3.h>

namespace korva::suitedb {

namespace {

// The ledger triggers are SQLite's own dialect: Oracle trigger bodies are PL/SQL.
void runNativeScript(ServerSession& owner, const QString& script) {
    char* error = nullptr;
    if (sqlite3_exec(owner.handle(), script.toUtf8().constData(), nullptr, nullptr, &error) !=
        SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : "unknown error");
        sqlite3_free(error);
        throw ServerError(OraError::RecursiveSql, message);
    }
}

} // namespace

void registerSuiteObjects(ServerCatalog& catalog) {
    if (catalog.find(QStringLiteral("KORVA_MAT.ATUALIZA_SALDOS")))
        return; // registered already: the set-up steps must not run twice
    registerLedgerObjects(catalog);
    registerSessionObjects(catalog);
    registerAccountingObjects(catalog);
    catalog.addSetupHook(QStringLiteral("suite tables"), createSuiteTables);
    catalog.addSetupHook(QStringLiteral("suite indexes"), createSuiteIndexes);
}

void createSuiteTables(ServerSession& owner) {
    for (const SchemaScript& script : schemaScripts()) {
        if (script.phase == SchemaPhase::Tables)
            owner.executeScript(script.text);
    }
}

void createSuiteIndexes(ServerSession& owner) {
    for (const SchemaScript& script : schemaScripts()) {
        if (script.phase == SchemaPhase::Indexes)
            owner.executeScript(script.text);
        else if (script.phase == SchemaPhase::NativeTriggers)
            runNativeScript(owner, script.text);
    }
    runNativeScript(owner, QStringLiteral("ANALYZE"));
}

void createEmptySuiteDatabase(const QString& path, ServerCatalog& catalog) {
    createDatabase(path);
    const auto owner = ServerSession::openAsOwner(path, &catalog);
    catalog.runSetup(*owner);
}

} // namespace korva::suitedb
