// Whole statements as the module writes them: (+) outer joins, analytic functions, set
// operators, sub-selects, NULL ordering, row limits, the lookup dialogs' statements; row values.
#include "tests/dialect/dialect_fixture.h"

namespace korva::test::dialect {
namespace {

// MOV by ID: OPERACAO S S S E, QUANTIDADE 5 3 2 10, CODIGO_OBJETO_CUSTO 10 NULL NULL 11 (11 is
// inactive), CODIGO_TIPO_MOVIMENTACAO 20 20 NULL NULL.
#define EXITS_WITH_ORIGIN                                                                          \
    "SELECT C.ID, DECODE(O.DESCRICAO, NULL, T.DESCRICAO, O.DESCRICAO) ORIGEM\n"                    \
    "  FROM KORVA_MAT.MOV C, KORVA_GER.OBJETO_CUSTO O, KORVA_MAT.TIPO_MOVIMENTACAO T\n"            \
    " WHERE C.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO(+)\n"                                    \
    "   AND C.CODIGO_TIPO_MOVIMENTACAO = T.CODIGO_TIPO_MOVIMENTACAO (+)\n"                         \
    "   AND C.OPERACAO = 'S'"

// Each expected string holds the rows joined by ';' and their columns by '|'. Exits 1 to 3 show
// the fallback in DECODE: 1 has object 10 and gives Obra, 2 has no object and falls back to type
// 20, Consumo, and 3 has neither and gives NULL. Row 4 is an entry, so the OPERACAO test drops it.
// In the ATIVO(+) case row 4 stays with NULL because object 11 is inactive, while the unmarked IS
// NULL test leaves out row 4, whose object did join. The macro is pasted between string literals,
// so whatever follows it must bring its own leading space.
const Case kOuterJoins[] = {
    {.sql = EXITS_WITH_ORIGIN " ORDER BY C.ID", .expected = "1|Obra;2|Consumo;3|NULL"},
    // The same inside a sub-select and as a branch of UNION ALL.
    {.sql = "SELECT X.ID, X.ORIGEM FROM (" EXITS_WITH_ORIGIN ") X ORDER BY X.ID",
     .expected = "1|Obra;2|Consumo;3|NULL"},
    {.sql = "SELECT * FROM (SELECT 0 ID, 'zero' ORIGEM FROM DUAL UNION ALL " EXITS_WITH_ORIGIN
            ") ORDER BY 1",
     .expected = "0|zero;1|Obra;2|Consumo;3|NULL"},
    // A constant test marked (+) filters the joined rows only; an unmarked one the result.
    {.sql = "SELECT C.ID, O.DESCRICAO FROM KORVA_MAT.MOV C, KORVA_GER.OBJETO_CUSTO O WHERE "
            "C.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO(+) AND O.ATIVO(+) = 1 ORDER BY C.ID",
     .expected = "1|Obra;2|NULL;3|NULL;4|NULL"},
    {.sql = "SELECT C.ID FROM KORVA_MAT.MOV C, KORVA_GER.OBJETO_CUSTO O WHERE "
            "C.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO(+) AND O.DESCRICAO IS NULL ORDER BY "
            "C.ID",
     .expected = "2;3"},
    {.sql = "SELECT N.NUMERO, I.VALOR FROM KORVA_MAT.NOTA N, KORVA_MAT.ITEM I WHERE N.NUMERO = "
            "I.NUMERO(+) AND I.TIPO(+) = 'E' ORDER BY N.NUMERO",
     .expected = "1|0.2;2|0.145;3|NULL"},
    // What cannot be rewritten fails naming it, never runs as an inner join.
    {.sql = "SELECT C.ID FROM KORVA_MAT.MOV C, KORVA_GER.OBJETO_CUSTO O WHERE "
            "C.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO(+) OR C.ID = 1",
     .expected = "ORA-03001: unimplemented feature: (+) outer join in a condition with OR"},
    {.sql = "SELECT C.ID FROM KORVA_MAT.MOV C, KORVA_GER.OBJETO_CUSTO O WHERE "
            "C.CODIGO_OBJETO_CUSTO = CODIGO_OBJETO_CUSTO(+)",
     .expected = "ORA-03001: unimplemented feature: (+) on a column without its table alias"},
    {.sql = "SELECT C.ID FROM KORVA_MAT.MOV C, KORVA_GER.OBJETO_CUSTO O, "
            "KORVA_MAT.TIPO_MOVIMENTACAO T WHERE O.CODIGO_OBJETO_CUSTO(+) = "
            "T.CODIGO_TIPO_MOVIMENTACAO(+)",
     .expected = "ORA-01468: a predicate may reference only one outer-joined table"},
    {.sql = "SELECT C.ID FROM KORVA_MAT.MOV C JOIN KORVA_GER.OBJETO_CUSTO O ON 1 = 1 WHERE C.ID = "
            "O.CODIGO_OBJETO_CUSTO(+)",
     .expected = "ORA-03001: unimplemented feature: (+) outer join together with JOIN"},
    {.sql = "SELECT O.DESCRICAO(+) FROM KORVA_GER.OBJETO_CUSTO O",
     .expected = "ORA-03001: unimplemented feature: (+) outside the WHERE clause of a SELECT"},
};
// DialectCase is instantiated once per array in this file. GoogleTest puts the first argument in
// front of the suite name in the test's full name, so that prefix has to differ from the others
// given to DialectCase, and a case can be picked by it in a filter.
INSTANTIATE_TEST_SUITE_P(OuterJoins, DialectCase, onBothEngines(kOuterJoins), caseName);

// In the first case NOT EXISTS removes row 4, whose object 11 is inactive, before the windows are
// computed. GERAL is therefore 5 + 3 + 2 = 10, without row 4's own 10. SALDO runs over negated
// exits: -5, then -8, then -10. The IN test is joined by OR to 1 = 1 and so cannot remove a row.
// The MINUS case depends on set operators being applied from left to right: 1|a, 2|a and 1|b are
// united first and 2|a is taken away last. Were MINUS to bind tighter, 2|a would stay.
const Case kAnalyticAndSets[] = {
    {.sql = "SELECT C.ID,\n"
            "       SUM(DECODE(C.OPERACAO,'E',C.QUANTIDADE,'S',(C.QUANTIDADE * (-1)))) "
            "OVER(PARTITION BY C.OPERACAO ORDER BY C.ID ROWS UNBOUNDED PRECEDING) SALDO,\n"
            "       SUM(C.QUANTIDADE)OVER(PARTITION BY C.OPERACAO) TOTAL,\n"
            "       ROW_NUMBER() OVER(PARTITION BY C.OPERACAO ORDER BY C.ID) RN,\n"
            "       SUM(C.QUANTIDADE) OVER() GERAL\n"
            "  FROM KORVA_MAT.MOV C\n"
            " WHERE (1 = 1 OR C.CODIGO_TIPO_MOVIMENTACAO IN (select numero from "
            "korva.clausula_in c where c.chave = 1))\n"
            "   AND NOT EXISTS (SELECT 1 FROM KORVA_GER.OBJETO_CUSTO IT WHERE "
            "IT.CODIGO_OBJETO_CUSTO = C.CODIGO_OBJETO_CUSTO AND IT.ATIVO = 0)\n"
            " ORDER BY C.ID",
     .expected = "1|-5|10|1|10;2|-8|10|2|10;3|-10|10|3|10",
     .columns = "ID|SALDO|TOTAL|RN|GERAL",
     .setup = {"INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 20)"}},
    {.sql = "SELECT ID, 'a' X FROM KORVA_MAT.MOV WHERE ID < 3 UNION ALL SELECT ID, 'b' FROM "
            "KORVA_MAT.MOV WHERE ID = 1 MINUS SELECT 2, 'a' FROM DUAL ORDER BY 1, 2",
     .expected = "1|a;1|b"},
    {.sql = "SELECT OPERACAO FROM KORVA_MAT.MOV UNION SELECT 'X' FROM DUAL ORDER BY 1",
     .expected = "E;S;X"},
};
// The designators in an entry have to follow the order in which Case declares its fields, with
// binds before expected and setup after columns. C++ rejects any other order, even though the
// fields left out are simply defaulted.
INSTANTIATE_TEST_SUITE_P(AnalyticAndSets, DialectCase, onBothEngines(kAnalyticAndSets), caseName);

// Analytic aggregates of DISTINCT values: a NULL is not counted; no ORDER BY in the window.
const Case kDistinctAnalytics[] = {
    {.sql = "SELECT ID, COUNT(DISTINCT CODIGO_TIPO_MOVIMENTACAO) OVER (PARTITION BY OPERACAO) "
            "FROM KORVA_MAT.MOV ORDER BY ID",
     .expected = "1|1;2|1;3|1;4|0"},
    {.sql = "SELECT ID, COUNT(DISTINCT OPERACAO) OVER () FROM KORVA_MAT.MOV ORDER BY ID",
     .expected = "1|2;2|2;3|2;4|2"},
    {.sql = "SELECT ID, COUNT(DISTINCT MOD(ID, 2)) OVER (PARTITION BY OPERACAO) N FROM "
            "KORVA_MAT.MOV ORDER BY ID",
     .expected = "1|2;2|2;3|2;4|1",
     .columns = "ID|N"},
    {.sql = "SELECT ID, MAX(DISTINCT QUANTIDADE) OVER (PARTITION BY OPERACAO) FROM KORVA_MAT.MOV "
            "ORDER BY ID",
     .expected = "1|5;2|5;3|5;4|10"},
    {.sql = "SELECT COUNT(DISTINCT ID) OVER (ORDER BY ID) FROM KORVA_MAT.MOV",
     .expected = "ORA-30487: ORDER BY not allowed here"},
    {.sql = "SELECT SUM(DISTINCT QUANTIDADE) OVER () FROM KORVA_MAT.MOV",
     .expected = "ORA-03001: unimplemented feature: DISTINCT in analytic SUM"},
};
// The S partition holds types 20, 20 and NULL, so the distinct count is 1 on its three rows, and
// the E partition holds just a NULL and counts 0. MOD(ID, 2) gives 1, 0, 1 for the exits, hence 2,
// and 0 for row 4, hence 1. DISTINCT changes nothing for MAX, which is still answered. SUM would
// differ with repeated values, so it is refused by name instead of being computed as a plain SUM.
INSTANTIATE_TEST_SUITE_P(DistinctAnalytics, DialectCase, onBothEngines(kDistinctAnalytics),
                         caseName);

// ROLLUP, CUBE and GROUPING SETS: the rows they add have NULL for the columns rolled up, which
// GROUPING() tells from a NULL of the data; HAVING and the grouping check hold for every set.
const Case kGroupingSets[] = {
    {.sql = "SELECT OPERACAO, SUM(QUANTIDADE) FROM KORVA_MAT.MOV GROUP BY ROLLUP(OPERACAO) ORDER "
            "BY OPERACAO",
     .expected = "E|10;S|10;NULL|20"},
    {.sql = "SELECT OPERACAO, GROUPING(OPERACAO) G, COUNT(*) FROM KORVA_MAT.MOV GROUP BY "
            "ROLLUP(OPERACAO) ORDER BY G, OPERACAO",
     .expected = "E|0|1;S|0|3;NULL|1|4"},
    {.sql = "SELECT OPERACAO, CODIGO_TIPO_MOVIMENTACAO T, SUM(QUANTIDADE) FROM KORVA_MAT.MOV GROUP "
            "BY ROLLUP(OPERACAO, CODIGO_TIPO_MOVIMENTACAO)",
     .expected = "E|NULL|10;E|NULL|10;NULL|NULL|20;S|20|8;S|NULL|10;S|NULL|2",
     .anyOrder = true},
    {.sql = "SELECT OPERACAO, CODIGO_TIPO_MOVIMENTACAO, COUNT(*) FROM KORVA_MAT.MOV GROUP BY "
            "CUBE(OPERACAO, CODIGO_TIPO_MOVIMENTACAO)",
     .expected = "E|NULL|1;E|NULL|1;NULL|20|2;NULL|NULL|2;NULL|NULL|4;S|20|2;S|NULL|1;S|NULL|3",
     .anyOrder = true},
    {.sql = "SELECT OPERACAO, COUNT(*) FROM KORVA_MAT.MOV GROUP BY GROUPING SETS ((OPERACAO), ()) "
            "ORDER BY 1",
     .expected = "E|1;S|3;NULL|4"},
    {.sql = "SELECT OPERACAO, SUM(QUANTIDADE) FROM KORVA_MAT.MOV GROUP BY ROLLUP(OPERACAO) HAVING "
            "SUM(QUANTIDADE) > 10",
     .expected = "NULL|20"},
    {.sql =
         "SELECT OPERACAO, MAX(OPERACAO) FROM KORVA_MAT.MOV GROUP BY ROLLUP(OPERACAO) ORDER BY 1",
     .expected = "E|E;S|S;NULL|S"},
    {.sql = "SELECT OPERACAO, ID FROM KORVA_MAT.MOV GROUP BY ROLLUP(OPERACAO)",
     .expected = "ORA-00979: not a GROUP BY expression"},
};
// ROLLUP of two columns groups by both, then by the first, then by none. The pair of E|NULL|10
// rows is therefore right: one is the group whose type is NULL in the data, the other the subtotal
// of E. CUBE adds the sets by type alone, NULL|20|2 and NULL|NULL|2, which makes eight rows.
// HAVING > 10 removes E and S, at 10 each, and keeps the total of 20. The anyOrder cases list
// their expected rows in text order, with S|NULL|10 before S|NULL|2; keep new ones the same way.
INSTANTIATE_TEST_SUITE_P(GroupingSets, DialectCase, onBothEngines(kGroupingSets), caseName);

// KEEP (DENSE_RANK FIRST|LAST ORDER BY ...): the aggregate of the rows that tie for the first
// (or last) rank, of a group or of a partition; NULLs last ascending, as in ORDER BY.
const Case kKeep[] = {
    {.sql = "SELECT MAX(ID) KEEP (DENSE_RANK FIRST ORDER BY QUANTIDADE) FROM KORVA_MAT.MOV",
     .expected = "3"},
    {.sql = "SELECT MIN(ID) KEEP (DENSE_RANK LAST ORDER BY QUANTIDADE) FROM KORVA_MAT.MOV",
     .expected = "4"},
    {.sql = "SELECT SUM(QUANTIDADE) KEEP (DENSE_RANK FIRST ORDER BY CODIGO_TIPO_MOVIMENTACAO) FROM "
            "KORVA_MAT.MOV",
     .expected = "8"},
    {.sql = "SELECT SUM(QUANTIDADE) KEEP (DENSE_RANK LAST ORDER BY CODIGO_TIPO_MOVIMENTACAO) FROM "
            "KORVA_MAT.MOV",
     .expected = "12"},
    {.sql = "SELECT AVG(QUANTIDADE) KEEP (DENSE_RANK FIRST ORDER BY CODIGO_TIPO_MOVIMENTACAO) FROM "
            "KORVA_MAT.MOV",
     .expected = "4"},
    {.sql = "SELECT OPERACAO, MAX(ID) KEEP (DENSE_RANK FIRST ORDER BY QUANTIDADE DESC) FROM "
            "KORVA_MAT.MOV GROUP BY OPERACAO ORDER BY OPERACAO",
     .expected = "E|4;S|1"},
    {.sql = "SELECT MAX(ID) KEEP (DENSE_RANK FIRST ORDER BY OPERACAO DESC, QUANTIDADE) FROM "
            "KORVA_MAT.MOV",
     .expected = "3"},
    {.sql = "SELECT COUNT(*) KEEP (DENSE_RANK FIRST ORDER BY OPERACAO) FROM KORVA_MAT.MOV",
     .expected = "1"},
    {.sql = "SELECT COUNT(ID) KEEP (DENSE_RANK FIRST ORDER BY ID), MAX(ID) KEEP (DENSE_RANK FIRST "
            "ORDER BY ID) FROM KORVA_MAT.MOV WHERE 1 = 0",
     .expected = "0|NULL"},
    // Over a partition (PARTITION BY only): the same for every row of the partition.
    {.sql = "SELECT ID, MAX(ID) KEEP (DENSE_RANK FIRST ORDER BY QUANTIDADE) OVER (PARTITION BY "
            "OPERACAO) FROM KORVA_MAT.MOV ORDER BY ID",
     .expected = "1|3;2|3;3|3;4|4"},
    {.sql = "SELECT ID, SUM(QUANTIDADE) KEEP (DENSE_RANK LAST ORDER BY CODIGO_TIPO_MOVIMENTACAO) "
            "OVER () FROM KORVA_MAT.MOV ORDER BY ID",
     .expected = "1|12;2|12;3|12;4|12"},
    {.sql = "SELECT ID, COUNT(*) KEEP (DENSE_RANK FIRST ORDER BY OPERACAO DESC) OVER (PARTITION BY "
            "CODIGO_TIPO_MOVIMENTACAO), AVG(QUANTIDADE) KEEP (DENSE_RANK FIRST ORDER BY OPERACAO) "
            "OVER (PARTITION BY CODIGO_TIPO_MOVIMENTACAO) FROM KORVA_MAT.MOV ORDER BY ID",
     .expected = "1|2|4;2|2|4;3|1|10;4|1|10"},
    {.sql = "SELECT MIN(OPERACAO) KEEP (DENSE_RANK FIRST ORDER BY ID DESC, QUANTIDADE) OVER "
            "(PARTITION BY CODIGO_OBJETO_CUSTO), COUNT(CODIGO_OBJETO_CUSTO) KEEP (DENSE_RANK LAST "
            "ORDER BY ID) OVER () FROM KORVA_MAT.MOV ORDER BY ID",
     .expected = "S|1;S|1;S|1;E|1"},
    {.sql = "SELECT MAX(ID) KEEP (DENSE_RANK FIRST ORDER BY QUANTIDADE) OVER (ORDER BY ID) FROM "
            "KORVA_MAT.MOV",
     .expected = "ORA-30487: ORDER BY not allowed here"},
    {.sql = "SELECT STDDEV(ID) KEEP (DENSE_RANK FIRST ORDER BY ID) OVER () FROM KORVA_MAT.MOV",
     .expected = "ORA-03001: unimplemented feature: KEEP of STDDEV"},
};
// By ascending QUANTIDADE the rows are 3, 2, 1, 4, so FIRST keeps row 3 and LAST row 4. By type,
// rows 1 and 2 tie at 20 for the first rank, giving 5 + 3 = 8 and an average of 4, and the NULLs
// of rows 3 and 4 tie for the last, giving 2 + 10 = 12. With PARTITION BY type the NULLs form one
// partition of rows 3 and 4. There OPERACAO DESC keeps row 3 for the count of 1, and the ascending
// order keeps row 4 for the average of 10. Over no rows, COUNT gives 0 and MAX gives NULL.
INSTANTIATE_TEST_SUITE_P(Keep, DialectCase, onBothEngines(kKeep), caseName);

// HAVING drops E, which has one row. COUNT of a column skips NULLs, so four rows give 2 objects.
// The average is (0.2 + 0.145 + 0.1) / 3, written with 15 significant digits. In the NOT IN case
// row 1 compares 10 with 20 and with NULL: the second comparison is unknown, so the whole test is
// unknown and the row is not counted. The texts '12' and '1.5' add up to 13.5, while a warehouse
// name is no number and ends in an error, of which the case gives the code alone.
const Case kAggregates[] = {
    {.sql = "SELECT OPERACAO, SUM(QUANTIDADE) FROM KORVA_MAT.MOV GROUP BY OPERACAO HAVING "
            "COUNT(*) > 1 ORDER BY 2 DESC",
     .expected = "S|10"},
    {.sql = "SELECT COUNT(DISTINCT OPERACAO), COUNT(CODIGO_OBJETO_CUSTO), COUNT(*) FROM "
            "KORVA_MAT.MOV",
     .expected = "2|2|4"},
    {.sql = "SELECT AVG(VALOR), MIN(VALOR), MAX(VALOR) FROM KORVA_MAT.ITEM",
     .expected = "0.148333333333333|0.1|0.2"},
    {.sql = "SELECT (SELECT MAX(VALOR) FROM KORVA_MAT.ITEM) FROM DUAL", .expected = "0.2"},
    // No row: COUNT is 0, the others NULL.
    {.sql = "SELECT COUNT(*), SUM(VALOR), MAX(TIPO) FROM KORVA_MAT.ITEM WHERE 1 = 0",
     .expected = "0|NULL|NULL"},
    // NOT IN over a list with a NULL is never true.
    {.sql = "SELECT COUNT(*) FROM KORVA_MAT.MOV WHERE CODIGO_OBJETO_CUSTO NOT IN (SELECT "
            "CODIGO_TIPO_MOVIMENTACAO FROM KORVA_MAT.MOV)",
     .expected = "0"},
    // A text summed as a NUMBER converts, or fails as Oracle fails.
    {.sql = "SELECT SUM(CARACTER) FROM KORVA.CLAUSULA_IN",
     .expected = "13.5",
     .setup = {"INSERT INTO KORVA.CLAUSULA_IN (CHAVE, CARACTER) VALUES (1, '12')",
               "INSERT INTO KORVA.CLAUSULA_IN (CHAVE, CARACTER) VALUES (1, '1.5')"}},
    {.sql = "SELECT SUM(NOME) FROM KORVA_MAT.ALMOXARIFADO", .expected = "ORA-01722"},
};
INSTANTIATE_TEST_SUITE_P(Aggregates, DialectCase, onBothEngines(kAggregates), caseName);

// Oracle puts NULLs last in ascending order and first in descending order, whereas SQLite treats a
// NULL as the smallest value, so an ORDER BY passed on unchanged would give other rows first.
// Ascending, objects 10 and 11 put rows 1 and 4 ahead of 2 and 3; descending, 2 and 3 lead. The
// rule must also hold for a sort by position and for one by an expression: DECODE turns row 4's
// object into NULL, so it joins 2 and 3 ahead of row 1. Inside the window, row 2 gets number 1
// among the exits, row 3 number 2 and row 1 number 3.
const Case kNullOrder[] = {
    {.sql = "SELECT ID FROM KORVA_MAT.MOV ORDER BY CODIGO_OBJETO_CUSTO, ID", .expected = "1;4;2;3"},
    {.sql = "SELECT ID FROM KORVA_MAT.MOV ORDER BY CODIGO_OBJETO_CUSTO ASC, ID DESC",
     .expected = "1;4;3;2"},
    {.sql = "SELECT ID FROM KORVA_MAT.MOV ORDER BY CODIGO_OBJETO_CUSTO DESC, ID",
     .expected = "2;3;4;1"},
    {.sql = "SELECT ID, CODIGO_OBJETO_CUSTO FROM KORVA_MAT.MOV ORDER BY 2 DESC, 1",
     .expected = "2|NULL;3|NULL;4|11;1|10"},
    // Written null orderings stay.
    {.sql = "SELECT ID FROM KORVA_MAT.MOV ORDER BY CODIGO_OBJETO_CUSTO NULLS FIRST, ID",
     .expected = "2;3;1;4"},
    {.sql = "SELECT ID FROM KORVA_MAT.MOV ORDER BY CODIGO_OBJETO_CUSTO DESC NULLS LAST, ID",
     .expected = "4;1;2;3"},
    {.sql = "SELECT NOME FROM KORVA_MAT.NOTA ORDER BY NOME ASC NULLS FIRST",
     .expected = "NULL;dois;um"},
    // Inside a sub-select, a set operation and analytic functions.
    {.sql = "SELECT X.ID FROM (SELECT ID, ROW_NUMBER() OVER (ORDER BY CODIGO_OBJETO_CUSTO, ID) RN "
            "FROM KORVA_MAT.MOV) X ORDER BY X.RN",
     .expected = "1;4;2;3"},
    {.sql = "SELECT ID FROM (SELECT ID, ROW_NUMBER() OVER (PARTITION BY OPERACAO ORDER BY "
            "CODIGO_OBJETO_CUSTO DESC, ID) RN FROM KORVA_MAT.MOV) ORDER BY RN, ID",
     .expected = "2;4;3;1"},
    {.sql = "SELECT ID FROM KORVA_MAT.MOV WHERE ID < 3 UNION ALL SELECT ID FROM KORVA_MAT.MOV "
            "WHERE ID > 2 ORDER BY 1 DESC",
     .expected = "4;3;2;1"},
    {.sql = "SELECT ID FROM KORVA_MAT.MOV ORDER BY DECODE(OPERACAO, 'E', NULL, "
            "CODIGO_OBJETO_CUSTO) DESC, ID",
     .expected = "2;3;4;1"},
};
// Rows 2 and 3 both lack an object, so most of these statements add ID as a second key. Without it
// their relative order would be undefined and an exact comparison could fail at random.
INSTANTIATE_TEST_SUITE_P(NullOrder, DialectCase, onBothEngines(kNullOrder), caseName);

// MOV by QUANTIDADE descending: 4 (10), 1 (5), 2 (3), 3 (2).
const Case kRowLimits[] = {
    {.sql = "SELECT ID FROM (SELECT ID FROM KORVA_MAT.MOV ORDER BY QUANTIDADE DESC) WHERE "
            "ROWNUM <= 2",
     .expected = "4;1"},
    {.sql = "SELECT ID FROM (SELECT ID FROM KORVA_MAT.MOV ORDER BY QUANTIDADE DESC) WHERE "
            "ROWNUM < 2",
     .expected = "4"},
    {.sql = "SELECT X.ID FROM (SELECT ID FROM KORVA_MAT.MOV ORDER BY QUANTIDADE) X WHERE ROWNUM "
            "= 1 AND X.ID > 0",
     .expected = "3"},
    {.sql = "SELECT RN FROM (SELECT ROWNUM RN, ID FROM (SELECT ID FROM KORVA_MAT.MOV ORDER BY ID "
            "DESC)) WHERE ID = 3",
     .expected = "2"},
    {.sql = "SELECT ID FROM (SELECT ID FROM KORVA_MAT.MOV ORDER BY ID) WHERE ROWNUM <= :n",
     .binds = {bind("n", 2)},
     .expected = "1;2"},
    {.sql = "SELECT ID FROM KORVA_MAT.MOV ORDER BY QUANTIDADE DESC FETCH FIRST 3 ROWS ONLY",
     .expected = "4;1;2"},
    {.sql = "SELECT ID FROM KORVA_MAT.MOV ORDER BY QUANTIDADE DESC OFFSET 1 ROWS FETCH NEXT 2 "
            "ROWS ONLY",
     .expected = "1;2"},
    {.sql = "WITH S AS (SELECT ID, OPERACAO FROM KORVA_MAT.MOV WHERE OPERACAO = 'S'), T (N) AS "
            "(SELECT COUNT(*) FROM S) SELECT S.ID FROM S, T WHERE S.ID >= T.N ORDER BY 1",
     .expected = "3"},
    // Oracle numbers rows before it sorts, groups or filters further: refused, not guessed.
    {.sql = "SELECT 1 FROM DUAL WHERE ROWNUM > 1",
     .expected = "ORA-03001: unimplemented feature: ROWNUM"},
    {.sql = "SELECT ID FROM KORVA_MAT.MOV WHERE ROWNUM <= 2 ORDER BY QUANTIDADE",
     .expected = "ORA-03001*"},
    {.sql = "SELECT COUNT(*) FROM KORVA_MAT.MOV WHERE ROWNUM = 1", .expected = "ORA-03001*"},
};
// A ROWNUM test around a sorted sub-select picks from the sorted rows, so <= 2 gives 4 and 1. When
// ROWNUM is selected, rows are numbered before the outer WHERE: by descending ID, row 3 is the
// second, and it must keep 2 even when it is the one row left. The refused shapes would change
// meaning as a plain row limit. COUNT(*) with ROWNUM = 1 is 1 in Oracle, but a limit placed after
// the aggregate would give 4. In the WITH case T.N is 3, the number of exits, so row 3 alone
// passes.
INSTANTIATE_TEST_SUITE_P(RowLimits, DialectCase, onBothEngines(kRowLimits), caseName);

// The statements of the lookup dialogs, around a caller's SELECT.
const Case kLookupStatements[] = {
    // The multi-select dialog wraps the caller's SELECT and appends its filter lines.
    {.sql = "SELECT T.*  FROM (\n"
            "SELECT Nome \"Descrição\", CODIGO_Almoxarifado \"Código\" , ativo   FROM "
            "KORVA_MAT.Almoxarifado\n"
            ") T \n"
            "/* Clausula WHERE */\n"
            "WHERE Upper(\"Descrição\") LIKE '%CENTR%' \n"
            "/* Clausula ORDER BY */\n"
            " AND ATIVO = 1 ",
     .expected = "Central|1|1;Centro de Distribuição|3|1",
     .columns = "Descrição|Código|ATIVO",
     .anyOrder = true},
    // The single-table dialog: its search parameter and its sort markers.
    {.sql = "SELECT Nome \"Descrição\", CODIGO_almoxarifado \"Código\"\n  FROM "
            "KORVA_MAT.Almoxarifado\n"
            " where nome like :wordsearch order by \"Código\" DESC /* ORDER DESC */",
     .binds = {bind("WordSearch", "C%")},
     .expected = "Centro de Distribuição|3;Central|1"},
    // The word-search dialogs: no alias on the sub-select, ORDER BY after the markers.
    {.sql = "SELECT * FROM (\nSELECT CODIGO_ALMOXARIFADO, NOME FROM KORVA_MAT.ALMOXARIFADO\n)\n"
            "/* Clausula WHERE */\nWHERE \"NOME\" >= 'D' \n/* Clausula ORDER BY */\nORDER BY "
            "\"NOME\"",
     .expected = "2|Obra Norte"},
};
// The quoted aliases keep their case and accents as column names, while the unquoted ativo comes
// back as ATIVO. The marker comments may stand in the middle of a clause: the AND after the ORDER
// BY marker still belongs to the WHERE. Likewise ORDER DESC inside a comment sorts nothing; the
// DESC before it does. The bind is given as WordSearch and written :wordsearch, so bind names must
// match without regard to case. In the last statement >= 'D' leaves out Central and Centro de
// Distribuição.
INSTANTIATE_TEST_SUITE_P(LookupStatements, DialectCase, onBothEngines(kLookupStatements), caseName);

// Row values: compared with = and <> column by column, in IN lists of rows and with sub-queries
// of as many columns; NULL where a pair is unknown.
const Case kRows[] = {
    {.sql = "SELECT ID FROM KORVA_MAT.MOV WHERE (OPERACAO, CODIGO_TIPO_MOVIMENTACAO) = ('S', 20) "
            "ORDER BY ID",
     .expected = "1;2"},
    {.sql = "SELECT ID FROM KORVA_MAT.MOV WHERE (OPERACAO, CODIGO_TIPO_MOVIMENTACAO) <> ('S', 20) "
            "ORDER BY ID",
     .expected = "4"},
    {.sql = "SELECT ID FROM KORVA_MAT.MOV WHERE (ID, OPERACAO) IN ((1, 'S'), (4, 'E'), (2, 'E')) "
            "ORDER BY ID",
     .expected = "1;4"},
    {.sql = "SELECT ID FROM KORVA_MAT.MOV WHERE (ID, CODIGO_OBJETO_CUSTO) NOT IN ((1, 10), (2, "
            "99)) ORDER BY ID",
     .expected = "3;4"},
    // Each pair converts as a scalar comparison does: the text meets the NUMBER as a number.
    {.sql = "SELECT ID FROM KORVA_MAT.MOV WHERE (ID, OPERACAO) IN (('1', 'S'))", .expected = "1"},
    {.sql = "SELECT NOME FROM KORVA_MAT.ALMOXARIFADO WHERE (CODIGO_ALMOXARIFADO, 202401) IN "
            "(SELECT CODIGO_ALMOXARIFADO, MES FROM KORVA_MAT.SALDO)",
     .expected = "Central"},
    {.sql = "SELECT ID FROM KORVA_MAT.MOV WHERE (CODIGO_OBJETO_CUSTO, 'Obra') = (SELECT "
            "CODIGO_OBJETO_CUSTO, DESCRICAO FROM KORVA_GER.OBJETO_CUSTO WHERE ATIVO = 1)",
     .expected = "1"},
    {.sql = "SELECT ID FROM KORVA_MAT.MOV WHERE (ID, ID) = (SELECT 1, 1 FROM DUAL WHERE 1 = 0)",
     .expected = ""},
    {.sql = "SELECT ID FROM KORVA_MAT.MOV WHERE (CODIGO_OBJETO_CUSTO, 'Obra') = (SELECT "
            "CODIGO_OBJETO_CUSTO, DESCRICAO FROM KORVA_GER.OBJETO_CUSTO)",
     .expected = "ORA-01427: single-row subquery returns more than one row"},
    {.sql = "SELECT ID FROM KORVA_MAT.MOV WHERE (ID, ID) < (1, 2)",
     .expected = "ORA-00920: invalid relational operator"},
    {.sql = "SELECT ID FROM KORVA_MAT.MOV WHERE (ID, ID) = (1, 2, 3)",
     .expected = "ORA-00920: invalid relational operator"},
    {.sql = "SELECT ID FROM KORVA_MAT.MOV WHERE (ID, OPERACAO) IN ((1, 'S'), 2)",
     .expected = "ORA-00920: invalid relational operator"},
    {.sql = "SELECT ID FROM KORVA_MAT.MOV WHERE (ID, OPERACAO) IN (SELECT ID FROM KORVA_MAT.MOV)",
     .expected = "ORA-00947: not enough values"},
    {.sql = "SELECT ID FROM KORVA_MAT.MOV WHERE ID = (SELECT ID, OPERACAO FROM KORVA_MAT.MOV)",
     .expected = "ORA-00913: too many values"},
    {.sql = "SELECT (1, 2) FROM DUAL", .expected = "ORA-00907: missing right parenthesis"},
};
// With <>, one pair that surely differs is enough: row 4 has E against S and passes although its
// type is NULL, while row 3 has equal operations and a NULL type, which is unknown, and drops out.
// NOT IN works the same way: (2, NULL) against (2, 99) is unknown, but row 3 differs from both
// lists by its ID and stays. A sub-query without rows counts as NULL, hence the empty result. The
// error depends on where the column counts disagree: ORA-00920 between written rows, ORA-00947 for
// a sub-query with too few columns, ORA-00913 for one with too many.
INSTANTIATE_TEST_SUITE_P(Rows, DialectCase, onBothEngines(kRows), caseName);

// A Case holds one statement and one expected text, which cannot express a second statement that
// binds a value read by the first. Such tests are written by hand on this fixture, and the derived
// class gives them a suite name of their own.
class QueryShapes : public BothEngines {};

// ROWID identifies a row for the read-then-update pattern inside a session; its value is the
// engine's own.
TEST_P(QueryShapes, RowidOfAWordSearchFindsItsRow) {
    // The sub-select has to pass ROWID out as an ordinary column, since the outer SELECT * reads
    // it from there and not from a table. It arrives in column 0, with NOME in column 1.
    const auto rows = db().execute(QStringLiteral("SELECT * FROM (\nSELECT ROWID, NOME FROM "
                                                  "KORVA_MAT.ALMOXARIFADO\n)\n/* Clausula WHERE "
                                                  "*/\nWHERE \"NOME\" >= 'D' \n/* Clausula ORDER "
                                                  "BY */\nORDER BY \"NOME\""),
                                   {});
    // This must be an ASSERT: the lines below index row 0, and an EXPECT would carry on into an
    // empty list.
    ASSERT_EQ(rows.rows.size(), 1u);
    // Besides the right row, this confirms the column order, and with it that column 0 is the
    // ROWID bound next.
    EXPECT_EQ(rows.rows[0][1].toString(), QStringLiteral("Obra Norte"));
    // The ROWID goes back as the very value that was read, without passing through text or being
    // compared with a literal, so the test holds whatever form the engine gives it. The bind name
    // is written without its colon.
    EXPECT_EQ(run(QStringLiteral("SELECT NOME FROM KORVA_MAT.ALMOXARIFADO WHERE ROWID = :r"),
                  {{QStringLiteral("r"), rows.rows[0][0]}}),
              QStringLiteral("Obra Norte"));
}

// A TEST_P body does not run until its suite is instantiated, and the instantiations above belong
// to DialectCase, so this suite needs its own.
KORVA_ON_BOTH_ENGINES(QueryShapes);

} // namespace
} // namespace korva::test::dialect
