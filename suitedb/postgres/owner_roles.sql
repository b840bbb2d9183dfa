-- Run by the cluster's superuser, once per database, before the support script: the roles the
-- suite's objects belong to and act through, and the database handed to its owner.
--
-- korva_owner owns schema korva_sql, the suite's schemas and everything in them. It cannot log in
-- and is no superuser: its rights are reached only through the few SECURITY DEFINER functions of
-- korva_sql, which touch nothing a caller can create. It reads the server's activity
-- (pg_read_all_stats) to tell one session from a later one with the same process id.
-- korva_session is what every login of the suite is a member of: the right to call korva_sql's
-- functions and to make the session's private tables (TEMP), which PUBLIC no longer has.
DO $$
DECLARE
  v_role text;
BEGIN
  FOREACH v_role IN ARRAY ARRAY['korva_owner', 'korva_session'] LOOP
    IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles r WHERE r.rolname = v_role) THEN
      BEGIN
        EXECUTE pg_catalog.format('CREATE ROLE %I NOLOGIN', v_role);
      EXCEPTION WHEN duplicate_object OR unique_violation THEN
        NULL; -- made meanwhile by the set-up of another database of the cluster
      END;
    END IF;
  END LOOP;
  IF NOT pg_catalog.pg_has_role('korva_owner', 'pg_read_all_stats', 'USAGE') THEN
    BEGIN
      GRANT pg_read_all_stats TO korva_owner;
    EXCEPTION WHEN OTHERS THEN
      IF NOT pg_catalog.pg_has_role('korva_owner', 'pg_read_all_stats', 'USAGE') THEN
        RAISE;
      END IF;
    END;
  END IF;
  EXECUTE pg_catalog.format('ALTER DATABASE %I OWNER TO korva_owner',
                            pg_catalog.current_database());
  EXECUTE pg_catalog.format('REVOKE TEMPORARY ON DATABASE %I FROM PUBLIC',
                            pg_catalog.current_database());
  EXECUTE pg_catalog.format('GRANT TEMPORARY, CONNECT ON DATABASE %I TO korva_session',
                            pg_catalog.current_database());
  -- Large objects live outside every schema and outlast the session: a login could keep data
  -- there, and pass it to another, beyond any right the suite gives.
  REVOKE EXECUTE ON FUNCTION pg_catalog.lo_create(oid), pg_catalog.lo_creat(integer),
    pg_catalog.lo_from_bytea(oid, bytea), pg_catalog.lo_import(text),
    pg_catalog.lo_import(text, oid) FROM PUBLIC;
  -- A database whose support objects an earlier version made as the superuser: hand them over,
  -- so that the owner can replace them.
  IF pg_catalog.to_regnamespace('korva_sql') IS NULL THEN
    RETURN;
  END IF;
  ALTER SCHEMA korva_sql OWNER TO korva_owner;
  FOR v_role IN
    SELECT pg_catalog.format('ALTER FUNCTION %s OWNER TO korva_owner', p.oid::regprocedure)
      FROM pg_catalog.pg_proc p
     WHERE p.pronamespace = 'korva_sql'::regnamespace AND p.proowner <> 'korva_owner'::regrole
    UNION ALL
    SELECT pg_catalog.format('ALTER TABLE %s OWNER TO korva_owner', c.oid::regclass)
      FROM pg_catalog.pg_class c
     WHERE c.relnamespace = 'korva_sql'::regnamespace AND c.relkind IN ('r', 'v', 'p')
       AND c.relowner <> 'korva_owner'::regrole
    UNION ALL
    SELECT pg_catalog.format('ALTER OPERATOR %s OWNER TO korva_owner', o.oid::regoperator)
      FROM pg_catalog.pg_operator o
     WHERE o.oprnamespace = 'korva_sql'::regnamespace AND o.oprowner <> 'korva_owner'::regrole
  LOOP
    EXECUTE v_role;
  END LOOP;
END
$$;
