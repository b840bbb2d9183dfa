-- Support objects of the Oracle dialect on PostgreSQL: what the emitter's output calls.
-- Sessions put korva_sql before pg_catalog in their search path, so its operators win over the
-- built-in ones of the same argument types (timestamp - timestamp gives days, not an interval).
CREATE SCHEMA IF NOT EXISTS korva_sql;

-- Session-private tables (Oracle's global temporary tables): every session creates its own
-- temporary table "S.T" from the definition kept here.
CREATE TABLE IF NOT EXISTS korva_sql.temporary_table (
  table_name  text PRIMARY KEY,
  definition  text NOT NULL
);

-- Session settings of the NLS kind, kept as custom settings of the session.
CREATE OR REPLACE FUNCTION korva_sql.nls_date_format() RETURNS text
  LANGUAGE sql STABLE AS
$$ SELECT COALESCE(NULLIF(current_setting('korva.nls_date_format', true), ''), 'DD/MM/YYYY') $$;
CREATE OR REPLACE FUNCTION korva_sql.nls_numeric_characters() RETURNS text
  LANGUAGE sql STABLE AS
$$ SELECT COALESCE(NULLIF(current_setting('korva.nls_numeric_characters', true), ''), '.,') $$;

-- DATE arithmetic in days, to the second. Oracle's dates end with the year 9999 (ORA-01841). The
-- bodies stay one non-strict expression, so that the server still inlines them into statements;
-- NULL goes through the strict raiser as NULL.
CREATE OR REPLACE FUNCTION korva_sql.year_out_of_range(timestamp) RETURNS timestamp
  LANGUAGE plpgsql IMMUTABLE STRICT AS
$$ BEGIN RAISE EXCEPTION 'ORA-01841: (full) year must be between -4713 and +9999, and not be 0'; END $$;
CREATE OR REPLACE FUNCTION korva_sql.date_add(timestamp, numeric) RETURNS timestamp
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT CASE WHEN $1 + pg_catalog.make_interval(secs => pg_catalog.round($2 * 86400)::double precision)
                    <= '9999-12-31 23:59:59'::timestamp
               THEN $1 + pg_catalog.make_interval(secs => pg_catalog.round($2 * 86400)::double precision)
               ELSE korva_sql.year_out_of_range(
                      $1 + pg_catalog.make_interval(secs => pg_catalog.round($2 * 86400)::double precision))
          END $$;
CREATE OR REPLACE FUNCTION korva_sql.date_add(numeric, timestamp) RETURNS timestamp
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT korva_sql.date_add($2, $1) $$;
CREATE OR REPLACE FUNCTION korva_sql.date_sub(timestamp, numeric) RETURNS timestamp
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT korva_sql.date_add($1, -$2) $$;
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

-- What Oracle refuses in DATE arithmetic, and a text added to a DATE taken as a number.
CREATE OR REPLACE FUNCTION korva_sql.date_plus_date(timestamp, timestamp) RETURNS timestamp
  LANGUAGE plpgsql IMMUTABLE STRICT AS
$$ BEGIN RAISE EXCEPTION 'ORA-00975: date + date not allowed'; END $$;
CREATE OR REPLACE FUNCTION korva_sql.number_minus_date(numeric, timestamp) RETURNS timestamp
  LANGUAGE plpgsql IMMUTABLE STRICT AS
$$ BEGIN RAISE EXCEPTION 'ORA-00932: inconsistent datatypes: expected NUMBER got DATE'; END $$;
CREATE OR REPLACE FUNCTION korva_sql.date_add_text(timestamp, text) RETURNS timestamp
  LANGUAGE plpgsql STABLE STRICT AS
$$ BEGIN RETURN korva_sql.date_add($1, korva_sql.to_number($2)); END $$;
CREATE OR REPLACE FUNCTION korva_sql.date_sub_text(timestamp, text) RETURNS timestamp
  LANGUAGE plpgsql STABLE STRICT AS
$$ BEGIN RETURN korva_sql.date_sub($1, korva_sql.to_number($2)); END $$;

DO $$
DECLARE
  o record;
BEGIN
  FOR o IN SELECT * FROM (VALUES ('+', 'timestamp', 'timestamp', 'korva_sql.date_plus_date'),
                                 ('-', 'numeric', 'timestamp', 'korva_sql.number_minus_date'),
                                 ('+', 'timestamp', 'text', 'korva_sql.date_add_text'),
                                 ('-', 'timestamp', 'text', 'korva_sql.date_sub_text'))
                         AS v(op, l, r, fn)
  LOOP
    IF NOT EXISTS (SELECT 1 FROM pg_operator p JOIN pg_namespace n ON n.oid = p.oprnamespace
                    WHERE n.nspname = 'korva_sql' AND p.oprname = o.op
                      AND p.oprleft = o.l::regtype AND p.oprright = o.r::regtype) THEN
      EXECUTE format('CREATE OPERATOR korva_sql.%s (LEFTARG = %s, RIGHTARG = %s, FUNCTION = %s)',
                     o.op, o.l, o.r, o.fn);
    END IF;
  END LOOP;
END $$;

-- Values written into columns, converted as Oracle converts them: a text into a NUMBER under
-- the session's decimal character (no group separators), into a DATE under its date format; a
-- text longer than a VARCHAR2(n) or CHAR(n) column is ORA-12899 naming the column.
CREATE OR REPLACE FUNCTION korva_sql.number_value(text) RETURNS numeric
  LANGUAGE plpgsql STABLE STRICT AS
$$ DECLARE
  decimal_char text := pg_catalog.substr(korva_sql.nls_numeric_characters(), 1, 1);
  v text := pg_catalog.btrim($1);
BEGIN
  IF decimal_char <> '.' AND pg_catalog.strpos(v, '.') > 0 THEN
    RAISE EXCEPTION 'ORA-01722: invalid number';
  END IF;
  RETURN pg_catalog.replace(v, decimal_char, '.')::numeric;
EXCEPTION WHEN invalid_text_representation THEN
  RAISE EXCEPTION 'ORA-01722: invalid number';
END $$;
CREATE OR REPLACE FUNCTION korva_sql.number_value(numeric) RETURNS numeric
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT $1 $$;
CREATE OR REPLACE FUNCTION korva_sql.date_value(text) RETURNS timestamp
  LANGUAGE plpgsql STABLE STRICT AS $$ BEGIN RETURN korva_sql.to_date($1); END $$;
CREATE OR REPLACE FUNCTION korva_sql.date_value(timestamp) RETURNS timestamp
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT $1 $$;
CREATE OR REPLACE FUNCTION korva_sql.fit_text(value text, maximum int, target text) RETURNS text
  LANGUAGE plpgsql IMMUTABLE AS
$$ BEGIN
  IF pg_catalog.length(value) > maximum THEN
    RAISE EXCEPTION 'ORA-12899: value too large for column % (actual: %, maximum: %)',
                    target, pg_catalog.length(value), maximum;
  END IF;
  RETURN value;
END $$;
CREATE OR REPLACE FUNCTION korva_sql.fit_text(value numeric, maximum int, target text) RETURNS text
  LANGUAGE plpgsql STABLE AS
$$ BEGIN RETURN korva_sql.fit_text(korva_sql.to_char(value), maximum, target); END $$;
CREATE OR REPLACE FUNCTION korva_sql.fit_text(value timestamp, maximum int, target text) RETURNS text
  LANGUAGE plpgsql STABLE AS
$$ BEGIN RETURN korva_sql.fit_text(korva_sql.to_char(value), maximum, target); END $$;

-- Oracle's sequences by name ('"S"."N"'): ORA-02289 for one that does not exist, ORA-08002
-- for CURRVAL before the session's first NEXTVAL.
CREATE OR REPLACE FUNCTION korva_sql.sequence_of(name text) RETURNS regclass
  LANGUAGE plpgsql STABLE AS
$$ DECLARE
  r regclass := pg_catalog.to_regclass(name);
BEGIN
  IF r IS NULL OR NOT EXISTS (SELECT 1 FROM pg_catalog.pg_class c WHERE c.oid = r AND c.relkind = 'S') THEN
    RAISE EXCEPTION 'ORA-02289: sequence does not exist';
  END IF;
  RETURN r;
END $$;
CREATE OR REPLACE FUNCTION korva_sql.nextval(name text) RETURNS numeric
  LANGUAGE sql VOLATILE AS $$ SELECT pg_catalog.nextval(korva_sql.sequence_of($1))::numeric $$;
CREATE OR REPLACE FUNCTION korva_sql.currval(name text) RETURNS numeric
  LANGUAGE plpgsql VOLATILE AS
$$ DECLARE
  r regclass := korva_sql.sequence_of(name);
BEGIN
  RETURN pg_catalog.currval(r);
EXCEPTION WHEN object_not_in_prerequisite_state THEN
  RAISE EXCEPTION 'ORA-08002: sequence %.CURRVAL is not yet defined in this session',
                  pg_catalog.replace(name, '"', '');
END $$;
CREATE OR REPLACE PROCEDURE korva_sql.drop_sequence(name text)
  LANGUAGE plpgsql AS
$$ BEGIN EXECUTE 'DROP SEQUENCE ' || korva_sql.sequence_of(name)::text; END $$;

-- SUBSTR: position 0 is 1, a negative one counts from the end; an empty result is NULL, and
-- so is a NULL length. Without a length, n is the default, infinity.
CREATE OR REPLACE FUNCTION korva_sql.substr(s text, p numeric, n numeric DEFAULT 'Infinity')
  RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT CASE
            WHEN s IS NULL OR p IS NULL OR n IS NULL THEN NULL
            WHEN pg_catalog.trunc(n) < 1 THEN NULL
            WHEN pg_catalog.trunc(p) < 0 AND -pg_catalog.trunc(p) > pg_catalog.length(s) THEN NULL
            ELSE NULLIF(CASE WHEN n = 'Infinity'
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

-- TO_NUMBER without a model: number_value's rule (no group separators).
CREATE OR REPLACE FUNCTION korva_sql.to_number(text) RETURNS numeric
  LANGUAGE sql STABLE STRICT AS $$ SELECT korva_sql.number_value($1) $$;
CREATE OR REPLACE FUNCTION korva_sql.to_number(numeric) RETURNS numeric
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT $1 $$;

-- POWER and EXP within NUMBER's range (ORA-01426); a negative base takes only a whole exponent.
CREATE OR REPLACE FUNCTION korva_sql.number_limit(numeric) RETURNS numeric
  LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS
$$ BEGIN
  IF pg_catalog.abs($1) >= 1e126 THEN
    RAISE EXCEPTION 'ORA-01426: numeric overflow';
  END IF;
  RETURN $1;
END $$;
CREATE OR REPLACE FUNCTION korva_sql.power(numeric, numeric) RETURNS numeric
  LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS
$$ BEGIN
  IF ($1 < 0 AND $2 <> pg_catalog.trunc($2)) OR ($1 = 0 AND $2 < 0) THEN
    RAISE EXCEPTION 'ORA-01428: argument ''%'' is out of range', korva_sql.to_char($1);
  END IF;
  IF $1 <> 0 AND pg_catalog.abs($2) * pg_catalog.log(pg_catalog.abs($1)) >= 127 THEN
    RAISE EXCEPTION 'ORA-01426: numeric overflow';
  END IF;
  RETURN korva_sql.number_limit(pg_catalog.power($1, $2));
END $$;
CREATE OR REPLACE FUNCTION korva_sql.exp(numeric) RETURNS numeric
  LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS
$$ BEGIN
  IF $1 > 291 THEN
    RAISE EXCEPTION 'ORA-01426: numeric overflow';
  END IF;
  RETURN korva_sql.number_limit(pg_catalog.exp($1));
END $$;
