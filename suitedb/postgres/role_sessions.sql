-- Roles enabled by password, as Oracle's SET ROLE ... IDENTIFIED BY.
--
-- A login is never a member of a suite role on the server: membership would let a plain SET ROLE
-- take the role's rights without its password. A role grant (GRANT KORVA_USER TO demo) is kept
-- here instead, readable by its owner alone. To enable the role, the client proves both halves:
-- the login's session asks for the role (korva_sql.request_role gives a one-time ticket when the
-- grant exists), and a new session logged in as the role itself (so the server has checked the
-- role's password) redeems the ticket with korva_sql.act_for_login. That session then carries
-- the role's rights, and USER (korva_sql.oracle_user) still names the login.

CREATE TABLE IF NOT EXISTS korva_sql.role_grant (
  grantee  text NOT NULL,
  role     text NOT NULL,
  PRIMARY KEY (grantee, role)
);
REVOKE ALL ON korva_sql.role_grant FROM PUBLIC;

CREATE TABLE IF NOT EXISTS korva_sql.role_ticket (
  ticket   text PRIMARY KEY,
  grantee  text NOT NULL,
  role     text NOT NULL,
  made     timestamptz NOT NULL DEFAULT pg_catalog.clock_timestamp()
);
REVOKE ALL ON korva_sql.role_ticket FROM PUBLIC;

-- A ticket for the session's login to take on p_role; NULL when the role is not granted to it.
CREATE OR REPLACE FUNCTION korva_sql.request_role(p_role text) RETURNS text
  LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS
$$
DECLARE
  v_ticket text;
BEGIN
  IF NOT EXISTS (SELECT 1 FROM korva_sql.role_grant g
                  WHERE g.grantee = session_user::text AND g.role = p_role) THEN
    RETURN NULL;
  END IF;
  DELETE FROM korva_sql.role_ticket WHERE made < pg_catalog.clock_timestamp() - interval '1 minute';
  v_ticket := pg_catalog.gen_random_uuid()::text || pg_catalog.gen_random_uuid()::text;
  INSERT INTO korva_sql.role_ticket (ticket, grantee, role) VALUES (v_ticket, session_user, p_role);
  RETURN v_ticket;
END
$$;

-- Redeemed by a session logged in as the role: from now on it acts for the ticket's login.
CREATE OR REPLACE FUNCTION korva_sql.act_for_login(p_ticket text) RETURNS void
  LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS
$$
DECLARE
  v_login text;
  v_pid   integer;
  v_start timestamptz;
BEGIN
  SELECT k.backend_pid, k.backend_start INTO v_pid, v_start FROM korva_sql.session_key() k;
  DELETE FROM korva_sql.role_ticket t
   WHERE t.ticket = p_ticket AND t.role = session_user::text
     AND t.made >= pg_catalog.clock_timestamp() - interval '1 minute'
  RETURNING t.grantee INTO v_login;
  IF v_login IS NULL THEN
    RAISE EXCEPTION USING ERRCODE = '42501', MESSAGE = 'insufficient privileges';
  END IF;
  PERFORM korva_sql.forget_ended_sessions();
  INSERT INTO korva_sql.session_login AS l (backend_pid, backend_start, login)
    VALUES (v_pid, v_start, v_login)
    ON CONFLICT (backend_pid, backend_start) DO UPDATE SET login = EXCLUDED.login;
END
$$;

-- Oracle's USER: the login, also in a session acting for it with a role's rights.
CREATE OR REPLACE FUNCTION korva_sql.oracle_user() RETURNS text
  LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS
$$
  SELECT pg_catalog.upper(COALESCE(
           (SELECT l.login FROM korva_sql.session_login l, korva_sql.session_key() k
             WHERE l.backend_pid = k.backend_pid AND l.backend_start = k.backend_start),
           session_user::text))
$$;

-- Every value kept by korva_sql.set_session_state, to carry them into the role's session.
CREATE OR REPLACE FUNCTION korva_sql.session_states() RETURNS TABLE (name text, value jsonb)
  LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS
$$
  SELECT v.name, v.value FROM korva_sql.session_value v, korva_sql.session_key() k
   WHERE v.backend_pid = k.backend_pid AND v.backend_start = k.backend_start
$$;
