-- The suite's server objects on PostgreSQL: balance and cost functions, the ledger's running
-- figures, PKG_KORVA, NLS, rights, error texts and the online accounting. Same rules as the
-- embedded engine's objects (docs/server-objects.md). Names are Oracle's, upper case; a package
-- function is "SCHEMA"."PACKAGE.FUNCTION".

-- Balances and costs: one backward seek on a covering index each, never a sum of the ledger.
CREATE OR REPLACE FUNCTION "KORVA_MAT"."SALDO_ANTERIOR"(p_material numeric, p_almoxarifado numeric,
                                                        p_data timestamp)
  RETURNS numeric LANGUAGE sql STABLE PARALLEL SAFE AS
$$ SELECT CASE WHEN p_material IS NULL OR p_almoxarifado IS NULL OR p_data IS NULL THEN NULL
               ELSE COALESCE((SELECT c."SALDO_ALMOXARIFADO" FROM "KORVA_MAT"."CONTA_CORRENTE_ESTOQUE" c
                               WHERE c."CODIGO_MATERIAL" = p_material
                                 AND c."CODIGO_ALMOXARIFADO" = p_almoxarifado
                                 AND c."DATA_SALDO" < pg_catalog.date_trunc('day', p_data)
                               ORDER BY c."DATA_SALDO" DESC, c."SEQUENCIAL_MATERIAL" DESC
                               LIMIT 1), 0)
          END $$;

CREATE OR REPLACE FUNCTION "KORVA_MAT"."ESTOQUE_ATUAL_ALMOXARIFADO"(p_material numeric,
                                                                    p_almoxarifado numeric,
                                                                    p_data timestamp)
  RETURNS numeric LANGUAGE sql STABLE PARALLEL SAFE AS
$$ SELECT CASE WHEN p_material IS NULL OR p_almoxarifado IS NULL OR p_data IS NULL THEN NULL
               ELSE COALESCE((SELECT c."SALDO_ALMOXARIFADO" FROM "KORVA_MAT"."CONTA_CORRENTE_ESTOQUE" c
                               WHERE c."CODIGO_MATERIAL" = p_material
                                 AND c."CODIGO_ALMOXARIFADO" = p_almoxarifado
                                 AND c."DATA_SALDO" < pg_catalog.date_trunc('day', p_data)
                                                      + interval '1 day'
                               ORDER BY c."DATA_SALDO" DESC, c."SEQUENCIAL_MATERIAL" DESC
                               LIMIT 1), 0)
          END $$;

CREATE OR REPLACE FUNCTION "KORVA_MAT"."CUSTO_MEDIO"(p_material numeric, p_data timestamp,
                                                     p_empresa numeric)
  RETURNS numeric LANGUAGE sql STABLE PARALLEL SAFE AS
$$ SELECT c."CUSTO_MEDIO" FROM "KORVA_MAT"."CONTA_CORRENTE_ESTOQUE" c
    WHERE c."CODIGO_MATERIAL" = p_material AND c."CODIGO_EMPRESA" = p_empresa
      AND c."DATA_SALDO" < pg_catalog.date_trunc('day', p_data) + interval '1 day'
    ORDER BY c."DATA_SALDO" DESC, c."SEQUENCIAL_MATERIAL" DESC
    LIMIT 1 $$;

CREATE OR REPLACE FUNCTION "KORVA_MAT"."CUSTO_MEDIO_ANTERIOR"(p_material numeric, p_data timestamp,
                                                              p_empresa numeric)
  RETURNS numeric LANGUAGE sql STABLE PARALLEL SAFE AS
$$ SELECT c."CUSTO_MEDIO" FROM "KORVA_MAT"."CONTA_CORRENTE_ESTOQUE" c
    WHERE c."CODIGO_MATERIAL" = p_material AND c."CODIGO_EMPRESA" = p_empresa
      AND c."DATA_SALDO" < pg_catalog.date_trunc('day', p_data)
    ORDER BY c."DATA_SALDO" DESC, c."SEQUENCIAL_MATERIAL" DESC
    LIMIT 1 $$;

