// The suite database: its schema and server objects, registered with the embedded engine.
#include "suitedb/objects/suite_database.h"

#include "suitedb/engine/server_session.h"
#include "suitedb/objects/accounting_objects.h"
#include "suitedb/objects/ledger_objects.h"
#include "suitedb/objects/schema_scripts.h"
#include "suitedb/objects/session_objects.h"

namespace korva::suitedb {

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
            owner.executeNativeScript(script.text);
    }
    for (const SchemaScript& script : schemaScripts())
        if (script.phase == SchemaPhase::Grants)
            owner.executeScript(script.text);
    owner.executeNativeScript(QStringLiteral("ANALYZE"));
}

void createEmptySuiteDatabase(const QString& path, ServerCatalog& catalog) {
    createDatabase(path);
    const auto owner = ServerSession::openAsOwner(path, &catalog);
    catalog.runSetup(*owner);
}

} // namespace korva::suitedb
