// The suite database: its schema and server objects, registered with the embedded engine.
#pragma once

#include "suitedb/engine/server_catalog.h"

#include <QString>
#include <functional>

namespace korva::suitedb {

class ServerSession;

/// Registers every server function and procedure of the suite with `catalog`, and the set-up
/// steps that make an empty suite database (tables, views, indexes, ledger triggers). Call once
/// at start-up, before sessions open, in every process that opens a suite database: the ledger's
/// triggers call the server function KORVA_MAT.ATUALIZA_SALDOS. A second call does nothing.
void registerSuiteObjects(ServerCatalog& catalog = ServerCatalog::instance());

/// Creates the suite's tables and views on an owner session: no indexes and no triggers yet,
/// so that a bulk load runs fast.
void createSuiteTables(ServerSession& owner);

/// Creates the indexes and the ledger's triggers, then refreshes the planner's statistics.
/// Run after a bulk load, which must itself have filled the ledger's running figures.
void createSuiteIndexes(ServerSession& owner);

/// Creates a new, empty suite database file (fails when it exists), with the objects of
/// `catalog` (which must hold registerSuiteObjects()), as createDatabaseFile() does.
void createEmptySuiteDatabase(const QString& path, ServerCatalog& catalog);

/// Makes a database file at `path` (fails when it exists) beside it: `make` creates the database
/// at the temporary path it is given (a path where nothing is yet) and closes every session of
/// it; the write-ahead log is then folded in, the file synced and renamed to `path`, owner-only.
/// An error of any step (SQLite's, the file system's) fails the creation and leaves nothing,
/// neither at `path` nor beside it; so does a signal that ends the process when the program
/// installed output::removeTemporaryFilesOnSignals().
void createDatabaseFile(const QString& path, const std::function<void(const QString&)>& make);

/// Window name and kind of access the report module asks for.
inline constexpr const char* reportWindowName = "F_Relatorio_Movimentacao";
inline constexpr const char* printAccess = "print";

} // namespace korva::suitedb
