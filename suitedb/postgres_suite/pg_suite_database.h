// The suite database on PostgreSQL: schema, server objects, demo data.
#pragma once

#include "suitedb/demo/demo_database.h"
#include "suitedb/postgres/pg_connection.h"

namespace korva::suitedb::postgres {

/// Makes the suite's tables and views in the owner's (empty) database, whose dialect support
/// objects are installed: the schema scripts through the emitter. No indexes, objects or logins
/// yet. The session acts as the suite's owner role (PgConnection::becomeSuiteOwner).
void createSuiteTables(PgConnection& owner);

/// Ends a suite database whose tables are filled: the indexes, the server objects (functions,
/// the ledger's trigger), rights of every login on the suite's schemas, statistics.
void createSuiteObjects(PgConnection& owner);

/// Copies every table of the embedded suite database at `path` into the owner's database, whose
/// tables createSuiteTables() made and which are still empty. Returns the rows copied.
long long copyEmbeddedSuiteData(const QString& path, PgConnection& owner);

/// Builds the demo suite database in the owner's empty database: the same generator makes the
/// same rows for a size and seed (in a temporary embedded database), which are copied over; the
/// logins "demo" and "consulta" and the role KORVA_USER are the server's roles (granted to
/// "demo"), their passwords only as SCRAM verifiers. Roles belong to the whole server: existing
/// ones get the new password. `owner` is the cluster's superuser (which then makes only the roles
/// and hands the database to the owner role korva_owner, which makes everything else) or the
/// owner role's own login.
demo::DemoSummary createDemoDatabase(PgConnection& owner, const demo::DemoOptions& options,
                                     ServerCatalog& catalog);

} // namespace korva::suitedb::postgres
