-- Session state that outlives a rolled-back transaction, as Oracle's package variables do.
--
-- A server object keeps a value of the session under a name with korva_sql.set_session_state,
-- which also sends the new value to the client as a notice: SQLSTATE KS000, the name as its
-- message, the value (jsonb text, "null" for none) as its detail. A transaction that fails takes
-- its writes with it, the kept values too; the client then stores again, with
-- korva_sql.store_session_state, the last value it was sent for each name. Notices stay out of
-- the server's log at its default level, where an error's detail would not.
--
-- The values live in a temporary table of the session that only these functions reach (they run
-- as their owner), so a role taken on later in the session reads what the login kept, and
-- another session never sees them.

CREATE OR REPLACE FUNCTION korva_sql.store_session_state(p_name text, p_value jsonb)
  RETURNS void LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS
$$
BEGIN
  IF p_name IS NULL THEN
    RETURN;
  END IF;
  IF p_value IS NULL OR pg_catalog.jsonb_typeof(p_value) = 'null' THEN
    IF pg_catalog.to_regclass('pg_temp.korva_session_state') IS NOT NULL THEN
      DELETE FROM pg_temp.korva_session_state WHERE name = p_name;
    END IF;
    RETURN;
  END IF;
  IF pg_catalog.to_regclass('pg_temp.korva_session_state') IS NULL THEN
    CREATE TEMPORARY TABLE korva_session_state (name text PRIMARY KEY, value jsonb NOT NULL);
  END IF;
  INSERT INTO pg_temp.korva_session_state (name, value) VALUES (p_name, p_value)
    ON CONFLICT (name) DO UPDATE SET value = EXCLUDED.value;
END
$$;

CREATE OR REPLACE FUNCTION korva_sql.session_state(p_name text) RETURNS jsonb
  LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS
$$
BEGIN
  IF pg_catalog.to_regclass('pg_temp.korva_session_state') IS NULL THEN
    RETURN NULL;
  END IF;
  RETURN (SELECT s.value FROM pg_temp.korva_session_state s WHERE s.name = p_name);
END
$$;

-- The notice must reach the client whatever the session's client_min_messages says.
CREATE OR REPLACE FUNCTION korva_sql.set_session_state(p_name text, p_value jsonb)
  RETURNS void LANGUAGE plpgsql SET client_min_messages = notice AS
$$
BEGIN
  PERFORM korva_sql.store_session_state(p_name, p_value);
  RAISE NOTICE USING ERRCODE = 'KS000', MESSAGE = p_name,
                     DETAIL = COALESCE(p_value::text, 'null');
END
$$;
