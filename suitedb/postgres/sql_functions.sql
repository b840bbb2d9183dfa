-- Oracle's built-in functions on PostgreSQL, with Oracle's NULL and empty-text rules: what the
-- emitter routes TO_CHAR, LPAD, ADD_MONTHS, ... to. The emitter converts each argument to the
-- type the function takes (korva_sql.to_char / to_number / to_date, Oracle's implicit
-- conversions), so most functions here take text, numeric or timestamp only. Errors are raised
-- as "ORA-nnnnn: text" (korva_sql.ora_error), which the driver passes through.
-- The lines marked GENERATED are filled in from the C++ rule tables when the schema is installed.

-- Signatures that changed since the first stage.
DROP FUNCTION IF EXISTS korva_sql.to_date(text, text);
DROP FUNCTION IF EXISTS korva_sql.round(timestamp);

-- ---- Errors and NLS ------------------------------------------------------------------------

-- Raises "ORA-nnnnn: sentence" (value replaces the sentence's %1). VOLATILE, so that the planner
-- never folds a branch that raises.
CREATE OR REPLACE FUNCTION korva_sql.ora_error(code integer, value text DEFAULT NULL)
  RETURNS text LANGUAGE plpgsql VOLATILE AS
$$
BEGIN
  RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'ORA-' || pg_catalog.lpad(code::text, 5, '0')
    || ': ' || pg_catalog.replace(CASE code
      -- GENERATED: ERROR TEXTS
      ELSE 'error' END, '%1', COALESCE(value, ''));
END
$$;

-- The canonical name of an NLS_DATE_LANGUAGE, or NULL for one we do not know.
CREATE OR REPLACE FUNCTION korva_sql.date_language(name text) RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT CASE pg_catalog.upper(pg_catalog.regexp_replace(pg_catalog.btrim(name), '\s+', ' ', 'g'))
     -- GENERATED: LANGUAGE NAMES
     ELSE NULL END $$;

-- Names of a date language, upper case: kind 1 months, 2 their abbreviations, 3 days from Sunday,
-- 4 their abbreviations.
CREATE OR REPLACE FUNCTION korva_sql.date_names(language text, kind integer) RETURNS text[]
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT CASE language || '/' || kind
     -- GENERATED: DATE NAMES
     END $$;

CREATE OR REPLACE FUNCTION korva_sql.nls_date_language() RETURNS text
  LANGUAGE sql STABLE AS
$$ SELECT COALESCE(korva_sql.date_language(current_setting('korva.nls_date_language', true)),
                   'AMERICAN') $$;
CREATE OR REPLACE FUNCTION korva_sql.nls_currency() RETURNS text
  LANGUAGE sql STABLE AS
$$ SELECT COALESCE(NULLIF(current_setting('korva.nls_currency', true), ''), '$') $$;

-- The session's settings, overridden by a function's nlsparam text ("NLS_DATE_LANGUAGE =
-- AMERICAN NLS_NUMERIC_CHARACTERS = ',.' NLS_CURRENCY = 'R$'"); ORA-12702 for anything else.
CREATE OR REPLACE FUNCTION korva_sql.nls_settings(nls text, OUT language text, OUT decimal_char text,
                                                  OUT group_char text, OUT currency text)
  LANGUAGE plpgsql STABLE AS
$$
DECLARE
  rest text := COALESCE(nls, '');
  m text[];
  name text;
  value text;
BEGIN
  language := korva_sql.nls_date_language();
  decimal_char := pg_catalog.substr(korva_sql.nls_numeric_characters(), 1, 1);
  group_char := pg_catalog.substr(korva_sql.nls_numeric_characters(), 2, 1);
  currency := korva_sql.nls_currency();
  WHILE rest <> '' LOOP
    m := pg_catalog.regexp_match(rest, '^\s*([A-Za-z_]+)\s*=\s*(''(?:[^'']|'''')*''|[^\s'']+)\s*');
    IF m IS NULL THEN
      PERFORM korva_sql.ora_error(12702);
    END IF;
    rest := pg_catalog.substr(rest, pg_catalog.length(pg_catalog.substring(rest,
              '^(\s*[A-Za-z_]+\s*=\s*(?:''(?:[^'']|'''')*''|[^\s'']+)\s*)')) + 1);
    name := pg_catalog.upper(m[1]);
    value := m[2];
    IF pg_catalog.left(value, 1) = '''' THEN
      value := pg_catalog.replace(pg_catalog.substr(value, 2, pg_catalog.length(value) - 2), '''''', '''');
    END IF;
    IF name = 'NLS_DATE_LANGUAGE' THEN
      language := korva_sql.date_language(value);
      IF language IS NULL THEN
        PERFORM korva_sql.ora_error(12702);
      END IF;
    ELSIF name = 'NLS_NUMERIC_CHARACTERS' THEN
      IF pg_catalog.length(value) <> 2 OR pg_catalog.substr(value, 1, 1) = pg_catalog.substr(value, 2, 1) THEN
        PERFORM korva_sql.ora_error(12702);
      END IF;
      decimal_char := pg_catalog.substr(value, 1, 1);
      group_char := pg_catalog.substr(value, 2, 1);
    ELSIF name = 'NLS_CURRENCY' THEN
      currency := value;
    ELSE
      PERFORM korva_sql.ora_error(12702);
    END IF;
  END LOOP;
END
$$;

-- An integer argument as Oracle takes one: truncated toward zero, within int; NULL stays NULL.
-- Strict functions only (no GREATEST/LEAST), so that a STRICT SQL function built on it, such as
-- ROUND, is still inlined into the calling statement: a call that is not costs a function call
-- per row.
CREATE OR REPLACE FUNCTION korva_sql.whole(n numeric) RETURNS integer
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS
$$ SELECT pg_catalog.trunc(pg_catalog.numeric_larger(pg_catalog.numeric_smaller(n, 2147483647),
                                                    -2147483647))::integer $$;

-- ---- Text ----------------------------------------------------------------------------------

-- LPAD/RPAD: width in characters, a longer text is cut; width < 1 or filler NULL is NULL.
CREATE OR REPLACE FUNCTION korva_sql.lpad(s text, n numeric, filler text DEFAULT ' ')
  RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT CASE WHEN s = '' OR filler = '' OR pg_catalog.trunc(n) < 1 THEN NULL
               ELSE NULLIF(pg_catalog.lpad(s, pg_catalog.int4smaller(korva_sql.whole(n), 32767), filler), '')
          END $$;
CREATE OR REPLACE FUNCTION korva_sql.rpad(s text, n numeric, filler text DEFAULT ' ')
  RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT CASE WHEN s = '' OR filler = '' OR pg_catalog.trunc(n) < 1 THEN NULL
               ELSE NULLIF(pg_catalog.rpad(s, pg_catalog.int4smaller(korva_sql.whole(n), 32767), filler), '')
          END $$;

-- REPLACE: no search text leaves the text; no replacement removes the matches.
CREATE OR REPLACE FUNCTION korva_sql.replace(s text, search text, replacement text DEFAULT NULL)
  RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT CASE WHEN search IS NULL OR search = '' THEN NULLIF(s, '')
               ELSE NULLIF(pg_catalog.replace(s, search, COALESCE(replacement, '')), '') END $$;

-- TRANSLATE: PostgreSQL's rule is Oracle's (a character without a partner goes, the first place
-- of a repeated one counts); any NULL gives NULL. Not declared STRICT, though it is: a STRICT
-- function whose body holds CASE is never inlined.
CREATE OR REPLACE FUNCTION korva_sql.translate(s text, from_chars text, to_chars text)
  RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT CASE WHEN from_chars = '' OR to_chars = '' THEN NULL
               ELSE NULLIF(pg_catalog.translate(s, from_chars, to_chars), '') END $$;

-- UPPER, LOWER and INITCAP map one character to one, as Oracle's do (ß stays ß under UPPER, İ
-- lowers to i). PostgreSQL's do so under a libc UTF-8 ctype, but under the ctype C they change
-- ASCII letters only, and a national ctype has rules of its own (the Turkish I lowers to ı):
-- the functions take the ctype of the collation C.utf8, Unicode's simple mappings, wherever
-- the cluster has it, and the database's otherwise.
DO $$
DECLARE
  ctype text := '';
BEGIN
  IF EXISTS (SELECT FROM pg_catalog.pg_collation
              WHERE collname = 'C.utf8' AND collprovider = 'c'
                AND collnamespace = 'pg_catalog'::regnamespace
                AND collencoding IN (-1, pg_catalog.pg_char_to_encoding(
                                           pg_catalog.getdatabaseencoding()))) THEN
    ctype := ' COLLATE pg_catalog."C.utf8"';
  END IF;
  EXECUTE pg_catalog.format('CREATE OR REPLACE FUNCTION korva_sql.upper(s text) RETURNS text '
    'LANGUAGE sql IMMUTABLE PARALLEL SAFE AS %L', 'SELECT pg_catalog.upper(s' || ctype || ')');
  EXECUTE pg_catalog.format('CREATE OR REPLACE FUNCTION korva_sql.lower(s text) RETURNS text '
    'LANGUAGE sql IMMUTABLE PARALLEL SAFE AS %L', 'SELECT pg_catalog.lower(s' || ctype || ')');
  EXECUTE pg_catalog.format('CREATE OR REPLACE FUNCTION korva_sql.initcap(s text) RETURNS text '
    'LANGUAGE sql IMMUTABLE PARALLEL SAFE AS %L', 'SELECT pg_catalog.initcap(s' || ctype || ')');
