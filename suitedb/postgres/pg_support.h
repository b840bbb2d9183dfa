// The dialect's support objects on PostgreSQL: the script that installs schema korva_sql.
#pragma once

#include <QString>

namespace korva::suitedb::postgres {

/// The whole support script: operators, session settings, Oracle's functions and the session
/// state kept across rollbacks (session_state.sql), with the rule tables (date languages, error
/// sentences) written in from the ones the embedded engine uses, so both engines name the same
/// months and say the same sentences. Re-running it on a database that has the objects replaces
/// them.
QString supportScript();

/// The text of the SQL file `name` compiled in under :/korva/postgres/ (this library's and the
/// suite builder's). Throws PgError (ORA-00604) naming it when it is missing.
QString postgresResource(const char* name);

} // namespace korva::suitedb::postgres
