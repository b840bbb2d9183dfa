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
BEGIN
  DELETE FROM korva_sql.role_ticket t
   WHERE t.ticket = p_ticket AND t.role = session_user::text
     AND t.made >= pg_catalog.clock_timestamp() - interval '1 minute'
  RETURNING t.grantee INTO v_login;
  IF v_login IS NULL THEN
    RAISE EXCEPTION USING ERRCODE = '42501', MESSAGE = 'insufficient privileges';
  END IF;
  IF pg_catalog.to_regclass('pg_temp.korva_login') IS NULL THEN
    CREATE TEMPORARY TABLE korva_login (login text NOT NULL);
  END IF;
  DELETE FROM pg_temp.korva_login;
  INSERT INTO pg_temp.korva_login (login) VALUES (v_login);
END
$$;

-- Oracle's USER: the login, also in a session acting for it with a role's rights.
CREATE OR REPLACE FUNCTION korva_sql.oracle_user() RETURNS text
  LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS
$$
BEGIN
  IF pg_catalog.to_regclass('pg_temp.korva_login') IS NOT NULL THEN
    RETURN (SELECT pg_catalog.upper(l.login) FROM pg_temp.korva_login l LIMIT 1);
  END IF;
  RETURN pg_catalog.upper(session_user::text);
END
$$;

-- Every value kept by korva_sql.set_session_state, to carry them into the role's session.
CREATE OR REPLACE FUNCTION korva_sql.session_states() RETURNS TABLE (name text, value jsonb)
  LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS
$$
BEGIN
  IF pg_catalog.to_regclass('pg_temp.korva_session_state') IS NOT NULL THEN
    RETURN QUERY SELECT s.name, s.value FROM pg_temp.korva_session_state s;
  END IF;
END
$$;
