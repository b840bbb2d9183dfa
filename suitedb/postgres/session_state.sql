-- Session state that outlives a rolled-back transaction, as Oracle's package variables do.
--
-- A server object keeps a value of the session under a name with korva_sql.set_session_state,
-- which also sends the new value to the client as a notice: SQLSTATE KS000, the name as its
-- message, the value (jsonb text, "null" for none) as its detail. A transaction that fails takes
-- its writes with it, the kept values too; the client then stores again, with
-- korva_sql.store_session_state, the last value it was sent for each name. Notices stay out of
-- the server's log at its default level, where an error's detail would not.
--
-- The values live in a table of the owner that no caller reaches but through these functions,
-- keyed by the session: its process id and its start, which the caller cannot choose (a process id
-- alone comes back with a later session). Nothing here reads a name a caller could create first:
-- every function that runs with the owner's rights has a fixed search path with pg_temp last, and
-- names its objects with their schema. A role taken on later in the session reads what the login
-- kept, and another session never sees them.

CREATE UNLOGGED TABLE IF NOT EXISTS korva_sql.session_value (
  backend_pid    integer     NOT NULL,
  backend_start  timestamptz NOT NULL,
  name           text        NOT NULL,
  value          jsonb       NOT NULL,
  PRIMARY KEY (backend_pid, backend_start, name)
);
REVOKE ALL ON korva_sql.session_value FROM PUBLIC;

-- The login a session logged in as a role acts for (role_sessions.sql).
CREATE UNLOGGED TABLE IF NOT EXISTS korva_sql.session_login (
  backend_pid    integer     NOT NULL,
  backend_start  timestamptz NOT NULL,
  login          text        NOT NULL,
  PRIMARY KEY (backend_pid, backend_start)
);
REVOKE ALL ON korva_sql.session_login FROM PUBLIC;

-- The calling session as the server knows it: its process id and start. A parallel worker
-- answers for the session it works for. Only the owner's functions call it.
CREATE OR REPLACE FUNCTION korva_sql.session_key(OUT backend_pid integer,
                                                 OUT backend_start timestamptz)
  LANGUAGE plpgsql STABLE SET search_path = pg_catalog, pg_temp AS
$$
BEGIN
  SELECT s.pid, s.backend_start INTO backend_pid, backend_start
    FROM pg_catalog.pg_stat_activity a
    JOIN pg_catalog.pg_stat_activity s ON s.pid = COALESCE(a.leader_pid, a.pid)
   WHERE a.pid = pg_catalog.pg_backend_pid();
  IF backend_start IS NULL THEN
    RAISE EXCEPTION USING ERRCODE = '42501',
      MESSAGE = 'the owner of schema korva_sql cannot read the server''s activity',
      HINT = 'grant pg_read_all_stats to the owner of schema korva_sql';
  END IF;
END
$$;

-- Forgets what sessions that have ended kept. Called when a session first keeps something. The
-- server's activity is read afresh for each statement, after the statement's view of the table:
-- read once per transaction, it would take every session started since for ended. Rows another
-- session is removing meanwhile are left to it, so that two never wait on each other.
CREATE OR REPLACE FUNCTION korva_sql.forget_ended_sessions() RETURNS void
  LANGUAGE sql VOLATILE SET search_path = pg_catalog, pg_temp AS
$$
  SELECT pg_catalog.pg_stat_clear_snapshot();
  DELETE FROM korva_sql.session_value v
   WHERE v.ctid IN (SELECT s.ctid FROM korva_sql.session_value s
                     WHERE NOT EXISTS (SELECT 1 FROM pg_catalog.pg_stat_activity a
                                        WHERE a.pid = s.backend_pid
                                          AND a.backend_start = s.backend_start)
                       FOR UPDATE SKIP LOCKED);
  SELECT pg_catalog.pg_stat_clear_snapshot();
  DELETE FROM korva_sql.session_login l
   WHERE l.ctid IN (SELECT s.ctid FROM korva_sql.session_login s
                     WHERE NOT EXISTS (SELECT 1 FROM pg_catalog.pg_stat_activity a
                                        WHERE a.pid = s.backend_pid
                                          AND a.backend_start = s.backend_start)
                       FOR UPDATE SKIP LOCKED);
$$;

CREATE OR REPLACE FUNCTION korva_sql.store_session_state(p_name text, p_value jsonb)
  RETURNS void LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS
$$
DECLARE
  v_pid   integer;
  v_start timestamptz;
BEGIN
  SELECT k.backend_pid, k.backend_start INTO v_pid, v_start FROM korva_sql.session_key() k;
  IF p_name IS NULL THEN
    RETURN;
  END IF;
  IF p_value IS NULL OR pg_catalog.jsonb_typeof(p_value) = 'null' THEN
    DELETE FROM korva_sql.session_value v
     WHERE v.backend_pid = v_pid AND v.backend_start = v_start AND v.name = p_name;
    RETURN;
  END IF;
  IF NOT EXISTS (SELECT 1 FROM korva_sql.session_value v
                  WHERE v.backend_pid = v_pid AND v.backend_start = v_start) THEN
    PERFORM korva_sql.forget_ended_sessions();
  END IF;
  INSERT INTO korva_sql.session_value AS v (backend_pid, backend_start, name, value)
    VALUES (v_pid, v_start, p_name, p_value)
    ON CONFLICT (backend_pid, backend_start, name) DO UPDATE SET value = EXCLUDED.value;
END
$$;

CREATE OR REPLACE FUNCTION korva_sql.session_state(p_name text) RETURNS jsonb
  LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS
$$
  SELECT v.value FROM korva_sql.session_value v, korva_sql.session_key() k
   WHERE v.backend_pid = k.backend_pid AND v.backend_start = k.backend_start
     AND v.name = p_name
$$;

-- The notice must reach the client whatever the session's client_min_messages says.
CREATE OR REPLACE FUNCTION korva_sql.set_session_state(p_name text, p_value jsonb)
  RETURNS void LANGUAGE plpgsql SET client_min_messages = notice
  SET search_path = pg_catalog, pg_temp AS
$$
BEGIN
  PERFORM korva_sql.store_session_state(p_name, p_value);
  RAISE NOTICE USING ERRCODE = 'KS000', MESSAGE = p_name,
                     DETAIL = COALESCE(p_value::text, 'null');
END
$$;