-- Recomputes the running figures of the material's rows in the company from (date, sequence)
-- onwards, from the figures of the row just before; writes only the rows that change.
CREATE OR REPLACE FUNCTION "KORVA_MAT"."ATUALIZA_SALDOS"(p_material numeric, p_empresa numeric,
                                                         p_data timestamp, p_sequencial numeric)
  RETURNS void LANGUAGE plpgsql AS
$$
DECLARE
  v_stock numeric := 0;
  v_cost numeric;
  v_balance numeric;
  v_balances jsonb := '{}';
  v_quantity numeric;
  r record;
BEGIN
  IF p_material IS NULL OR p_empresa IS NULL OR p_data IS NULL OR p_sequencial IS NULL THEN
    RETURN;
  END IF;
  SELECT c."SALDO_EMPRESA", c."CUSTO_MEDIO" INTO v_stock, v_cost
    FROM "KORVA_MAT"."CONTA_CORRENTE_ESTOQUE" c
   WHERE c."CODIGO_MATERIAL" = p_material AND c."CODIGO_EMPRESA" = p_empresa
     AND (c."DATA_SALDO", c."SEQUENCIAL_MATERIAL") < (p_data, p_sequencial)
   ORDER BY c."DATA_SALDO" DESC, c."SEQUENCIAL_MATERIAL" DESC LIMIT 1;
  v_stock := COALESCE(v_stock, 0);
  FOR r IN SELECT c."SEQUENCIAL_MATERIAL" seq, c."CODIGO_ALMOXARIFADO" almoxarifado,
                  c."OPERACAO" operacao, pg_catalog.btrim(c."ESPECIE") especie,
                  c."QUANTIDADE" quantidade, c."VALOR_UNITARIO" valor_unitario,
                  c."SALDO_ALMOXARIFADO" saldo_almoxarifado, c."SALDO_EMPRESA" saldo_empresa,
                  c."CUSTO_MEDIO" custo_medio
             FROM "KORVA_MAT"."CONTA_CORRENTE_ESTOQUE" c
            WHERE c."CODIGO_MATERIAL" = p_material AND c."CODIGO_EMPRESA" = p_empresa
              AND (c."DATA_SALDO", c."SEQUENCIAL_MATERIAL") >= (p_data, p_sequencial)
            ORDER BY c."DATA_SALDO", c."SEQUENCIAL_MATERIAL"
  LOOP
    IF NOT v_balances ? r.almoxarifado::text THEN
      SELECT c."SALDO_ALMOXARIFADO" INTO v_balance
        FROM "KORVA_MAT"."CONTA_CORRENTE_ESTOQUE" c
       WHERE c."CODIGO_MATERIAL" = p_material AND c."CODIGO_ALMOXARIFADO" = r.almoxarifado
         AND (c."DATA_SALDO", c."SEQUENCIAL_MATERIAL") < (p_data, p_sequencial)
       ORDER BY c."DATA_SALDO" DESC, c."SEQUENCIAL_MATERIAL" DESC LIMIT 1;
      v_balances := v_balances || pg_catalog.jsonb_build_object(r.almoxarifado::text,
                                                                COALESCE(v_balance, 0));
    END IF;
    v_quantity := CASE WHEN r.operacao = 'S' THEN -r.quantidade ELSE r.quantidade END;
    v_balance := (v_balances ->> r.almoxarifado::text)::numeric + v_quantity;
    v_balances := pg_catalog.jsonb_set(v_balances, ARRAY[r.almoxarifado::text],
                                       pg_catalog.to_jsonb(v_balance));
    -- The moving average cost: entries that are not transfers change it.
    IF r.operacao = 'E' AND r.especie NOT IN ('TRA', 'TRM') THEN
      IF r.quantidade > 0 THEN
        IF v_stock <= 0 OR v_cost IS NULL THEN
          v_cost := r.valor_unitario;
        ELSE
          v_cost := (v_stock * v_cost + r.quantidade * r.valor_unitario) / (v_stock + r.quantidade);
        END IF;
      ELSIF r.quantidade = 0 AND v_stock > 0 AND v_cost IS NOT NULL THEN
        v_cost := (v_stock * v_cost + r.valor_unitario) / v_stock;
      END IF;
    END IF;
    v_stock := v_stock + v_quantity;
    IF r.saldo_almoxarifado IS DISTINCT FROM v_balance OR r.saldo_empresa IS DISTINCT FROM v_stock
       OR r.custo_medio IS DISTINCT FROM v_cost THEN
      UPDATE "KORVA_MAT"."CONTA_CORRENTE_ESTOQUE"
         SET "SALDO_ALMOXARIFADO" = v_balance, "SALDO_EMPRESA" = v_stock, "CUSTO_MEDIO" = v_cost
       WHERE "SEQUENCIAL_MATERIAL" = r.seq;
    END IF;
  END LOOP;