END $$;

-- INSTR(s, sub, position, occurrence): matches may overlap; a negative position searches
-- backwards from that many characters before the end; occurrence < 1 is ORA-01428.
CREATE OR REPLACE FUNCTION korva_sql.instr(s text, sub text, start_at numeric DEFAULT 1,
                                           occurrence numeric DEFAULT 1)
  RETURNS numeric LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS
$$
DECLARE
  p integer;
  n integer;
  len integer;
  sublen integer;
  found integer := 0;
  at integer;
  hit integer;
BEGIN
  IF s IS NULL OR sub IS NULL OR start_at IS NULL OR occurrence IS NULL OR s = '' OR sub = '' THEN
    RETURN NULL;
  END IF;
  n := korva_sql.whole(occurrence);
  IF n < 1 THEN
    PERFORM korva_sql.ora_error(1428, pg_catalog.trunc(occurrence)::text);
  END IF;
  p := korva_sql.whole(start_at);
  len := pg_catalog.length(s);
  sublen := pg_catalog.length(sub);
  IF p = 0 OR abs(p) > len THEN
    RETURN 0;
  END IF;
  IF p > 0 THEN
    at := p;
    FOR k IN 1..n LOOP
      hit := pg_catalog.strpos(pg_catalog.substr(s, at), sub);
      IF hit = 0 THEN
        RETURN 0;
      END IF;
      found := at + hit - 1;
      at := found + 1;
    END LOOP;
    RETURN found;
  END IF;
  at := len + p + 1; -- the last match may start here
  FOR k IN 1..n LOOP
    found := 0;
    FOR j IN REVERSE at..1 LOOP
      IF pg_catalog.substr(s, j, sublen) = sub THEN
        found := j;
        EXIT;
      END IF;
    END LOOP;
    IF found = 0 THEN
      RETURN 0;
    END IF;
    at := found - 1;
  END LOOP;
  RETURN found;
END
$$;

-- LTRIM/RTRIM with a set of characters, default a blank; everything trimmed is NULL.
CREATE OR REPLACE FUNCTION korva_sql.ltrim(s text, chars text DEFAULT ' ')
  RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT CASE WHEN chars = '' THEN NULL ELSE NULLIF(pg_catalog.ltrim(s, chars), '') END $$;
CREATE OR REPLACE FUNCTION korva_sql.rtrim(s text, chars text DEFAULT ' ')
  RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT CASE WHEN chars = '' THEN NULL ELSE NULLIF(pg_catalog.rtrim(s, chars), '') END $$;

-- TRIM([LEADING|TRAILING|BOTH] [c] FROM s): mode 'L', 'T' or 'B'; c NULL is a blank; a set of
-- more than one character is ORA-30001.
CREATE OR REPLACE FUNCTION korva_sql.trim(mode text, c text, s text)
  RETURNS text LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS
$$
DECLARE
  chars text := COALESCE(NULLIF(c, ''), ' ');
BEGIN
  IF s IS NULL OR s = '' THEN
    RETURN NULL;
  END IF;
  IF pg_catalog.length(chars) <> 1 THEN
    PERFORM korva_sql.ora_error(30001);
  END IF;
  RETURN NULLIF(CASE mode WHEN 'L' THEN pg_catalog.ltrim(s, chars)
                          WHEN 'T' THEN pg_catalog.rtrim(s, chars)
                          ELSE pg_catalog.btrim(s, chars) END, '');
END
$$;

-- CHR of a code point; outside Unicode is ORA-01428.
CREATE OR REPLACE FUNCTION korva_sql.chr(n numeric) RETURNS text
  LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS
$$
BEGIN
  IF pg_catalog.trunc(n) < 0 OR pg_catalog.trunc(n) > 1114111
     OR pg_catalog.trunc(n) BETWEEN 55296 AND 57343 THEN
    PERFORM korva_sql.ora_error(1428, pg_catalog.trunc(n)::text);
  END IF;
  RETURN pg_catalog.chr(pg_catalog.trunc(n)::integer);
END
$$;

-- GREATEST/LEAST: NULL when any argument is; the emitter has converted every argument to the
-- first one's type, and texts compare in binary order.
CREATE OR REPLACE FUNCTION korva_sql.greatest(VARIADIC v numeric[]) RETURNS numeric
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT CASE WHEN pg_catalog.array_position(v, NULL) IS NULL
               THEN (SELECT pg_catalog.max(x) FROM pg_catalog.unnest(v) x) END $$;
CREATE OR REPLACE FUNCTION korva_sql.greatest(VARIADIC v timestamp[]) RETURNS timestamp
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT CASE WHEN pg_catalog.array_position(v, NULL) IS NULL
               THEN (SELECT pg_catalog.max(x) FROM pg_catalog.unnest(v) x) END $$;
CREATE OR REPLACE FUNCTION korva_sql.greatest(VARIADIC v text[]) RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT CASE WHEN pg_catalog.array_position(v, NULL) IS NULL
               THEN (SELECT pg_catalog.max(x COLLATE "C") FROM pg_catalog.unnest(v) x) END $$;
CREATE OR REPLACE FUNCTION korva_sql.least(VARIADIC v numeric[]) RETURNS numeric
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT CASE WHEN pg_catalog.array_position(v, NULL) IS NULL
               THEN (SELECT pg_catalog.min(x) FROM pg_catalog.unnest(v) x) END $$;
CREATE OR REPLACE FUNCTION korva_sql.least(VARIADIC v timestamp[]) RETURNS timestamp
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT CASE WHEN pg_catalog.array_position(v, NULL) IS NULL
               THEN (SELECT pg_catalog.min(x) FROM pg_catalog.unnest(v) x) END $$;
CREATE OR REPLACE FUNCTION korva_sql.least(VARIADIC v text[]) RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT CASE WHEN pg_catalog.array_position(v, NULL) IS NULL
               THEN (SELECT pg_catalog.min(x COLLATE "C") FROM pg_catalog.unnest(v) x) END $$;

-- LISTAGG's result: over 4000 bytes is ORA-01489.
CREATE OR REPLACE FUNCTION korva_sql.listagg_result(s text) RETURNS text
  LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS
$$
BEGIN
  IF pg_catalog.octet_length(s) > 4000 THEN
    PERFORM korva_sql.ora_error(1489);
  END IF;
  RETURN NULLIF(s, '');
END
$$;

-- ---- Numbers -------------------------------------------------------------------------------

-- ROUND and TRUNC of numbers (half away from zero; places truncated, negative allowed).
CREATE OR REPLACE FUNCTION korva_sql.round(numeric, numeric DEFAULT 0) RETURNS numeric
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS
$$ SELECT pg_catalog.round($1, korva_sql.whole($2)) $$;
CREATE OR REPLACE FUNCTION korva_sql.trunc(numeric, numeric DEFAULT 0) RETURNS numeric
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS
$$ SELECT pg_catalog.trunc($1, korva_sql.whole($2)) $$;

-- Analytic KEEP (DENSE_RANK FIRST|LAST ...) OVER (PARTITION BY ...): a partition's values and
-- their keys (one jsonb array a row) in the order whose first rank is kept; the values of the
-- rows whose keys tie with the first row's. Then the aggregate of them, as an array's.
CREATE OR REPLACE FUNCTION korva_sql.kept(v anyarray, k jsonb[]) RETURNS anyarray
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT pg_catalog.array_agg(v[i] ORDER BY i) FROM pg_catalog.generate_subscripts(k, 1) AS i
   WHERE k[i] IS NOT DISTINCT FROM k[1] $$;
CREATE OR REPLACE FUNCTION korva_sql.array_min(a anyarray) RETURNS anyelement
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT pg_catalog.min(x) FROM pg_catalog.unnest(a) AS x $$;
CREATE OR REPLACE FUNCTION korva_sql.array_max(a anyarray) RETURNS anyelement
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT pg_catalog.max(x) FROM pg_catalog.unnest(a) AS x $$;
CREATE OR REPLACE FUNCTION korva_sql.array_sum(a numeric[]) RETURNS numeric
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT pg_catalog.sum(x) FROM pg_catalog.unnest(a) AS x $$;
CREATE OR REPLACE FUNCTION korva_sql.array_count(a anyarray) RETURNS bigint
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT pg_catalog.count(x) FROM pg_catalog.unnest(a) AS x $$;

-- a / b as Oracle divides: exact when the quotient ends within 40 significant digits, else
-- rounded to 40 (PostgreSQL keeps about 20). The dividend gets enough places for 40 digits of
-- the quotient, which is then rounded to them. b = 0 is PostgreSQL's division by zero; a
-- quotient beyond NUMBER's range ORA-01426.
CREATE OR REPLACE FUNCTION korva_sql.div(a numeric, b numeric) RETURNS numeric
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS
$$ SELECT CASE WHEN q = 0 THEN 0
               WHEN pg_catalog.abs(q) >= 1e126 THEN korva_sql.ora_error(1426)::numeric
               ELSE pg_catalog.trim_scale(pg_catalog.round(q, 39 - pg_catalog.floor(
                      pg_catalog.log(pg_catalog.abs(q)))::integer)) END
     FROM (SELECT CASE WHEN a = 0 OR b = 0 THEN a / b
                       ELSE pg_catalog.round(a, pg_catalog.numeric_larger(0, 42
                              - pg_catalog.floor(pg_catalog.log(pg_catalog.abs(a)))
                              + pg_catalog.floor(pg_catalog.log(pg_catalog.abs(b))))::integer) / b
                  END AS q) quotient $$;

