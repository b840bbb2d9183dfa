// Oracle's errors: what does not exist, constraints naming their objects, and the answers that
// Oracle refuses where a quiet answer would be a wrong figure.
#include "tests/dialect/dialect_fixture.h"

namespace korva::test::dialect {
namespace {

// The same ORA-00942 is due with and without a schema in front of the table. Too few arguments
// give ORA-00909 for SUBSTR but ORA-00938 for DECODE, so the check cannot be one rule for all
// functions. In 'aberto the literal swallows FROM DUAL up to the end of the statement, and the
// error must be about the quote, not about a missing FROM. The ORA-03001 cases end with the name
// of the construct, which is part of the expected text: FOR UPDATE, for instance, is refused
// instead of being dropped, which would return the rows without locking them.
const Case kErrors[] = {
    {.sql = "SELECT * FROM KORVA_MAT.NAO_EXISTE",
     .expected = "ORA-00942: table or view does not exist"},
    {.sql = "SELECT * FROM NAO_EXISTE", .expected = "ORA-00942: table or view does not exist"},
    {.sql = "SELECT NADA FROM DUAL", .expected = "ORA-00904: \"NADA\": invalid identifier"},
    {.sql = "SELECT KORVA_MAT.NAO_HA(1) FROM DUAL", .expected = "ORA-00904"},
    {.sql = "SELECT :falta FROM DUAL", .expected = "ORA-01008: not all variables bound"},
    {.sql = "SELECT SUBSTR('abc') FROM DUAL", .expected = "ORA-00909: invalid number of arguments"},
    {.sql = "SELECT DECODE(1, 1) FROM DUAL",
     .expected = "ORA-00938: not enough arguments for function"},
    {.sql = "SELECT 'aberto FROM DUAL",
     .expected = "ORA-01756: quoted string not properly terminated"},
    {.sql = "SELECT 1 FROM DUAL CONNECT BY 1 = 1",
     .expected = "ORA-03001: unimplemented feature: CONNECT BY"},
    {.sql = "SELECT * FROM KORVA_MAT.ALMOXARIFADO FOR UPDATE",
     .expected = "ORA-03001: unimplemented feature: FOR UPDATE"},
    {.sql = "MERGE INTO X USING Y ON (1=1)", .expected = "ORA-03001: unimplemented feature: MERGE"},
    {.sql = "BEGIN IF 1 = 1 THEN NULL; END IF; END;",
     .expected = "ORA-03001: unimplemented feature: PL/SQL IF"},
};
// A case that gains support in the dialect has to move from this array to one that expects rows,
// since an entry here passes on the error alone.
INSTANTIATE_TEST_SUITE_P(Errors, DialectCase, onBothEngines(kErrors), caseName);

// ALMOXARIFADO: PK_ALMOX on the code, UK_ALMOX_NOME on the name; SALDO: PK_SALDO; MOVIMENTO
// references ALMOXARIFADO.
const Case kConstraints[] = {
    {.sql = "INSERT INTO KORVA_MAT.ALMOXARIFADO (NOME) VALUES ('Sem codigo')",
     .expected =
         R"(ORA-01400: cannot insert NULL into ("KORVA_MAT"."ALMOXARIFADO"."CODIGO_ALMOXARIFADO"))"},
    {.sql = "UPDATE KORVA_MAT.SALDO SET MES = NULL",
     .expected = R"(ORA-01407: cannot update ("KORVA_MAT"."SALDO"."MES") to NULL)"},
    {.sql = "INSERT INTO KORVA_MAT.ALMOXARIFADO VALUES (1, 'Outro', 1)",
     .expected = "ORA-00001: unique constraint (KORVA_MAT.PK_ALMOX) violated"},
    {.sql = "UPDATE KORVA_MAT.ALMOXARIFADO SET NOME = 'Central' WHERE CODIGO_ALMOXARIFADO = 2",
     .expected = "ORA-00001: unique constraint (KORVA_MAT.UK_ALMOX_NOME) violated"},
    {.sql = "INSERT INTO KORVA_MAT.SALDO VALUES (1, 202401, 5)",
     .expected = "ORA-00001: unique constraint (KORVA_MAT.PK_SALDO) violated"},
    // A key without a name is named after its table.
    {.sql = "INSERT INTO KORVA_MAT.SEM_NOME VALUES (1, 'b')",
     .expected = "ORA-00001: unique constraint (KORVA_MAT.SYS_C_SEM_NOME_PK) violated",
     .setup = {"CREATE TABLE KORVA_MAT.SEM_NOME (A NUMBER PRIMARY KEY, B VARCHAR2(1) UNIQUE)",
               "INSERT INTO KORVA_MAT.SEM_NOME VALUES (1, 'a')"},
     .cleanup = {"DROP TABLE KORVA_MAT.SEM_NOME"}},
    {.sql = "INSERT INTO KORVA_MAT.SEM_NOME VALUES (2, 'a')",
     .expected = "ORA-00001: unique constraint (KORVA_MAT.SYS_C_SEM_NOME_UK) violated",
     .setup = {"CREATE TABLE KORVA_MAT.SEM_NOME (A NUMBER, B VARCHAR2(1), PRIMARY KEY (A), "
               "UNIQUE (B))",
               "INSERT INTO KORVA_MAT.SEM_NOME VALUES (1, 'a')"},
     .cleanup = {"DROP TABLE KORVA_MAT.SEM_NOME"}},
    {.sql = "INSERT INTO KORVA_MAT.COM_REGRA VALUES (0)",
     .expected = "ORA-02290", // the embedded engine names the constraint without its schema
     .setup = {"CREATE TABLE KORVA_MAT.COM_REGRA (A NUMBER CONSTRAINT CK_POSITIVO CHECK (A > 0))"},
     .cleanup = {"DROP TABLE KORVA_MAT.COM_REGRA"}},
    {.sql = "INSERT INTO KORVA_MAT.MOVIMENTO VALUES (9)",
     .expected = "ORA-02291"}, // the embedded engine cannot name the key
    // Writes are fitted to the column's size and scale.
    {.sql = "UPDATE KORVA_MAT.ALMOXARIFADO SET NOME = '"
            "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx' WHERE "
            "CODIGO_ALMOXARIFADO = 1",
     .expected = "ORA-12899: value too large for column \"KORVA_MAT\".\"ALMOXARIFADO\".\"NOME\" "
                 "(actual: 61, maximum: 60)"},
    {.sql = "INSERT INTO KORVA_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO) VALUES (10000)",
     .expected = "ORA-01438: value larger than specified precision allowed for this column"},
    {.sql = "INSERT INTO KORVA_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO) SELECT 12345 FROM DUAL",
     .expected = "ORA-01438: value larger than specified precision allowed for this column"},
    // '' is NULL, also as a bind; NUMBER(15,4) rounds half away from zero on write.
    {.sql = "INSERT INTO KORVA_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME) VALUES (:c, :n)",
     .binds = {bind("c", ""), bind("n", "Sem codigo")},
     .expected =
         R"(ORA-01400: cannot insert NULL into ("KORVA_MAT"."ALMOXARIFADO"."CODIGO_ALMOXARIFADO"))"},
    {.sql = "SELECT VALOR FROM KORVA_MAT.ITEM WHERE NUMERO = 9 ORDER BY VALOR DESC",
     .expected = "0.1235;-0.1235",
     .setup = {"INSERT INTO KORVA_MAT.ITEM VALUES (9, 'E', 0.12345)",
               "INSERT INTO KORVA_MAT.ITEM VALUES (9, 'S', -0.12345)"},
     .cleanup = {"DELETE FROM KORVA_MAT.ITEM WHERE NUMERO = 9"}},
    {.sql = "SELECT ATIVO FROM KORVA_MAT.ALMOXARIFADO WHERE CODIGO_ALMOXARIFADO = 9999",
     .expected = "1",
     .setup = {"INSERT INTO KORVA_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, ATIVO) VALUES (9999.4, "
               "0.6)"},
     .cleanup = {"DELETE FROM KORVA_MAT.ALMOXARIFADO WHERE CODIGO_ALMOXARIFADO = 9999"}},
};
// Each key case breaks one key at a time, so the name in the message is unambiguous: (1, 'b')
// repeats A and (2, 'a') repeats B. Both create SEM_NOME, so each drops it again in its cleanup.
// Rounding comes before the precision check: 9999.4 becomes 9999 and is stored, and 0.6 becomes 1
// in ATIVO, while 10000 has a digit too many. The check also covers values that come from a
// SELECT, as 12345 does. For VALOR, 0.12345 has to give 0.1235; rounding half to even would give
// 0.1234.
INSTANTIATE_TEST_SUITE_P(Constraints, DialectCase, onBothEngines(kConstraints), caseName);

// Where a quiet answer would be a wrong figure, Oracle refuses; the same shapes that it answers.
const Case kOraclesRefusals[] = {
    {.sql = "SELECT NOME, COUNT(*) FROM KORVA_MAT.ALMOXARIFADO GROUP BY ATIVO",
     .expected = "ORA-00979: not a GROUP BY expression"},
    {.sql = "SELECT NOME, COUNT(*) FROM KORVA_MAT.ALMOXARIFADO",
     .expected = "ORA-00937: not a single-group group function"},
    {.sql = "SELECT ATIVO, COUNT(*) FROM KORVA_MAT.ALMOXARIFADO GROUP BY ATIVO ORDER BY ATIVO",
     .expected = "0|1;1|2"},
    {.sql = "SELECT (SELECT NOME FROM KORVA_MAT.ALMOXARIFADO WHERE ATIVO = 1) FROM DUAL",
     .expected = "ORA-01427: single-row subquery returns more than one row"},
    {.sql = "SELECT (SELECT NOME FROM KORVA_MAT.ALMOXARIFADO WHERE ATIVO = 0) FROM DUAL",
     .expected = "Obra Norte"},
    {.sql = "SELECT (SELECT NOME FROM KORVA_MAT.ALMOXARIFADO WHERE 1 = 0) FROM DUAL",
     .expected = "NULL"},
    {.sql = "SELECT 1 / (ATIVO - 1) FROM KORVA_MAT.ALMOXARIFADO",
     .expected = "ORA-01476: divisor is equal to zero"},
    // A text compared with a NUMBER is converted, not quietly unequal.
    {.sql = "SELECT COUNT(*) FROM KORVA_MAT.ALMOXARIFADO WHERE CODIGO_ALMOXARIFADO = 'um'",
     .expected = "ORA-01722: invalid number"},
    {.sql = "SELECT COUNT(*) FROM KORVA_MAT.ALMOXARIFADO WHERE NOME > 0",
     .expected = "ORA-01722: invalid number"},
    {.sql = "SELECT COUNT(*) FROM KORVA_MAT.ALMOXARIFADO WHERE CODIGO_ALMOXARIFADO BETWEEN 'a' "
            "AND 2",
     .expected = "ORA-01722: invalid number"},
    {.sql = "SELECT COUNT(*) FROM KORVA_MAT.ALMOXARIFADO WHERE CODIGO_ALMOXARIFADO = ' 1' OR "
            "CODIGO_ALMOXARIFADO = '02'",
     .expected = "2"},
    {.sql = "SELECT COUNT(*) FROM KORVA_MAT.ALMOXARIFADO WHERE NOME IN (1, 2)",
     .expected = "ORA-01722: invalid number"},
    {.sql = "SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CARACTER IN (12, 1.5)",
     .expected = "2",
     .setup = {"INSERT INTO KORVA.CLAUSULA_IN (CHAVE, CARACTER) VALUES (1, '12')",
               "INSERT INTO KORVA.CLAUSULA_IN (CHAVE, CARACTER) VALUES (1, '1.5')",
               "INSERT INTO KORVA.CLAUSULA_IN (CHAVE, CARACTER) VALUES (1, '2')"}},
    // LIKE compares texts: a NUMBER is written as TO_CHAR writes it.
    {.sql = "SELECT CODIGO_ALMOXARIFADO FROM KORVA_MAT.ALMOXARIFADO WHERE CODIGO_ALMOXARIFADO "
            "LIKE '3%'",
     .expected = "3"},
    {.sql = "SELECT COUNT(*) FROM KORVA_MAT.ITEM WHERE VALOR LIKE '.1%'", .expected = "2"},
    {.sql = "SELECT NOME FROM KORVA_MAT.ALMOXARIFADO WHERE CODIGO_ALMOXARIFADO IN ('1', '03') "
            "ORDER BY 1",
     .expected = "Central;Centro de Distribuição"},
};
// ALMOXARIFADO has two active rows and one inactive, so the same scalar sub-query fails for ATIVO
// = 1, gives Obra Norte for 0 and NULL for no row. SQLite would take the first row in the failing
// case and return NULL for the division by zero, which is why both need a check. Comparisons
// convert the text to a number, so ' 1' and '02' find codes 1 and 2, and '12' and '1.5' match the
// IN list while '2' does not. LIKE goes the other way: 0.145 and 0.1 become '.145' and '.1',
// without the leading zero, and both match '.1%'.
INSTANTIATE_TEST_SUITE_P(OraclesRefusals, DialectCase, onBothEngines(kOraclesRefusals), caseName);

// Names as Oracle resolves them: SQLite would read a select-list alias in WHERE, and both
// servers' own refusals are not Oracle's errors.
const Case kNames[] = {
    {.sql = "SELECT NOME N FROM KORVA_MAT.ALMOXARIFADO WHERE N = 'Central'",
     .expected = "ORA-00904: \"N\": invalid identifier"},
    {.sql = "SELECT NOME N FROM KORVA_MAT.ALMOXARIFADO WHERE CODIGO_ALMOXARIFADO < 3 ORDER BY N",
     .expected = "Central;Obra Norte"},
    {.sql = "SELECT A.NADA FROM KORVA_MAT.ALMOXARIFADO A",
     .expected = "ORA-00904: \"A\".\"NADA\": invalid identifier"},
    {.sql = "SELECT CODIGO_ALMOXARIFADO FROM KORVA_MAT.ALMOXARIFADO, KORVA_MAT.SALDO",
     .expected = "ORA-00918: column ambiguously defined"},
    {.sql = "SELECT X.V FROM (SELECT VALOR V FROM KORVA_MAT.SALDO) X", .expected = "10"},
    {.sql = "SELECT X.VALOR FROM (SELECT VALOR V FROM KORVA_MAT.SALDO) X",
     .expected = "ORA-00904: \"X\".\"VALOR\": invalid identifier"},
    {.sql = "SELECT NOME FROM KORVA_MAT.ALMOXARIFADO A WHERE EXISTS (SELECT 1 FROM "
            "KORVA_MAT.SALDO S WHERE S.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO AND MES = "
            "202401)",
     .expected = "Central"},
    {.sql = "UPDATE KORVA_MAT.SALDO SET NADA = 1",
     .expected = "ORA-00904: \"NADA\": invalid identifier"},
    {.sql = "INSERT INTO KORVA_MAT.SALDO VALUES (1, 202402)",
     .expected = "ORA-00947: not enough values"},
    {.sql = "INSERT INTO KORVA_MAT.SALDO (CODIGO_ALMOXARIFADO, MES) SELECT 1, 202402, 3 FROM DUAL",
     .expected = "ORA-00913: too many values"},
};
// A select-list alias is visible in ORDER BY but not in WHERE, so N works in one statement and
// fails in the other. A sub-select shows its new names alone: VALOR renamed to V can no longer be
// read as X.VALOR. The error quotes the name as it was qualified, with "A"."NADA" in two parts.
// CODIGO_ALMOXARIFADO exists in both joined tables and is refused even though the statement has no
// condition on it. In the EXISTS case the bare MES must resolve to SALDO, inside, while A comes
// from the outer statement. An INSERT without a column list counts against all three columns of
// SALDO.
INSTANTIATE_TEST_SUITE_P(Names, DialectCase, onBothEngines(kNames), caseName);

// The branches of CASE and COALESCE are of one type; NVL converts a text and a NUMBER.
const Case kBranchTypes[] = {
    {.sql = "SELECT CASE WHEN CODIGO_ALMOXARIFADO = 1 THEN NOME ELSE 0 END FROM "
            "KORVA_MAT.ALMOXARIFADO",
     .expected = "ORA-00932: inconsistent datatypes: expected CHAR got NUMBER"},
    {.sql = "SELECT COALESCE(NOME, 1) FROM KORVA_MAT.ALMOXARIFADO",
     .expected = "ORA-00932: inconsistent datatypes: expected CHAR got NUMBER"},
    {.sql = "SELECT NVL(EMISSAO, 0) FROM KORVA_MAT.NOTA",
     .expected = "ORA-00932: inconsistent datatypes: expected DATE got NUMBER"},
    {.sql = "SELECT NVL(NOME, 0) FROM KORVA_MAT.NOTA WHERE NUMERO = 3", .expected = "0"},
    {.sql = "SELECT CASE WHEN NUMERO = 3 THEN NULL ELSE NUMERO END FROM KORVA_MAT.NOTA ORDER BY "
            "NUMERO",
     .expected = "1;2;NULL"},
};
// The types are compared as declared, not row by row: the CASE fails although its branches would
// apply to different rows. The first branch sets the expected type, so the message reads CHAR and
// then NUMBER. NVL is looser and turns the 0 into text for note 3, whose name is NULL, but it
// still refuses a NUMBER in place of a DATE. A NULL branch has no type of its own and fits beside
// a NUMBER. In that last case the NULL comes at the end because the sort is on NUMERO, where it
// belongs to note 3.
INSTANTIATE_TEST_SUITE_P(BranchTypes, DialectCase, onBothEngines(kBranchTypes), caseName);

} // namespace
} // namespace korva::test::dialect