END
$$;

CREATE OR REPLACE FUNCTION "KORVA_MAT"."TG_CONTA_CORRENTE_ESTOQUE"() RETURNS trigger
  LANGUAGE plpgsql AS
$$
BEGIN
  IF TG_OP IN ('UPDATE', 'DELETE') THEN
    PERFORM "KORVA_MAT"."ATUALIZA_SALDOS"(OLD."CODIGO_MATERIAL", OLD."CODIGO_EMPRESA",
                                          OLD."DATA_SALDO", OLD."SEQUENCIAL_MATERIAL");
  END IF;
  IF TG_OP IN ('UPDATE', 'INSERT') THEN
    PERFORM "KORVA_MAT"."ATUALIZA_SALDOS"(NEW."CODIGO_MATERIAL", NEW."CODIGO_EMPRESA",
                                          NEW."DATA_SALDO", NEW."SEQUENCIAL_MATERIAL");
  END IF;
  RETURN NULL;
END
$$;

DROP TRIGGER IF EXISTS "TG_CCE" ON "KORVA_MAT"."CONTA_CORRENTE_ESTOQUE";
CREATE TRIGGER "TG_CCE"
  AFTER INSERT OR DELETE OR UPDATE OF "SEQUENCIAL_MATERIAL", "CODIGO_EMPRESA", "CODIGO_MATERIAL",
    "CODIGO_ALMOXARIFADO", "DATA_SALDO", "OPERACAO", "ESPECIE", "QUANTIDADE", "VALOR_UNITARIO",
    "VALOR_TOTAL"
  ON "KORVA_MAT"."CONTA_CORRENTE_ESTOQUE"
  FOR EACH ROW EXECUTE FUNCTION "KORVA_MAT"."TG_CONTA_CORRENTE_ESTOQUE"();

-- NLS and the current company: settings of the session.
CREATE OR REPLACE FUNCTION "KORVA"."SET_NLS_PARAMETERS"() RETURNS void LANGUAGE sql AS
$$ SELECT pg_catalog.set_config('korva.nls_numeric_characters', ',.', false),
          pg_catalog.set_config('korva.nls_date_format', 'DD/MM/YYYY', false),
          pg_catalog.set_config('korva.nls_date_language', 'BRAZILIAN PORTUGUESE', false),
          pg_catalog.set_config('korva.nls_currency', 'R$', false) $$;

CREATE OR REPLACE FUNCTION "KORVA"."PKG_KORVA.SET_EMPRESA"(p_empresa numeric) RETURNS void
  LANGUAGE plpgsql AS
$$
BEGIN
  IF p_empresa IS NULL OR p_empresa = 0 THEN
    PERFORM pg_catalog.set_config('korva.empresa', '', false);
    RETURN;
  END IF;
  IF NOT EXISTS (SELECT 1 FROM "KORVA_FIS"."EMPRESA" e
                  WHERE e."CODIGO_EMPRESA" = pg_catalog.round(p_empresa)) THEN
    RAISE EXCEPTION 'ORA-20010: Empresa inexistente: %', pg_catalog.round(p_empresa);
  END IF;
  PERFORM pg_catalog.set_config('korva.empresa', pg_catalog.round(p_empresa)::text, false);