-- MOD(a, 0) is a, as in Oracle. NULL in, NULL out, without STRICT (see TRANSLATE).
CREATE OR REPLACE FUNCTION korva_sql.mod(a numeric, b numeric) RETURNS numeric
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT CASE WHEN b = 0 THEN a ELSE pg_catalog.mod(a, b) END $$;

-- REMAINDER(a, b): a - b * N, N the whole number nearest a / b (on a tie the even one), from
-- MOD's a - b * TRUNC(a / b). b = 0 is PostgreSQL's division by zero, ORA-01476 as for '/'.
CREATE OR REPLACE FUNCTION korva_sql.remainder(a numeric, b numeric) RETURNS numeric
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT CASE WHEN 2 * pg_catalog.abs(r) > pg_catalog.abs(b)
                 OR (2 * pg_catalog.abs(r) = pg_catalog.abs(b)
                     AND pg_catalog.mod(pg_catalog.div(a - r, b), 2) <> 0)
               THEN r - pg_catalog.sign(r) * pg_catalog.abs(b) ELSE r END
     FROM (SELECT pg_catalog.mod(a, b) AS r) truncated $$;

-- BITAND(a, b): the bits both have, each operand truncated to a whole number and taken as a
-- two's complement integer of 128 bits (ORA-01428 beyond), in two halves of 64 bits: the high
-- one signed, the low one the rest, each ANDed as a bigint's bit pattern.
CREATE OR REPLACE FUNCTION korva_sql.bitand(a numeric, b numeric) RETURNS numeric
  LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS
$$
DECLARE
  half CONSTANT numeric := 18446744073709551616; -- 2^64
  x numeric := pg_catalog.trunc(a);
  y numeric := pg_catalog.trunc(b);
  x_low numeric;
  y_low numeric;
  low bigint;
BEGIN
  IF x IS NULL OR y IS NULL THEN
    RETURN NULL;
  END IF;
  IF x < -half * half / 2 OR x >= half * half / 2 THEN
    PERFORM korva_sql.ora_error(1428, x::text);
  ELSIF y < -half * half / 2 OR y >= half * half / 2 THEN
    PERFORM korva_sql.ora_error(1428, y::text);
  END IF;
  x_low := pg_catalog.mod(pg_catalog.mod(x, half) + half, half);
  y_low := pg_catalog.mod(pg_catalog.mod(y, half) + half, half);
  low := (CASE WHEN x_low >= half / 2 THEN x_low - half ELSE x_low END)::bigint
         & (CASE WHEN y_low >= half / 2 THEN y_low - half ELSE y_low END)::bigint;
  RETURN (pg_catalog.div(x - x_low, half)::bigint & pg_catalog.div(y - y_low, half)::bigint)::numeric
         * half + CASE WHEN low < 0 THEN low + half ELSE low END;
END
$$;

-- ---- Regular expressions -----------------------------------------------------------------

