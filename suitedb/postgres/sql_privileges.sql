-- Who may call what in korva_sql: the suite's logins (members of korva_session), not PUBLIC.
-- The functions that run with the owner's rights keep the owner's tables to themselves; the
-- helpers they call are the owner's alone.
ALTER DEFAULT PRIVILEGES REVOKE EXECUTE ON FUNCTIONS FROM PUBLIC;
REVOKE ALL ON SCHEMA korva_sql FROM PUBLIC;
REVOKE ALL ON ALL ROUTINES IN SCHEMA korva_sql FROM PUBLIC;
REVOKE ALL ON ALL TABLES IN SCHEMA korva_sql FROM PUBLIC;
GRANT USAGE ON SCHEMA korva_sql TO korva_session;
GRANT EXECUTE ON ALL ROUTINES IN SCHEMA korva_sql TO korva_session;
GRANT SELECT ON korva_sql.temporary_table TO korva_session;
REVOKE ALL ON FUNCTION korva_sql.session_key() FROM korva_session;
REVOKE ALL ON FUNCTION korva_sql.forget_ended_sessions() FROM korva_session;
