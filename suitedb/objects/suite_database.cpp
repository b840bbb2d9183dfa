// The suite database: its schema and server objects, registered with the embedded engine.
#include "suitedb/objects/suite_database.h"

#include "platform/output/output_error.h"
#include "platform/output/output_file.h"
#include "suitedb/engine/server_error.h"

#include "suitedb/engine/server_session.h"
#include "suitedb/objects/accounting_objects.h"
#include "suitedb/objects/ledger_objects.h"
#include "suitedb/objects/schema_scripts.h"
#include "suitedb/objects/session_objects.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace korva::suitedb {

// Fills a catalog with the suite's routines and builds database files from its set-up steps.
// Tables come first and indexes, triggers and grants later, so that a bulk load can run in
// between. A new file is made under a temporary path, filled through an owner session, and moved
// to its final path when every step has succeeded.
void registerSuiteObjects(ServerCatalog& catalog) {
    // This one name decides for the whole set: a catalog that already holds it gets none of the
    // registrations below.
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
    // Indexes and triggers run in one pass, in script order. The triggers are in SQLite's dialect
    // and so bypass the Oracle translation.
    for (const SchemaScript& script : schemaScripts()) {
        if (script.phase == SchemaPhase::Indexes)
            owner.executeScript(script.text);
        else if (script.phase == SchemaPhase::NativeTriggers)
            owner.executeNativeScript(script.text);
    }
    // Grants have a pass of their own, so they follow the other scripts whatever their file names.
    for (const SchemaScript& script : schemaScripts())
        if (script.phase == SchemaPhase::Grants)
            owner.executeScript(script.text);
    // Statistics are gathered last, when the new indexes exist to be measured.
    owner.executeNativeScript(QStringLiteral("ANALYZE"));
}

void createEmptySuiteDatabase(const QString& path, ServerCatalog& catalog) {
    createDatabaseFile(path, [&catalog](const QString& temporary) {
        createDatabase(temporary);
        // The owner session ends with this lambda, before createDatabaseFile folds the log, which
        // needs every session closed.
        const auto owner = ServerSession::openAsOwner(temporary, &catalog);
        catalog.runSetup(*owner);
    });
}

void createDatabaseFile(const QString& path, const std::function<void(const QString&)>& make) {
    // exists() follows links and is false for a dangling one, so the link itself is tested too.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        throw ServerError(
            OraError::CannotCreateFile,
            QStringLiteral("error in creating database file '%1': the file exists").arg(path));
    // Optional, so that construction can fail inside the try while the file object lives on to the
    // commit.
    std::optional<output::OutputFile> out;
    try {
        out.emplace(path);
    } catch (const output::OutputError& e) {
        throw ServerError(OraError::CannotCreateFile, e.message());
    }
    out->keepPrivate();
    const QString temporary = out->temporaryPath();
    // What SQLite makes beside the file while it works goes with it, also on a signal.
    const QStringList companions = {temporary + QStringLiteral("-wal"),
                                    temporary + QStringLiteral("-shm"),
                                    temporary + QStringLiteral("-journal")};
    std::vector<std::unique_ptr<output::RemovedOnSignal>> onSignal;
    for (const QString& companion : companions)
        onSignal.push_back(std::make_unique<output::RemovedOnSignal>(companion));
    const auto removeCompanions = [&companions] {
        for (const QString& companion : companions)
            QFile::remove(companion);
    };
    try {
        QFile::remove(temporary); // the engine makes the file itself, owner-only
        make(temporary);
        // Folding must precede the removal of the companions: pages still in the -wal file would
        // be lost with it.
        foldWriteAheadLog(temporary);
        removeCompanions();
        out->commit();
    } catch (const output::OutputError& e) {
        removeCompanions();
        throw ServerError(OraError::CannotCreateFile, e.message());
    } catch (...) {
        // Errors from `make` and the folding keep their own type and text; just output errors are
        // translated.
        removeCompanions();
        throw;
    }
}

} // namespace korva::suitedb