-- Oracle's match parameter as PostgreSQL's flags: i/c case (the last one wins); '.' and [^...]
-- keep off a newline unless n ('p'; PostgreSQL's default lets them match it); m '^' and '$' at
-- each line ('w', or 'n' with the former); x blanks ignored. Another letter is ORA-01760.
CREATE OR REPLACE FUNCTION korva_sql.regexp_flags(match_parameter text) RETURNS text
  LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS
$$
DECLARE
  c text;
  case_flag text := 'c';
  dot_newline boolean := false;
  lines boolean := false;
  blanks boolean := false;
BEGIN
  FOREACH c IN ARRAY COALESCE(pg_catalog.string_to_array(match_parameter, NULL), '{}') LOOP
    CASE c
      WHEN 'i' THEN case_flag := 'i';
      WHEN 'c' THEN case_flag := 'c';
      WHEN 'n' THEN dot_newline := true;
      WHEN 'm' THEN lines := true;
      WHEN 'x' THEN blanks := true;
      ELSE PERFORM korva_sql.ora_error(1760);
    END CASE;
  END LOOP;
  RETURN case_flag
         || CASE WHEN NOT dot_newline AND lines THEN 'n' WHEN NOT dot_newline THEN 'p'
                 WHEN lines THEN 'w' ELSE '' END
         || CASE WHEN blanks THEN 'x' ELSE '' END;
END
$$;

-- Where a match's extent counts (its text, its end, where the next search starts), PostgreSQL's
-- POSIX rules (the longest alternative, one greediness for the whole pattern) and Oracle's
-- backtracking (the first alternative that matches, each quantifier on its own) part once a
-- pattern has an alternation or more than one quantifier of a variable count: refused there,
-- never answered otherwise. The pattern comes back when it is safe.
CREATE OR REPLACE FUNCTION korva_sql.regexp_extent(pattern text) RETURNS text
  LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS
$$
DECLARE
  -- Without escapes and bracket expressions, whose | * + ? { are plain characters.
  bare text := pg_catalog.regexp_replace(pattern, '\\.|\[\^?\]?(\[:[a-z]+:\]|[^]])*\]', '', 'g');
BEGIN
  IF pg_catalog.strpos(bare, '|') > 0
     OR pg_catalog.regexp_count(bare, '[*+?]\??|\{[0-9]*,[0-9]*\}\??') > 1 THEN
    RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'ORA-03001: unimplemented feature: '
      || 'a regular expression with an alternation or several quantifiers, where the match''s '
      || 'extent counts, on PostgreSQL';
  END IF;
  RETURN pattern;
END
$$;

-- A position or occurrence from `minimum` on; below it ORA-01428.
CREATE OR REPLACE FUNCTION korva_sql.regexp_count_arg(n numeric, minimum integer) RETURNS integer
  LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS
$$
BEGIN
  IF n < minimum THEN
    PERFORM korva_sql.ora_error(1428, pg_catalog.trunc(n)::text);
  END IF;
  RETURN korva_sql.whole(n);
END
$$;

CREATE OR REPLACE FUNCTION korva_sql.regexp_like(s text, pattern text,
                                                 match_parameter text DEFAULT NULL)
  RETURNS boolean LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT pg_catalog.regexp_like(s, pattern, korva_sql.regexp_flags(match_parameter)) $$;

CREATE OR REPLACE FUNCTION korva_sql.regexp_count(s text, pattern text, start_at numeric DEFAULT 1,
                                                  match_parameter text DEFAULT NULL)
  RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT pg_catalog.regexp_count(s, korva_sql.regexp_extent(pattern),
                                  korva_sql.regexp_count_arg(start_at, 1),
                                  korva_sql.regexp_flags(match_parameter)) $$;

-- The start of the occurrence's match (or subexpression), or the character after it; 0 when
-- there is none. Only the first match's start is the same under both rules.
CREATE OR REPLACE FUNCTION korva_sql.regexp_instr(s text, pattern text, start_at numeric DEFAULT 1,
                                                  occurrence numeric DEFAULT 1,
                                                  return_option numeric DEFAULT 0,
                                                  match_parameter text DEFAULT NULL,
                                                  subexpression numeric DEFAULT 0)
  RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT pg_catalog.regexp_instr(s,
            CASE WHEN occurrence = 1 AND return_option = 0 AND subexpression = 0 THEN pattern
                 ELSE korva_sql.regexp_extent(pattern) END,
            korva_sql.regexp_count_arg(start_at, 1), korva_sql.regexp_count_arg(occurrence, 1),
            pg_catalog.sign(korva_sql.regexp_count_arg(return_option, 0))::integer,
            korva_sql.regexp_flags(match_parameter), korva_sql.regexp_count_arg(subexpression, 0)) $$;

CREATE OR REPLACE FUNCTION korva_sql.regexp_substr(s text, pattern text, start_at numeric DEFAULT 1,
                                                   occurrence numeric DEFAULT 1,
                                                   match_parameter text DEFAULT NULL,
                                                   subexpression numeric DEFAULT 0)
  RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT NULLIF(pg_catalog.regexp_substr(s, korva_sql.regexp_extent(pattern),
                   korva_sql.regexp_count_arg(start_at, 1), korva_sql.regexp_count_arg(occurrence, 1),
                   korva_sql.regexp_flags(match_parameter),
                   korva_sql.regexp_count_arg(subexpression, 0)), '') $$;

-- Every match from the position (occurrence 0) or the occurrence-th only; no replacement
-- removes them; no pattern leaves the text.
CREATE OR REPLACE FUNCTION korva_sql.regexp_replace(s text, pattern text,
                                                    replacement text DEFAULT NULL,
                                                    start_at numeric DEFAULT 1,
                                                    occurrence numeric DEFAULT 0,
                                                    match_parameter text DEFAULT NULL)
  RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT NULLIF(CASE WHEN pattern IS NULL THEN s
                      ELSE pg_catalog.regexp_replace(s, korva_sql.regexp_extent(pattern),
                             COALESCE(replacement, ''), korva_sql.regexp_count_arg(start_at, 1),
                             korva_sql.regexp_count_arg(occurrence, 0),
                             korva_sql.regexp_flags(match_parameter)) END, '') $$;

-- ---- Format models -------------------------------------------------------------------------

-- The elements of a date model, in order, two array items each: the kind (the element's
-- canonical name, 'LIT' for punctuation, 'QUOTED' for "text") and the text as written.
-- ORA-01821 for anything else. The conversions call it with the model as its own argument, so
-- that the planner reads a constant model once per statement rather than once per row.
CREATE OR REPLACE FUNCTION korva_sql.date_elements(model text) RETURNS text[]
  LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS
$$
DECLARE
  token text;
  name text;
  result text[] := '{}';
BEGIN
  IF model IS NULL THEN
    RETURN NULL;
  END IF;
  -- One pass of the model: at each place the longest element, a quoted text, or one character.
  FOR token IN SELECT m[1] FROM pg_catalog.regexp_matches(model,
      -- GENERATED: DATE ELEMENTS
      'gi') m LOOP
    name := pg_catalog.upper(token);
    IF pg_catalog.left(token, 1) = '"' THEN
      IF pg_catalog.length(token) < 2 THEN
        PERFORM korva_sql.ora_error(1821);
      END IF;
      result := result || ARRAY['QUOTED', pg_catalog.substr(token, 2, pg_catalog.length(token) - 2)];
    ELSIF pg_catalog.length(token) > 1 OR name ~
      -- GENERATED: ONE-LETTER ELEMENTS
      THEN
      result := result || ARRAY[CASE name WHEN 'P.M.' THEN 'A.M.' WHEN 'PM' THEN 'AM' ELSE name END,
                                token];
    ELSIF
      -- GENERATED: MODEL PUNCTUATION
      THEN
      result := result || ARRAY['LIT', token];
    ELSE
      PERFORM korva_sql.ora_error(1821);
    END IF;
  END LOOP;
  RETURN result;
END
$$;

-- A name in the case of the element that asked for it: "Mon" initial capitals, "mon" lower
-- case, "MON" upper case.
CREATE OR REPLACE FUNCTION korva_sql.name_in_case_of(name text, element text) RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT CASE WHEN pg_catalog.substr(element, 1, 1) ~ '[a-z]' THEN pg_catalog.lower(name)
               WHEN pg_catalog.substr(element, 2, 1) ~ '[a-z]' THEN pg_catalog.initcap(pg_catalog.lower(name))
               ELSE name END $$;

-- A number of at least `width` digits when filling.
CREATE OR REPLACE FUNCTION korva_sql.date_number(v bigint, width integer, fill boolean) RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT CASE WHEN fill AND pg_catalog.length(v::text) < width THEN pg_catalog.lpad(v::text, width, '0')
               ELSE v::text END $$;

-- TO_CHAR(date, model) in a date language: FM toggles fill mode (no leading zeros, no padding of
-- names); names padded to the language's longest.
CREATE OR REPLACE FUNCTION korva_sql.format_date(d timestamp, elements text[], language text)
  RETURNS text LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS
$$
DECLARE
  kind text;
  element text;
  fill boolean := true;
  result text := '';
  y integer := extract(year FROM d);
  m integer := extract(month FROM d);
  dd integer := extract(day FROM d);
  h integer := extract(hour FROM d);
  wd integer := extract(dow FROM d); -- Sunday 0
  names text[];
  name text;
  longest integer;
BEGIN
  IF d IS NULL OR elements IS NULL THEN
    RETURN NULL;
  END IF;
  IF y < 1 OR y > 9999 THEN
    PERFORM korva_sql.ora_error(1841);
  END IF;
  FOR i IN 1..COALESCE(pg_catalog.array_length(elements, 1), 0) / 2 LOOP
    kind := elements[2 * i - 1];
    element := elements[2 * i];
    CASE kind
    WHEN 'LIT', 'QUOTED' THEN result := result || element;
    WHEN 'FM' THEN fill := NOT fill;
    WHEN 'FX' THEN NULL;
    WHEN 'YYYY', 'RRRR' THEN result := result || korva_sql.date_number(y, 4, fill);
    WHEN 'IYYY' THEN result := result || korva_sql.date_number(extract(isoyear FROM d)::bigint, 4, fill);
    WHEN 'YYY' THEN result := result || korva_sql.date_number(y % 1000, 3, fill);
    WHEN 'YY', 'RR' THEN result := result || korva_sql.date_number(y % 100, 2, fill);
    WHEN 'Y' THEN result := result || korva_sql.date_number(y % 10, 1, fill);
    WHEN 'MM' THEN result := result || korva_sql.date_number(m, 2, fill);
    WHEN 'MON', 'MONTH', 'DY', 'DAY' THEN
      names := korva_sql.date_names(language, CASE kind WHEN 'MONTH' THEN 1 WHEN 'MON' THEN 2
                                                              WHEN 'DAY' THEN 3 ELSE 4 END);
      name := names[CASE WHEN kind IN ('MON', 'MONTH') THEN m ELSE wd + 1 END];
      IF fill AND kind IN ('MONTH', 'DAY') THEN
        SELECT pg_catalog.max(pg_catalog.length(x)) INTO longest FROM pg_catalog.unnest(names) x;
        name := pg_catalog.rpad(name, longest);
      END IF;
      result := result || korva_sql.name_in_case_of(name, element);
    WHEN 'DD' THEN result := result || korva_sql.date_number(dd, 2, fill);
    WHEN 'DDD' THEN result := result || korva_sql.date_number(extract(doy FROM d)::bigint, 3, fill);
    WHEN 'D' THEN result := result || korva_sql.date_number(wd + 1, 1, fill);
    WHEN 'HH', 'HH12' THEN
      result := result || korva_sql.date_number(CASE WHEN h % 12 = 0 THEN 12 ELSE h % 12 END, 2, fill);
    WHEN 'HH24' THEN result := result || korva_sql.date_number(h, 2, fill);
    WHEN 'MI' THEN result := result || korva_sql.date_number(extract(minute FROM d)::bigint, 2, fill);
    WHEN 'SS' THEN result := result || korva_sql.date_number(pg_catalog.trunc(extract(second FROM d))::bigint, 2, fill);
    WHEN 'SSSSS' THEN
      result := result || korva_sql.date_number(pg_catalog.trunc(extract(epoch FROM d::time))::bigint, 5, fill);
    WHEN 'AM' THEN result := result || korva_sql.name_in_case_of(CASE WHEN h < 12 THEN 'AM' ELSE 'PM' END, element);
    WHEN 'A.M.' THEN
      result := result || korva_sql.name_in_case_of(CASE WHEN h < 12 THEN 'A.M.' ELSE 'P.M.' END, element);
    WHEN 'Q' THEN result := result || korva_sql.date_number((m - 1) / 3 + 1, 1, fill);
    WHEN 'WW' THEN result := result || korva_sql.date_number((extract(doy FROM d)::integer - 1) / 7 + 1, 2, fill);
    WHEN 'IW' THEN result := result || korva_sql.date_number(extract(week FROM d)::bigint, 2, fill);
    WHEN 'W' THEN result := result || korva_sql.date_number((dd - 1) / 7 + 1, 1, fill);
    WHEN 'J' THEN result := result || korva_sql.date_number(pg_catalog.to_char(d, 'J')::bigint, 7, fill);
    END CASE;
  END LOOP;
  RETURN result;
END
$$;

-- A numeric field of a date text at `p`: at most `width` digits (exactly `width` when `exact`).
CREATE OR REPLACE FUNCTION korva_sql.date_digits(s text, INOUT p integer, width integer, exact boolean,
                                                 OUT value integer, OUT count integer)
  LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS
$$
DECLARE
  digits text := pg_catalog.substring(pg_catalog.substr(s, p, width), '^[0-9]+');
BEGIN
  IF digits IS NULL THEN
    PERFORM korva_sql.ora_error(1858);
  END IF;
  count := pg_catalog.length(digits);
  IF exact AND count < width THEN
    PERFORM korva_sql.ora_error(1862);
  END IF;
  value := digits::integer;
  p := p + count;
END
$$;

-- The longest of `names` the text continues with at `p`, without regard to case: its index
-- (1-based) and length; index 0 when none.
CREATE OR REPLACE FUNCTION korva_sql.date_name_at(s text, p integer, names text[],
                                                  OUT index integer, OUT length integer)
  LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS
$$
BEGIN
  index := 0;
  length := 0;
  FOR i IN 1..pg_catalog.array_length(names, 1) LOOP
    IF pg_catalog.length(names[i]) > length
       AND pg_catalog.upper(pg_catalog.substr(s, p, pg_catalog.length(names[i]))) = names[i] THEN
      index := i;
      length := pg_catalog.length(names[i]);
    END IF;
  END LOOP;
END
$$;

-- Two-digit years: RR picks the century nearest the current year, YY takes the current one.
CREATE OR REPLACE FUNCTION korva_sql.two_digit_year(yy integer, current_year integer, rr boolean)
  RETURNS integer LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT CASE WHEN NOT rr THEN current_year / 100 * 100 + yy
               WHEN current_year % 100 < 50 THEN
                 CASE WHEN yy < 50 THEN current_year / 100 * 100 + yy ELSE current_year / 100 * 100 - 100 + yy END
               ELSE CASE WHEN yy < 50 THEN current_year / 100 * 100 + 100 + yy ELSE current_year / 100 * 100 + yy END
          END $$;

-- TO_DATE(text, model) with Oracle's matching rules, strict under FX. Fields the text leaves
-- out default to the first day of `now`'s month at midnight. Raises Oracle's ORA-018xx.
CREATE OR REPLACE FUNCTION korva_sql.parse_date(s text, elements text[], language text,
                                                 now timestamp)
  RETURNS timestamp LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS
$$
DECLARE
  r record;
  n integer;
  i integer := 1;
  k text;
  this_year integer := extract(year FROM now);
  y integer := extract(year FROM now);
  mo integer := extract(month FROM now);
  dd integer := 1;
  hh integer := 0;
  mi integer := 0;
  ss integer := 0;
  pm boolean;
  twelve boolean := false;
  julian integer;
  year_day integer;
  day_seconds integer;
  seen text[] := '{}';
  field text;
  fx boolean := false;
  fill boolean := false;
  exact boolean;
  p integer := 1;
  len integer := pg_catalog.length(s);
  c text;
  months text[] := korva_sql.date_names(language, 1) || korva_sql.date_names(language, 2);
  days text[] := korva_sql.date_names(language, 3) || korva_sql.date_names(language, 4);
  asked text[];
  result date;
BEGIN
  IF s IS NULL OR elements IS NULL THEN
    RETURN NULL;
  END IF;
  n := COALESCE(pg_catalog.array_length(elements, 1), 0) / 2;
  -- The whole model is checked before the text is read.
  FOR j IN 1..n LOOP
    k := elements[2 * j - 1];
    IF k IN ('Q', 'WW', 'IW', 'W', 'IYYY') THEN
      PERFORM korva_sql.ora_error(1820);
    END IF;
    CONTINUE WHEN k IN ('LIT', 'QUOTED', 'FM', 'FX');
    field := CASE WHEN k IN ('YYYY', 'YYY', 'YY', 'Y', 'RRRR', 'RR') THEN 'year'
                  WHEN k IN ('MM', 'MON', 'MONTH') THEN 'month'
                  WHEN k IN ('HH', 'HH12', 'HH24') THEN 'hour'
                  WHEN k IN ('AM', 'A.M.') THEN 'meridian'
                  WHEN k IN ('D', 'DY', 'DAY') THEN 'weekday'
                  ELSE k END;
    IF field <> 'weekday' AND field = ANY (seen) THEN
      PERFORM korva_sql.ora_error(1810);
    END IF;
    seen := seen || field;
  END LOOP;

  -- Under FX a text that ends early is too short; without it the rest of the model defaults.
  WHILE i <= n LOOP
    k := elements[2 * i - 1];
    IF k = 'FX' THEN
      fx := true;
      i := i + 1;
      CONTINUE;
    END IF;
    IF k = 'FM' THEN
      fill := NOT fill;
      i := i + 1;
      CONTINUE;
    END IF;
    IF NOT fx THEN
      WHILE p <= len AND pg_catalog.substr(s, p, 1) ~ '\s' LOOP
        p := p + 1;
      END LOOP;
    END IF;
    IF p > len THEN
      IF fx THEN
        PERFORM korva_sql.ora_error(1840);
      END IF;
      EXIT;
    END IF;
    exact := fx AND NOT fill;
    c := pg_catalog.substr(s, p, 1);
    CASE
    WHEN k = 'LIT' THEN
      IF fx THEN
        IF c <> elements[2 * i] THEN
          PERFORM korva_sql.ora_error(1861);
        END IF;
        p := p + 1;
      ELSIF c !~ '^[[:alnum:]]$' THEN
        p := p + 1; -- any punctuation stands for the model's
      ELSIF c ~ '^[[:alpha:]]$' AND elements[2 * i] <> ' ' THEN
        PERFORM korva_sql.ora_error(1861);
      END IF; -- otherwise the separator was left out
    WHEN k = 'QUOTED' THEN
      IF pg_catalog.upper(pg_catalog.substr(s, p, pg_catalog.length(elements[2 * i]))) <> pg_catalog.upper(elements[2 * i]) THEN
        PERFORM korva_sql.ora_error(1861);
      END IF;
      p := p + pg_catalog.length(elements[2 * i]);
    WHEN k IN ('YYYY', 'RRRR') THEN
      r := korva_sql.date_digits(s, p, 4, exact);
      p := r.p;
      y := r.value;
      IF k = 'RRRR' AND r.count <= 2 THEN
        y := korva_sql.two_digit_year(y, this_year, true);
      END IF;
    WHEN k = 'YYY' THEN
      r := korva_sql.date_digits(s, p, 3, exact);
      p := r.p;
      y := this_year / 1000 * 1000 + r.value;
    WHEN k IN ('YY', 'RR') THEN
      -- Without FX, more than two digits are a full year.
      r := korva_sql.date_digits(s, p, CASE WHEN exact THEN 2 ELSE 4 END, exact);
      p := r.p;
      y := CASE WHEN r.count > 2 THEN r.value ELSE korva_sql.two_digit_year(r.value, this_year, k = 'RR') END;
    WHEN k = 'Y' THEN
      r := korva_sql.date_digits(s, p, 1, exact);
      p := r.p;
      y := this_year / 10 * 10 + r.value;
    WHEN k = 'MM' AND NOT fx AND c ~ '^[[:alpha:]]$' THEN
      r := korva_sql.date_name_at(s, p, months);
      IF r.index = 0 THEN
        PERFORM korva_sql.ora_error(1843);
      END IF;
      p := p + r.length;
      mo := (r.index - 1) % 12 + 1;
    WHEN k = 'MM' THEN
      r := korva_sql.date_digits(s, p, 2, exact);
      p := r.p;
      mo := r.value;
      IF mo < 1 OR mo > 12 THEN
        PERFORM korva_sql.ora_error(1843);
      END IF;
    WHEN k IN ('MON', 'MONTH') THEN
      -- Without FX either form of the name will do.
      asked := CASE WHEN NOT fx THEN months
                    WHEN k = 'MON' THEN korva_sql.date_names(language, 2)
                    ELSE korva_sql.date_names(language, 1) END;
      r := korva_sql.date_name_at(s, p, asked);
      IF r.index = 0 THEN
        PERFORM korva_sql.ora_error(1843);
      END IF;
      p := p + r.length;
      mo := (r.index - 1) % 12 + 1;
    WHEN k = 'DD' THEN
      r := korva_sql.date_digits(s, p, 2, exact);
      p := r.p;
      dd := r.value;
      IF dd < 1 OR dd > 31 THEN
        PERFORM korva_sql.ora_error(1847);
      END IF;
    WHEN k = 'DDD' THEN
      r := korva_sql.date_digits(s, p, 3, exact);
      p := r.p;
      year_day := r.value;
    WHEN k = 'D' THEN
      r := korva_sql.date_digits(s, p, 1, exact);
      p := r.p;
      IF r.value < 1 OR r.value > 7 THEN
        PERFORM korva_sql.ora_error(1846);
      END IF;
    WHEN k IN ('DY', 'DAY') THEN
      asked := CASE WHEN NOT fx THEN days
                    WHEN k = 'DY' THEN korva_sql.date_names(language, 4)
                    ELSE korva_sql.date_names(language, 3) END;
      r := korva_sql.date_name_at(s, p, asked);
      IF r.index = 0 THEN
        PERFORM korva_sql.ora_error(1846);
      END IF;
      p := p + r.length;
    WHEN k IN ('HH', 'HH12') THEN
      r := korva_sql.date_digits(s, p, 2, exact);
      p := r.p;
      hh := r.value;
      twelve := true;
      IF hh < 1 OR hh > 12 THEN
        PERFORM korva_sql.ora_error(1849);
      END IF;
    WHEN k = 'HH24' THEN
      r := korva_sql.date_digits(s, p, 2, exact);
      p := r.p;
      hh := r.value;
      IF hh > 23 THEN
        PERFORM korva_sql.ora_error(1850);
      END IF;
    WHEN k = 'MI' THEN
      r := korva_sql.date_digits(s, p, 2, exact);
      p := r.p;
      mi := r.value;
      IF mi > 59 THEN
        PERFORM korva_sql.ora_error(1851);
      END IF;
    WHEN k = 'SS' THEN
      r := korva_sql.date_digits(s, p, 2, exact);
      p := r.p;
      ss := r.value;
      IF ss > 59 THEN
        PERFORM korva_sql.ora_error(1852);
      END IF;
    WHEN k = 'SSSSS' THEN
      r := korva_sql.date_digits(s, p, 5, exact);
      p := r.p;
      day_seconds := r.value;
      IF day_seconds > 86399 THEN
        PERFORM korva_sql.ora_error(1853);
      END IF;
    WHEN k IN ('AM', 'A.M.') THEN
      IF pg_catalog.upper(pg_catalog.substr(s, p, 4)) = 'A.M.' THEN
        pm := false;
        p := p + 4;
      ELSIF pg_catalog.upper(pg_catalog.substr(s, p, 4)) = 'P.M.' THEN
        pm := true;
        p := p + 4;
      ELSIF pg_catalog.upper(pg_catalog.substr(s, p, 2)) = 'AM' THEN
        pm := false;
        p := p + 2;
      ELSIF pg_catalog.upper(pg_catalog.substr(s, p, 2)) = 'PM' THEN
        pm := true;
        p := p + 2;
      ELSE
        PERFORM korva_sql.ora_error(1855);
      END IF;
    WHEN k = 'J' THEN
      r := korva_sql.date_digits(s, p, 7, exact);
      p := r.p;
      julian := r.value;
      IF julian < 1 OR julian > 5373484 THEN
        PERFORM korva_sql.ora_error(1854);
      END IF;
    ELSE
      NULL;
    END CASE;
    i := i + 1;
  END LOOP;
  IF NOT fx THEN
    WHILE p <= len AND pg_catalog.substr(s, p, 1) ~ '\s' LOOP
      p := p + 1;
    END LOOP;
  END IF;
  IF p <= len THEN
    PERFORM korva_sql.ora_error(1830);
  END IF;
  IF fx THEN
    FOR j IN i..n LOOP
      IF elements[2 * j - 1] NOT IN ('FM', 'FX') THEN
        PERFORM korva_sql.ora_error(1840);
      END IF;
    END LOOP;
  END IF;

  IF y < 1 OR y > 9999 THEN
    PERFORM korva_sql.ora_error(1841);
  END IF;
  IF pm IS NOT NULL AND 'hour' = ANY (seen) AND NOT twelve THEN
    PERFORM korva_sql.ora_error(1818);
  END IF;
  IF twelve OR pm IS NOT NULL THEN
    hh := hh % 12 + CASE WHEN pm THEN 12 ELSE 0 END;
  END IF;
  IF day_seconds IS NOT NULL THEN
    hh := day_seconds / 3600;
    mi := day_seconds / 60 % 60;
    ss := day_seconds % 60;
  END IF;
  IF julian IS NOT NULL THEN
    result := pg_catalog.to_date(julian::text, 'J');
  ELSIF year_day IS NOT NULL THEN
    IF year_day < 1 OR year_day > extract(doy FROM pg_catalog.make_date(y, 12, 31)) THEN
      PERFORM korva_sql.ora_error(1848);
    END IF;
    result := pg_catalog.make_date(y, 1, 1) + (year_day - 1);
  ELSE
    IF dd > extract(day FROM pg_catalog.make_date(y, mo, 1) + interval '1 month - 1 day') THEN
      PERFORM korva_sql.ora_error(1839);
    END IF;
    result := pg_catalog.make_date(y, mo, dd);
  END IF;
  IF extract(year FROM result) < 1 OR extract(year FROM result) > 9999 THEN
    PERFORM korva_sql.ora_error(1841);
  END IF;
  RETURN result + pg_catalog.make_time(hh, mi, ss);
END
$$;

-- The parts of a number model: 9 0 . , D G $ L, S first or last, MI last, FM first.
-- digits holds '9', '0', 'D' and 'G' in model order. ORA-01481 for anything else.
CREATE OR REPLACE FUNCTION korva_sql.number_model(model text, decimal_symbol text, group_symbol text,
    currency_symbol text, OUT fill boolean, OUT leading_sign boolean, OUT trailing_sign boolean,
    OUT trailing_minus boolean, OUT currency text, OUT digits text, OUT decimal_char text,
    OUT group_char text, OUT integer_positions integer, OUT fraction_positions integer)
  LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS
$$
DECLARE
  s text := pg_catalog.upper(model);
  c text;
  seen_decimal boolean := false;
  symbolic boolean := false;
  literal boolean := false;
BEGIN
  fill := false;
  leading_sign := false;
  trailing_sign := false;
  trailing_minus := false;
  currency := '';
  digits := '';
  integer_positions := 0;
  fraction_positions := 0;
  IF pg_catalog.left(s, 2) = 'FM' THEN
    fill := true;
    s := pg_catalog.substr(s, 3);
  END IF;
  IF pg_catalog.left(s, 1) = 'S' THEN
    leading_sign := true;
    s := pg_catalog.substr(s, 2);
  ELSIF pg_catalog.right(s, 2) = 'MI' THEN
    trailing_minus := true;
    s := pg_catalog.left(s, -2);
  ELSIF pg_catalog.right(s, 1) = 'S' THEN
    trailing_sign := true;
    s := pg_catalog.left(s, -1);
  END IF;
  FOR i IN 1..COALESCE(pg_catalog.length(s), 0) LOOP
    c := pg_catalog.substr(s, i, 1);
    IF c IN ('9', '0') THEN
      digits := digits || c;
      IF seen_decimal THEN
        fraction_positions := fraction_positions + 1;
      ELSE
        integer_positions := integer_positions + 1;
      END IF;
    ELSIF c IN ('.', 'D') THEN
      IF seen_decimal THEN
        PERFORM korva_sql.ora_error(1481);
      END IF;
      seen_decimal := true;
      IF c = 'D' THEN symbolic := true; ELSE literal := true; END IF;
      decimal_char := CASE c WHEN 'D' THEN decimal_symbol ELSE '.' END;
      digits := digits || 'D';
    ELSIF c IN (',', 'G') THEN
      IF seen_decimal OR integer_positions = 0 THEN
        PERFORM korva_sql.ora_error(1481);
      END IF;
      IF c = 'G' THEN symbolic := true; ELSE literal := true; END IF;
      group_char := CASE c WHEN 'G' THEN group_symbol ELSE ',' END;
      digits := digits || 'G';
    ELSIF c IN ('$', 'L') AND currency = '' THEN
      currency := CASE c WHEN '$' THEN '$' ELSE currency_symbol END;
    ELSE
      PERFORM korva_sql.ora_error(1481);
    END IF;
  END LOOP;
  IF symbolic AND literal THEN
    PERFORM korva_sql.ora_error(1481); -- D and G do not mix with '.' and ','
  END IF;
END
$$;

-- TO_CHAR(number, model): a column for the sign unless S or MI; rounded half away from zero;
-- too many digits give '#'s over the model's width.
CREATE OR REPLACE FUNCTION korva_sql.format_number(v numeric, model text, decimal_symbol text,
                                                   group_symbol text, currency_symbol text)
  RETURNS text LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS
$$
DECLARE
  m record;
  rounded text;
  int_digits text;
  frac_digits text;
  width integer;
  zero_from integer;
  pos integer := 0;
  leading_unused integer;
  lonely_zero boolean;
  blanks integer := 0;
  core text := '';
  int_pos integer := 0;
  frac_pos integer := 0;
  started boolean := false;
  c text;
  last_zero integer;
  decimal_at integer;
  keep integer;
  dropped integer := 0;
  negative boolean := v < 0;
  result text;
BEGIN
  m := korva_sql.number_model(model, decimal_symbol, group_symbol, currency_symbol);
  rounded := pg_catalog.round(abs(v), m.fraction_positions)::text;
  int_digits := pg_catalog.ltrim(pg_catalog.split_part(rounded, '.', 1), '0');
  frac_digits := pg_catalog.rpad(pg_catalog.split_part(rounded, '.', 2), m.fraction_positions, '0');
  width := pg_catalog.length(m.digits) + pg_catalog.length(m.currency) + 1;
  IF pg_catalog.length(int_digits) > m.integer_positions THEN
    RETURN pg_catalog.repeat('#', width);
  END IF;
  -- The first '0' of the integer part forces digits from there on.
  zero_from := m.integer_positions;
  FOR k IN 1..pg_catalog.length(m.digits) LOOP
    c := pg_catalog.substr(m.digits, k, 1);
    EXIT WHEN c = 'D';
    CONTINUE WHEN c = 'G';
    IF c = '0' THEN
      zero_from := pos;
      EXIT;
    END IF;
    pos := pos + 1;
  END LOOP;
  leading_unused := m.integer_positions - pg_catalog.length(int_digits);
  -- A zero integer part shows one 0 when nothing else would show a digit.
  lonely_zero := int_digits = '' AND m.fraction_positions = 0 AND m.integer_positions > 0;
  FOR k IN 1..pg_catalog.length(m.digits) LOOP
    c := pg_catalog.substr(m.digits, k, 1);
    IF c = 'D' THEN
      core := core || m.decimal_char;
      started := true;
    ELSIF c = 'G' THEN
      IF started THEN
        core := core || m.group_char;
      ELSE
        blanks := blanks + 1;
      END IF;
    ELSIF core = '' AND NOT started AND int_pos < m.integer_positions THEN
      IF int_pos >= leading_unused THEN
        core := core || pg_catalog.substr(int_digits, int_pos - leading_unused + 1, 1);
        started := true;
      ELSIF int_pos >= zero_from OR (int_pos = m.integer_positions - 1 AND lonely_zero) THEN
        core := core || '0';
        started := true;
      ELSE
        blanks := blanks + 1;
      END IF;
      int_pos := int_pos + 1;
    ELSIF int_pos < m.integer_positions THEN
      core := core || CASE WHEN int_pos >= leading_unused
                           THEN pg_catalog.substr(int_digits, int_pos - leading_unused + 1, 1) ELSE '0' END;
      int_pos := int_pos + 1;
    ELSE
      core := core || pg_catalog.substr(frac_digits, frac_pos + 1, 1);
      frac_pos := frac_pos + 1;
    END IF;
  END LOOP;
  IF m.fill AND m.fraction_positions > 0 THEN
    -- FM drops the fraction's trailing zeros that stand on 9s.
    last_zero := CASE WHEN pg_catalog.strpos(m.digits, '0') = 0 THEN 0
                      ELSE pg_catalog.length(m.digits) - pg_catalog.strpos(pg_catalog.reverse(m.digits), '0') + 1 END;
    decimal_at := pg_catalog.strpos(m.digits, 'D');
    keep := CASE WHEN last_zero > decimal_at THEN last_zero - decimal_at ELSE 0 END;
    WHILE dropped < m.fraction_positions - keep AND pg_catalog.right(core, 1) = '0' LOOP
      core := pg_catalog.left(core, -1);
      dropped := dropped + 1;
    END LOOP;
  END IF;
  result := CASE WHEN m.fill THEN '' ELSE pg_catalog.repeat(' ', blanks) END;
  IF m.leading_sign THEN
    result := result || CASE WHEN negative THEN '-' ELSE '+' END;
  ELSIF NOT m.trailing_sign AND NOT m.trailing_minus AND (negative OR NOT m.fill) THEN
    result := result || CASE WHEN negative THEN '-' ELSE ' ' END;
  END IF;
  result := result || m.currency || core;
  IF m.trailing_sign THEN
    result := result || CASE WHEN negative THEN '-' ELSE '+' END;
  ELSIF m.trailing_minus AND (negative OR NOT m.fill) THEN
    result := result || CASE WHEN negative THEN '-' ELSE ' ' END;
  END IF;
  RETURN result;
END
$$;

-- TO_NUMBER(text, model): the text must fit the model (digits per side, separators, sign,
-- currency); ORA-01722 when it does not.
CREATE OR REPLACE FUNCTION korva_sql.parse_number(input text, model text, decimal_symbol text,
                                                  group_symbol text, currency_symbol text)
  RETURNS numeric LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS
$$
DECLARE
  m record;
  s text := pg_catalog.btrim(input, E' \t\n\r\f\v');
  negative boolean := false;
  digits text := '';
  integer_digits integer := 0;
  fraction_digits integer := 0;
  in_fraction boolean := false;
  any_digit boolean := false;
  c text;
  v numeric;
BEGIN
  m := korva_sql.number_model(model, decimal_symbol, group_symbol, currency_symbol);
  IF m.leading_sign OR (NOT m.trailing_sign AND NOT m.trailing_minus) THEN
    IF pg_catalog.left(s, 1) = '-' OR (m.leading_sign AND pg_catalog.left(s, 1) = '+') THEN
      negative := pg_catalog.left(s, 1) = '-';
      s := pg_catalog.substr(s, 2);
    ELSIF m.leading_sign THEN
      PERFORM korva_sql.ora_error(1722);
    END IF;
  ELSIF pg_catalog.right(s, 1) = '-' OR (m.trailing_sign AND pg_catalog.right(s, 1) = '+') THEN
    negative := pg_catalog.right(s, 1) = '-';
    s := pg_catalog.left(s, -1);
  ELSIF m.trailing_sign THEN
    PERFORM korva_sql.ora_error(1722);
  END IF;
  IF m.currency <> '' AND pg_catalog.left(s, pg_catalog.length(m.currency)) = m.currency THEN
    s := pg_catalog.substr(s, pg_catalog.length(m.currency) + 1);
  END IF;
  FOR i IN 1..COALESCE(pg_catalog.length(s), 0) LOOP
    c := pg_catalog.substr(s, i, 1);
    IF c BETWEEN '0' AND '9' AND pg_catalog.length(c) = 1 AND c ~ '[0-9]' THEN
      any_digit := true;
      IF in_fraction THEN
        fraction_digits := fraction_digits + 1;
      ELSIF digits = '' AND c = '0' THEN
        CONTINUE; -- leading zeros take no position
      ELSE
        integer_digits := integer_digits + 1;
      END IF;
      digits := digits || c;
    ELSIF m.decimal_char IS NOT NULL AND c = m.decimal_char AND NOT in_fraction THEN
      in_fraction := true;
      digits := '0' || digits || '.';
    ELSIF m.group_char IS NOT NULL AND c = m.group_char AND NOT in_fraction AND any_digit THEN
      CONTINUE;
    ELSE
      PERFORM korva_sql.ora_error(1722);
    END IF;
  END LOOP;
  IF NOT any_digit OR integer_digits > m.integer_positions OR fraction_digits > m.fraction_positions THEN
    PERFORM korva_sql.ora_error(1722);
  END IF;
  IF digits = '' THEN
    RETURN 0;
  END IF;
  v := digits::numeric;
  RETURN CASE WHEN negative THEN -v ELSE v END;
END
$$;

-- ---- Conversions ---------------------------------------------------------------------------

-- TO_CHAR: numbers as their shortest text (".5", "12") under the session's decimal character,
-- dates under the session's format and language; with a model, the model's rules.
CREATE OR REPLACE FUNCTION korva_sql.to_char(numeric, text) RETURNS text
  LANGUAGE sql STABLE STRICT PARALLEL SAFE AS
$$ SELECT NULLIF(korva_sql.format_number($1, $2, n.decimal_char, n.group_char, n.currency), '')
     FROM korva_sql.nls_settings(NULL) n $$;
CREATE OR REPLACE FUNCTION korva_sql.to_char(numeric, text, text) RETURNS text
  LANGUAGE sql STABLE STRICT PARALLEL SAFE AS
$$ SELECT NULLIF(korva_sql.format_number($1, $2, n.decimal_char, n.group_char, n.currency), '')
     FROM korva_sql.nls_settings($3) n $$;
-- (Not STRICT, so that the server inlines them and reads a constant model once.)
CREATE OR REPLACE FUNCTION korva_sql.to_char(timestamp) RETURNS text
  LANGUAGE sql STABLE PARALLEL SAFE AS
$$ SELECT NULLIF(korva_sql.format_date($1, korva_sql.date_elements(korva_sql.nls_date_format()),
                                       korva_sql.nls_date_language()), '') $$;
CREATE OR REPLACE FUNCTION korva_sql.to_char(timestamp, text) RETURNS text
  LANGUAGE sql STABLE PARALLEL SAFE AS
$$ SELECT NULLIF(korva_sql.format_date($1, korva_sql.date_elements($2), korva_sql.nls_date_language()), '') $$;
CREATE OR REPLACE FUNCTION korva_sql.to_char(timestamp, text, text) RETURNS text
  LANGUAGE sql STABLE STRICT PARALLEL SAFE AS
$$ SELECT NULLIF(korva_sql.format_date($1, korva_sql.date_elements($2), n.language), '')
     FROM korva_sql.nls_settings($3) n $$;
-- A text given a number model is a number, converted under the session's NLS.
CREATE OR REPLACE FUNCTION korva_sql.to_char(text, text) RETURNS text
  LANGUAGE sql STABLE STRICT PARALLEL SAFE AS
$$ SELECT korva_sql.to_char(korva_sql.to_number($1), $2) $$;
CREATE OR REPLACE FUNCTION korva_sql.to_char(text, text, text) RETURNS text
  LANGUAGE sql STABLE STRICT PARALLEL SAFE AS
$$ SELECT korva_sql.to_char(korva_sql.to_number($1), $2, $3) $$;

-- TO_DATE without a model: the storage form 'YYYY-MM-DD[ HH24:MI:SS]', else the session's
-- format (ORA-01861 when neither reads it).
CREATE OR REPLACE FUNCTION korva_sql.to_date(s text) RETURNS timestamp
  LANGUAGE plpgsql STABLE PARALLEL SAFE AS
$$
BEGIN
  IF s IS NULL OR s = '' THEN
    RETURN NULL;
  END IF;
  IF s ~ '^\d{4}-\d{2}-\d{2}( \d{2}:\d{2}:\d{2})?$' THEN
    BEGIN
      RETURN s::timestamp(0);
    EXCEPTION WHEN datetime_field_overflow OR invalid_datetime_format THEN
      NULL;
    END;
  END IF;
  BEGIN
    RETURN korva_sql.parse_date(s, korva_sql.date_elements(korva_sql.nls_date_format()),
                                korva_sql.nls_date_language(), LOCALTIMESTAMP(0));
  EXCEPTION WHEN raise_exception THEN
    PERFORM korva_sql.ora_error(1861);
  END;
END
$$;
CREATE OR REPLACE FUNCTION korva_sql.to_date(text, text) RETURNS timestamp
  LANGUAGE sql STABLE PARALLEL SAFE AS
$$ SELECT korva_sql.parse_date($1, korva_sql.date_elements($2), korva_sql.nls_date_language(),
                               LOCALTIMESTAMP(0)) $$;
CREATE OR REPLACE FUNCTION korva_sql.to_date(text, text, text) RETURNS timestamp
  LANGUAGE sql STABLE STRICT PARALLEL SAFE AS
$$ SELECT korva_sql.parse_date($1, korva_sql.date_elements($2), n.language, LOCALTIMESTAMP(0))
     FROM korva_sql.nls_settings($3) n $$;
-- A date where a text belongs goes through the session's date format, as Oracle converts it.
CREATE OR REPLACE FUNCTION korva_sql.to_date(timestamp) RETURNS timestamp
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT $1 $$;
CREATE OR REPLACE FUNCTION korva_sql.to_date(timestamp, text) RETURNS timestamp
  LANGUAGE sql STABLE STRICT PARALLEL SAFE AS
$$ SELECT korva_sql.to_date(korva_sql.to_char($1), $2) $$;
CREATE OR REPLACE FUNCTION korva_sql.to_date(timestamp, text, text) RETURNS timestamp
  LANGUAGE sql STABLE STRICT PARALLEL SAFE AS
$$ SELECT korva_sql.to_date(korva_sql.to_char($1), $2, $3) $$;

-- TO_NUMBER with a model; numbers pass.
CREATE OR REPLACE FUNCTION korva_sql.to_number(text, text) RETURNS numeric
  LANGUAGE sql STABLE STRICT PARALLEL SAFE AS
$$ SELECT korva_sql.parse_number($1, $2, n.decimal_char, n.group_char, n.currency)
     FROM korva_sql.nls_settings(NULL) n $$;
CREATE OR REPLACE FUNCTION korva_sql.to_number(text, text, text) RETURNS numeric
  LANGUAGE sql STABLE STRICT PARALLEL SAFE AS
$$ SELECT korva_sql.parse_number($1, $2, n.decimal_char, n.group_char, n.currency)
     FROM korva_sql.nls_settings($3) n $$;
CREATE OR REPLACE FUNCTION korva_sql.to_number(numeric, text) RETURNS numeric
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT $1 $$;
CREATE OR REPLACE FUNCTION korva_sql.to_number(numeric, text, text) RETURNS numeric
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT $1 $$;

-- ---- Dates ---------------------------------------------------------------------------------

-- ADD_MONTHS: n truncated; the last day of a month gives the last day of the target month;
-- the time stays; a year past 9999 is ORA-01841.
CREATE OR REPLACE FUNCTION korva_sql.add_months(d timestamp, n numeric) RETURNS timestamp
  LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS
$$
DECLARE
  months integer := pg_catalog.trunc(GREATEST(LEAST(n, 240000), -240000));
  first_day date := pg_catalog.date_trunc('month', d)::date + pg_catalog.make_interval(months => months);
  last_of_first integer := extract(day FROM first_day + interval '1 month - 1 day');
  dd integer := extract(day FROM d);
  last_of_d integer := extract(day FROM pg_catalog.date_trunc('month', d) + interval '1 month - 1 day');
BEGIN
  IF extract(year FROM first_day) < 1 OR extract(year FROM first_day) > 9999 THEN
    PERFORM korva_sql.ora_error(1841);
  END IF;
  RETURN first_day + (CASE WHEN dd = last_of_d THEN last_of_first ELSE LEAST(dd, last_of_first) END - 1)
         + (d OPERATOR(pg_catalog.-) pg_catalog.date_trunc('day', d));
END
$$;

-- LAST_DAY: the time stays.
CREATE OR REPLACE FUNCTION korva_sql.last_day(d timestamp) RETURNS timestamp
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS
$$ SELECT pg_catalog.date_trunc('month', d) + interval '1 month - 1 day'
          + (d OPERATOR(pg_catalog.-) pg_catalog.date_trunc('day', d)) $$;

-- MONTHS_BETWEEN: whole when the days agree or both are last days of their months; otherwise
-- the day difference, with the time, in months of 31 days. NULL in, NULL out (see TRANSLATE).
CREATE OR REPLACE FUNCTION korva_sql.months_between(a timestamp, b timestamp) RETURNS numeric
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT (extract(year FROM a) - extract(year FROM b)) * 12 + extract(month FROM a) - extract(month FROM b)
          + CASE WHEN extract(day FROM a) = extract(day FROM b)
                      OR (korva_sql.last_day(a)::date = a::date AND korva_sql.last_day(b)::date = b::date)
                 THEN 0
                 ELSE (extract(day FROM a) - extract(day FROM b)
                       + (extract(epoch FROM a::time) - extract(epoch FROM b::time)) / 86400) / 31 END $$;

-- NEXT_DAY: the first such weekday after d, named in the session's date language in full or
-- abbreviated (ORA-01846 otherwise); the time stays.
CREATE OR REPLACE FUNCTION korva_sql.next_day(d timestamp, day_name text) RETURNS timestamp
  LANGUAGE plpgsql STABLE STRICT PARALLEL SAFE AS
$$
DECLARE
  language text := korva_sql.nls_date_language();
  wanted integer := pg_catalog.array_position(korva_sql.date_names(language, 3),
                                              pg_catalog.upper(pg_catalog.btrim(day_name)));
  ahead integer;
BEGIN
  IF wanted IS NULL THEN
    wanted := pg_catalog.array_position(korva_sql.date_names(language, 4),
                                        pg_catalog.upper(pg_catalog.btrim(day_name)));
  END IF;
  IF wanted IS NULL THEN
    PERFORM korva_sql.ora_error(1846);
  END IF;
  ahead := (wanted - 1 - extract(dow FROM d)::integer + 7) % 7;
  RETURN d + (CASE WHEN ahead = 0 THEN 7 ELSE ahead END) * interval '1 day';
END
$$;

-- ROUND/TRUNC of a date to a unit named by format elements; ROUND goes up from half the unit,
-- for years from 1 July, quarters from the 16th of their second month, months from the 16th,
-- centuries from year 51. ORA-01821 for another unit, ORA-01841 past year 9999.
CREATE OR REPLACE FUNCTION korva_sql.round_date(d timestamp, unit_model text, up boolean)
  RETURNS timestamp LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS
$$
DECLARE
  u text := pg_catalog.upper(pg_catalog.btrim(unit_model, E' \t\n\r\f\v'));
  the_day date := d::date;
  y integer := extract(year FROM d);
  m integer := extract(month FROM d);
  first_year integer := (y - 1) / 100 * 100 + 1;
  unit_start timestamp;
  next_start timestamp;
  round_from timestamp;
  result timestamp;
BEGIN
  IF d IS NULL OR unit_model IS NULL THEN
    RETURN NULL;
  END IF;
  CASE
  WHEN u IN ('CC', 'SCC') THEN
    unit_start := pg_catalog.make_date(first_year, 1, 1);
    next_start := pg_catalog.make_date(first_year + 100, 1, 1);
    round_from := pg_catalog.make_date(first_year + 50, 1, 1);
  WHEN u IN ('SYYYY', 'YYYY', 'YEAR', 'SYEAR', 'YYY', 'YY', 'Y') THEN
    unit_start := pg_catalog.make_date(y, 1, 1);
    next_start := pg_catalog.make_date(y + 1, 1, 1);
    round_from := pg_catalog.make_date(y, 7, 1);
  WHEN u IN ('IYYY', 'IYY', 'IY', 'I') THEN
    unit_start := pg_catalog.date_trunc('week', pg_catalog.make_date(extract(isoyear FROM d)::integer, 1, 4));
    next_start := pg_catalog.date_trunc('week', pg_catalog.make_date(extract(isoyear FROM d)::integer + 1, 1, 4));
    round_from := pg_catalog.make_date(y, 7, 1);
  WHEN u = 'Q' THEN
    unit_start := pg_catalog.make_date(y, (m - 1) / 3 * 3 + 1, 1);
    next_start := unit_start + interval '3 months';
    round_from := pg_catalog.make_date(y, (m - 1) / 3 * 3 + 2, 16);
  WHEN u IN ('MONTH', 'MON', 'MM', 'RM') THEN
    unit_start := pg_catalog.make_date(y, m, 1);
    next_start := unit_start + interval '1 month';
    round_from := pg_catalog.make_date(y, m, 16);
  WHEN u = 'WW' THEN
    unit_start := the_day - (the_day - pg_catalog.make_date(y, 1, 1)) % 7;
    next_start := unit_start + interval '7 days';
  WHEN u = 'IW' THEN
    unit_start := pg_catalog.date_trunc('week', d);
    next_start := unit_start + interval '7 days';
  WHEN u = 'W' THEN
    unit_start := the_day - (the_day - pg_catalog.make_date(y, m, 1)) % 7;
    next_start := unit_start + interval '7 days';
  WHEN u IN ('DDD', 'DD', 'J') THEN
    unit_start := the_day;
    next_start := unit_start + interval '1 day';
  WHEN u IN ('DAY', 'DY', 'D') THEN -- weeks unit_start on Sunday
    unit_start := the_day - extract(dow FROM d)::integer;
    next_start := unit_start + interval '7 days';
  WHEN u IN ('HH', 'HH12', 'HH24') THEN
    unit_start := pg_catalog.date_trunc('hour', d);
    next_start := unit_start + interval '1 hour';
  WHEN u = 'MI' THEN
    unit_start := pg_catalog.date_trunc('minute', d);
    next_start := unit_start + interval '1 minute';
  ELSE
    PERFORM korva_sql.ora_error(1821);
  END CASE;
  IF round_from IS NULL THEN
    round_from := unit_start + (next_start OPERATOR(pg_catalog.-) unit_start) / 2;
  END IF;
  result := CASE WHEN up AND d >= round_from THEN next_start ELSE unit_start END;
  IF extract(year FROM result) > 9999 THEN
    PERFORM korva_sql.ora_error(1841);
  END IF;
  RETURN result;
END
$$;
CREATE OR REPLACE FUNCTION korva_sql.round(timestamp, text DEFAULT 'DD') RETURNS timestamp
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT korva_sql.round_date($1, $2, true) $$;
CREATE OR REPLACE FUNCTION korva_sql.trunc(timestamp, text) RETURNS timestamp
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT korva_sql.round_date($1, $2, false) $$;