END
$$;

CREATE OR REPLACE FUNCTION "KORVA"."PKG_KORVA.GET_EMPRESA"() RETURNS numeric
  LANGUAGE sql STABLE AS
$$ SELECT NULLIF(pg_catalog.current_setting('korva.empresa', true), '')::numeric $$;

-- 1 when the session's user holds the kind of access on the window.
CREATE OR REPLACE FUNCTION "KORVA"."VERIFICA_ACESSO"(p_tipo text, p_janela text) RETURNS numeric
  LANGUAGE sql STABLE AS
$$ SELECT CASE WHEN EXISTS (
            SELECT 1 FROM "KORVA"."DIREITO_ACESSO" d
              JOIN "KORVA"."USUARIO" u ON u."CODIGO_USUARIO" = d."CODIGO_USUARIO"
             WHERE pg_catalog.upper(u."LOGIN") = korva_sql.oracle_user()
               AND u."ATIVO" = 1
               AND d."JANELA" = pg_catalog.upper(pg_catalog.btrim(p_janela, E' \t\n\r\f\x0B'))
               AND d."TIPO_ACESSO" = pg_catalog.upper(pg_catalog.btrim(p_tipo, E' \t\n\r\f\x0B')))
          THEN 1 ELSE 0 END $$;

-- Readable Portuguese texts for raw error messages: the first ORA line that is not a stack line.
CREATE OR REPLACE FUNCTION "KORVA"."PKG_ERRO.MENSAGEM_ERRO"(p_mensagem text) RETURNS text
  LANGUAGE plpgsql IMMUTABLE AS
$$
DECLARE
  v_line text;
  v_match text[];
  v_kept text := '';
  -- White space as the embedded engine trims it.
  v_blank constant text := E' \t\n\r\f\x0B';
BEGIN
  IF p_mensagem IS NULL OR p_mensagem = '' THEN
    RETURN NULL;
  END IF;
  FOREACH v_line IN ARRAY pg_catalog.string_to_array(p_mensagem, E'\n') LOOP
    v_match := pg_catalog.regexp_match(pg_catalog.btrim(v_line, v_blank),
                                       '^ORA-(\d{5}):\s?(.*)$');
    IF v_match IS NULL OR v_match[1]::int = 6512 THEN
      CONTINUE;
    END IF;
    RETURN CASE v_match[1]::int
      -- KNOWN ERROR TEXTS
      ELSE NULLIF(pg_catalog.btrim(v_match[2], v_blank), '')
    END;
  END LOOP;
  FOREACH v_line IN ARRAY pg_catalog.string_to_array(p_mensagem, E'\n') LOOP
    IF pg_catalog.btrim(v_line, v_blank) !~ '^ORA-\d{5}:' THEN
      v_kept := v_kept || CASE WHEN v_kept = '' THEN '' ELSE E'\n' END || v_line;
    END IF;
  END LOOP;
  RETURN NULLIF(pg_catalog.btrim(v_kept, v_blank), '');
END
$$;

-- The online accounting of stock movements. The session's pending inconsistencies are session
-- state (korva_sql.set_session_state, a jsonb array of rows): the failing posting's transaction
-- is rolled back, yet the list stays for GRAVA_INCONSISTENCIA, as Oracle's package state does.
-- A movement cannot be posted when its material's family has no stock account, or when it is an
-- exit other than a transfer with neither cost object nor movement type (no counter account);
-- one that fails both checks is listed once per reason.
CREATE OR REPLACE FUNCTION "KORVA_FIS"."CONTABILIZA_ESTOQUE"(p_empresa numeric,
                                                            p_data_inicial timestamp,
                                                            p_data_final timestamp)
  RETURNS void LANGUAGE plpgsql AS
$$
DECLARE
  v_empresa numeric := pg_catalog.round(p_empresa);
  v_first timestamp := pg_catalog.date_trunc('day', p_data_inicial);
  v_end timestamp := pg_catalog.date_trunc('day', p_data_final) + interval '1 day';
  v_pending jsonb;
  v_count bigint;
