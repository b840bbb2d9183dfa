-- Support objects of the Oracle dialect on PostgreSQL: what the emitter's output calls.
-- Sessions put korva_sql before pg_catalog in their search path, so its operators win over the
-- built-in ones of the same argument types (timestamp - timestamp gives days, not an interval).
CREATE SCHEMA IF NOT EXISTS korva_sql;
GRANT USAGE ON SCHEMA korva_sql TO PUBLIC;

-- Session-private tables (Oracle's global temporary tables): every session creates its own
-- temporary table "S.T" from the definition kept here.
CREATE TABLE IF NOT EXISTS korva_sql.temporary_table (
  table_name  text PRIMARY KEY,
  definition  text NOT NULL
);
GRANT SELECT ON korva_sql.temporary_table TO PUBLIC;

-- Session settings of the NLS kind, kept as custom settings of the session.
CREATE OR REPLACE FUNCTION korva_sql.nls_date_format() RETURNS text
  LANGUAGE sql STABLE AS
$$ SELECT COALESCE(NULLIF(current_setting('korva.nls_date_format', true), ''), 'DD/MM/YYYY') $$;
CREATE OR REPLACE FUNCTION korva_sql.nls_numeric_characters() RETURNS text
  LANGUAGE sql STABLE AS
$$ SELECT COALESCE(NULLIF(current_setting('korva.nls_numeric_characters', true), ''), '.,') $$;

-- DATE arithmetic in days, to the second.
CREATE OR REPLACE FUNCTION korva_sql.date_add(timestamp, numeric) RETURNS timestamp
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS
$$ SELECT $1 + pg_catalog.make_interval(secs => pg_catalog.round($2 * 86400)::double precision) $$;
CREATE OR REPLACE FUNCTION korva_sql.date_add(numeric, timestamp) RETURNS timestamp
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS
$$ SELECT $2 + pg_catalog.make_interval(secs => pg_catalog.round($1 * 86400)::double precision) $$;
CREATE OR REPLACE FUNCTION korva_sql.date_sub(timestamp, numeric) RETURNS timestamp
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS
$$ SELECT $1 - pg_catalog.make_interval(secs => pg_catalog.round($2 * 86400)::double precision) $$;
CREATE OR REPLACE FUNCTION korva_sql.date_diff(timestamp, timestamp) RETURNS numeric
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS
$$ SELECT extract(epoch FROM $1 OPERATOR(pg_catalog.-) $2) / 86400 $$;

DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_operator o JOIN pg_namespace n ON n.oid = o.oprnamespace
                  WHERE n.nspname = 'korva_sql') THEN
    CREATE OPERATOR korva_sql.+ (LEFTARG = timestamp, RIGHTARG = numeric,
                                 FUNCTION = korva_sql.date_add);
    CREATE OPERATOR korva_sql.+ (LEFTARG = numeric, RIGHTARG = timestamp,
                                 FUNCTION = korva_sql.date_add);
    CREATE OPERATOR korva_sql.- (LEFTARG = timestamp, RIGHTARG = numeric,
                                 FUNCTION = korva_sql.date_sub);
    CREATE OPERATOR korva_sql.- (LEFTARG = timestamp, RIGHTARG = timestamp,
                                 FUNCTION = korva_sql.date_diff);
  END IF;
END $$;

-- SUBSTR: position 0 is 1, a negative one counts from the end; an empty result is NULL.
CREATE OR REPLACE FUNCTION korva_sql.substr(s text, p numeric, n numeric DEFAULT NULL)
  RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT CASE
            WHEN s IS NULL OR p IS NULL THEN NULL
            WHEN n IS NOT NULL AND pg_catalog.trunc(n) < 1 THEN NULL
            WHEN pg_catalog.trunc(p) < 0 AND -pg_catalog.trunc(p) > pg_catalog.length(s) THEN NULL
            ELSE NULLIF(CASE WHEN n IS NULL
                             THEN pg_catalog.substr(s, CASE WHEN pg_catalog.trunc(p) < 0 THEN pg_catalog.length(s) + pg_catalog.trunc(p)::int + 1
                                                 ELSE greatest(pg_catalog.trunc(p)::int, 1) END)
                             ELSE pg_catalog.substr(s, CASE WHEN pg_catalog.trunc(p) < 0 THEN pg_catalog.length(s) + pg_catalog.trunc(p)::int + 1
                                                 ELSE greatest(pg_catalog.trunc(p)::int, 1) END,
                                         pg_catalog.trunc(n)::int)
                        END, '')
          END $$;

-- TRUNC of a date to the day; ROUND, TRUNC by unit and the other functions are in
-- sql_functions.sql.
CREATE OR REPLACE FUNCTION korva_sql.trunc(timestamp) RETURNS timestamp
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT pg_catalog.date_trunc('day', $1) $$;

-- TO_CHAR without a model of a number: its shortest text (".5", "12") with the session's decimal
-- character; of a text: the text. (Dates and models: sql_functions.sql.)
CREATE OR REPLACE FUNCTION korva_sql.to_char(numeric) RETURNS text
  LANGUAGE sql STABLE STRICT PARALLEL SAFE AS
$$ SELECT pg_catalog.translate(pg_catalog.regexp_replace(pg_catalog.trim_scale($1)::text, '^(-?)0\.', '\1.'), '.',
                    pg_catalog.substr(korva_sql.nls_numeric_characters(), 1, 1)) $$;
CREATE OR REPLACE FUNCTION korva_sql.to_char(text) RETURNS text
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT $1 $$;

-- TO_NUMBER without a model, under the session's decimal and group characters.
CREATE OR REPLACE FUNCTION korva_sql.to_number(text) RETURNS numeric
  LANGUAGE sql STABLE STRICT PARALLEL SAFE AS
$$ SELECT pg_catalog.replace(pg_catalog.replace(trim($1), pg_catalog.substr(korva_sql.nls_numeric_characters(), 2, 1), ''),
                  pg_catalog.substr(korva_sql.nls_numeric_characters(), 1, 1), '.')::numeric $$;
CREATE OR REPLACE FUNCTION korva_sql.to_number(numeric) RETURNS numeric
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT $1 $$;