BEGIN
  IF v_empresa IS NULL OR v_first IS NULL OR v_end IS NULL THEN
    PERFORM korva_sql.set_session_state('KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL', NULL);
    RETURN;
  END IF;
  SELECT pg_catalog.count(*),
         pg_catalog.jsonb_agg(pg_catalog.jsonb_build_object(
           'codigo_empresa', i.codigo_empresa, 'data', i.data, 'chave', i.chave,
           'especie', i.especie, 'documento', i.documento, 'descricao_erro', i.descricao_erro)
           ORDER BY i.data, i.chave, i.motivo)
    INTO v_count, v_pending
    FROM (SELECT c."CODIGO_EMPRESA" codigo_empresa, c."DATA_SALDO" data,
                 c."SEQUENCIAL_MATERIAL" chave, c."ESPECIE" especie, c."DOCUMENTO" documento,
                 'Família ' || f."CODIGO_FAMILIA" || ' - ' || f."NOME"
                   || ' sem conta contábil de estoque (material ' || c."CODIGO_MATERIAL" || ')'
                   descricao_erro,
                 1 motivo
            FROM "KORVA_MAT"."CONTA_CORRENTE_ESTOQUE" c
            JOIN "KORVA_MAT"."MATERIAL" m ON m."CODIGO_MATERIAL" = c."CODIGO_MATERIAL"
            JOIN "KORVA_MAT"."FAMILIA" f ON f."CODIGO_FAMILIA" = m."CODIGO_FAMILIA"
           WHERE c."CODIGO_EMPRESA" = v_empresa AND c."DATA_SALDO" >= v_first
             AND c."DATA_SALDO" < v_end AND f."CONTA_ESTOQUE" IS NULL
          UNION ALL
          SELECT c."CODIGO_EMPRESA", c."DATA_SALDO", c."SEQUENCIAL_MATERIAL", c."ESPECIE",
                 c."DOCUMENTO",
                 'Saída sem objeto de custo nem tipo de movimentação: sem conta de contrapartida',
                 2
            FROM "KORVA_MAT"."CONTA_CORRENTE_ESTOQUE" c
           WHERE c."CODIGO_EMPRESA" = v_empresa AND c."DATA_SALDO" >= v_first
             AND c."DATA_SALDO" < v_end AND c."OPERACAO" = 'S'
             AND c."ESPECIE" NOT IN ('TRA', 'TRM')
             AND c."CODIGO_OBJETO_CUSTO" IS NULL AND c."CODIGO_TIPO_MOVIMENTACAO" IS NULL) i;
  PERFORM korva_sql.set_session_state('KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL', v_pending);
  IF v_count > 0 THEN
    RAISE EXCEPTION 'ORA-20900: CTB_ONLINE: % inconsistência(s) na contabilização online do estoque',
      v_count;
  END IF;
END
$$;

-- Records the pending inconsistencies in the session's table; they stay pending until reset.
CREATE OR REPLACE FUNCTION "KORVA_FIS"."PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA"()
  RETURNS void LANGUAGE plpgsql AS
$$
BEGIN
  INSERT INTO pg_temp."KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO"
         ("CODIGO_EMPRESA", "DATA", "CHAVE", "ESPECIE", "DOCUMENTO", "DESCRICAO_ERRO")
  SELECT i.codigo_empresa, i.data, i.chave, i.especie, i.documento, i.descricao_erro
    FROM pg_catalog.jsonb_to_recordset(
           korva_sql.session_state('KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL'))
         AS i(codigo_empresa numeric, data timestamp, chave numeric, especie text,
              documento text, descricao_erro text);
END
$$;

CREATE OR REPLACE FUNCTION "KORVA_FIS"."PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA"()
  RETURNS void LANGUAGE plpgsql AS
$$
BEGIN
  PERFORM korva_sql.set_session_state('KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL', NULL);
END
$$;
