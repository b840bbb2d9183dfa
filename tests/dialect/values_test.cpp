// Values as Oracle gives them: exact NUMBER, DECODE and NVL, text functions, '' as NULL, dates.
#include "tests/dialect/dialect_fixture.h"

namespace korva::test::dialect {
namespace {

const Case kScalars[] = {
    // NUMBER is decimal: binary doubles would round 3 * 0.145 to 0.43.
    {.sql = "SELECT ROUND(3 * 0.145, 2) FROM DUAL", .expected = "0.44"},
    {.sql = "SELECT ROUND(1.005, 2) FROM DUAL", .expected = "1.01"},
    {.sql = "SELECT ROUND(-2.5) FROM DUAL", .expected = "-3"},
    {.sql = "SELECT ROUND(1234.5678, -2) FROM DUAL", .expected = "1200"},
    {.sql = "SELECT TRUNC(2.789, 1) FROM DUAL", .expected = "2.7"},
    {.sql = "SELECT 0.1 + 0.2 FROM DUAL", .expected = "0.3"},
    {.sql = "SELECT 7 / 2 FROM DUAL", .expected = "3.5"},
    {.sql = "SELECT MOD(7, 3) FROM DUAL", .expected = "1"},
    {.sql = "SELECT SUM(VALOR) FROM KORVA_MAT.ITEM", .expected = "0.445"},
    // DECODE: NULL matches NULL; no match and no default gives NULL.
    {.sql = "SELECT DECODE(NULL, NULL, 'nulo', 'outro') FROM DUAL", .expected = "nulo"},
    {.sql = "SELECT DECODE(1, NULL, 'nulo', 1, 'um', 'outro') FROM DUAL", .expected = "um"},
    {.sql = "SELECT DECODE(2, 1, 'um') FROM DUAL", .expected = "NULL"},
    {.sql = "SELECT DECODE('S', 'E', 'E', 'S', 'S', 'T') FROM DUAL", .expected = "S"},
    {.sql = "SELECT DECODE(NOME, 'um', 1, 'dois', 2, 0) FROM KORVA_MAT.NOTA WHERE NUMERO = 2",
     .expected = "2"},
    // SUBSTR: start 0 is 1, negative counts from the end, out of range is NULL.
    {.sql = "SELECT SUBSTR('KORVA', 0, 2) FROM DUAL", .expected = "KO"},
    {.sql = "SELECT SUBSTR('KORVA', -3) FROM DUAL", .expected = "RVA"},
    {.sql = "SELECT SUBSTR('KORVA', -3, 2) FROM DUAL", .expected = "RV"},
    {.sql = "SELECT SUBSTR('KORVA', -9) FROM DUAL", .expected = "NULL"},
    {.sql = "SELECT SUBSTR('KORVA', 2, 0) FROM DUAL", .expected = "NULL"},
    {.sql = "SELECT SUBSTR('Ação', 2, 2) FROM DUAL", .expected = "çã"},
    {.sql = "SELECT NVL(NULL, 5) FROM DUAL", .expected = "5"},
    {.sql = "SELECT NVL(NOME, '-') FROM KORVA_MAT.NOTA WHERE NUMERO = 3", .expected = "-"},
    {.sql = "SELECT NVL2(NULL, 'a', 'b') FROM DUAL", .expected = "b"},
    {.sql = "SELECT NVL2(NOME, 'tem', 'falta') FROM KORVA_MAT.NOTA WHERE NUMERO = 3",
     .expected = "falta"},
    // Oracle's UPPER raises accented letters too; LIKE is case-sensitive; '' is NULL.
    {.sql = "SELECT UPPER('ação') FROM DUAL", .expected = "AÇÃO"},
    {.sql = "SELECT LOWER('AÇÃO') FROM DUAL", .expected = "ação"},
    {.sql = "SELECT COUNT(*) FROM DUAL WHERE 'abc' LIKE 'A%'", .expected = "0"},
    {.sql = "SELECT COUNT(*) FROM DUAL WHERE 'abc' LIKE 'a%'", .expected = "1"},
    {.sql = "SELECT COUNT(*) FROM DUAL WHERE '' IS NULL", .expected = "1"},
    {.sql = "SELECT COUNT(*) FROM KORVA_MAT.NOTA WHERE NOME = ''", .expected = "0"},
    // || skips NULLs; only an empty result is NULL.
    {.sql = "SELECT 'a' || NULL || SUBSTR('xb', 2) FROM DUAL", .expected = "ab"},
    {.sql = "SELECT NULL || '' FROM DUAL", .expected = "NULL"},
    {.sql = "SELECT NOME || '' FROM KORVA_MAT.NOTA WHERE NUMERO = 3", .expected = "NULL"},
    {.sql = "SELECT UPPER('k' || 'o') || (1 + 2) FROM DUAL", .expected = "KO3"},
    {.sql = "SELECT CASE WHEN 1 = 1 THEN 'a' END || 'b' FROM DUAL", .expected = "ab"},
    {.sql = "SELECT INSTR('banana', 'an', 1, 2) FROM DUAL", .expected = "4"},
    {.sql = "SELECT TO_NUMBER('12.5') FROM DUAL", .expected = "12.5"},
    {.sql = "SELECT GREATEST(1, NULL, 3) FROM DUAL", .expected = "NULL"},
    {.sql = "SELECT NUMERO FROM KORVA_MAT.NOTA WHERE NUMERO = DECODE(:m, 0, NUMERO, :m)",
     .binds = {bind("m", 2)},
     .expected = "2"},
    {.sql = "SELECT COUNT(*) FROM KORVA_MAT.NOTA WHERE NOME = :t",
     .binds = {bind("t", "")},
     .expected = "0"},
    {.sql = "SELECT COUNT(*) FROM KORVA_MAT.NOTA WHERE ROWID = (SELECT ROWID FROM KORVA_MAT.NOTA "
            "WHERE NUMERO = 2)",
     .expected = "1"},
    // Comments and double-quoted aliases with accented letters.
    {.sql = "SELECT /*PRG# 1913*/ 'x' \"Descrição\" -- fim\n FROM DUAL",
     .expected = "x",
     .columns = "Descrição"},
    // An expression without an alias is named by its text, without blanks, in upper case.
    {.sql = "SELECT NVL(nome, 'x'), length(NOME), 1 + 1, 'abc', NUMERO, n.nome, \"Nº\" FROM "
            "(SELECT NUMERO, NOME, 1 \"Nº\" FROM KORVA_MAT.NOTA) n WHERE NUMERO = 1",
     .expected = "um|2|2|abc|1|um|1",
     .columns = "NVL(NOME,'X')|LENGTH(NOME)|1+1|'ABC'|NUMERO|NOME|Nº"},
};
// DialectCase is instantiated once for each list in this file. GoogleTest needs a different prefix
// each time, here Values, and the prefix also lets one list be run alone with a filter. The names
// that caseName gives must be unique within an instantiation and hold only letters, digits and
// underscores, or GoogleTest refuses them.
INSTANTIATE_TEST_SUITE_P(Values, DialectCase, onBothEngines(kScalars), caseName);

// The cases lean on two rows of NOTA: number 1 is dated 2024-01-31 10:30 and number 2 is
// 2024-02-29 at midnight. Adding 1.5 days to the first gives 2024-02-01 22:30. ADD_MONTHS cuts
// January 31 back to February 29, but takes February 29, a month's last day, on to March 31.
// BETWEEN with the same day twice finds row 2 only because its time is midnight. A trailing * in
// an expected text leaves its end open, so "ORA-018*" accepts any code that begins so for the
// impossible February 31.
const Case kDates[] = {
    {.sql = "SELECT TO_CHAR(TO_DATE('31/01/2024 10:20:30', 'DD/MM/YYYY HH24:MI:SS'), "
            "'YYYY.MM.DD HH24:MI:SS') FROM DUAL",
     .expected = "2024.01.31 10:20:30"},
    {.sql = "SELECT TO_CHAR(ADD_MONTHS(DATE '2024-01-31', 1), 'DD/MM/YYYY') FROM DUAL",
     .expected = "29/02/2024"},
    {.sql = "SELECT TO_CHAR(LAST_DAY(DATE '2023-02-10'), 'DD') FROM DUAL", .expected = "28"},
    {.sql = "SELECT DATE '2024-03-01' - DATE '2024-02-01' FROM DUAL", .expected = "29"},
    {.sql = "SELECT EMISSAO + 1.5 FROM KORVA_MAT.NOTA WHERE NUMERO = 1",
     .expected = "2024-02-01 22:30:00"},
    {.sql = "SELECT EMISSAO - 1 FROM KORVA_MAT.NOTA WHERE NUMERO = 2",
     .expected = "2024-02-28 00:00:00"},
    {.sql = "SELECT TO_DATE('01/03/2024', 'DD/MM/YYYY') - EMISSAO FROM KORVA_MAT.NOTA WHERE "
            "NUMERO = 2",
     .expected = "1"},
    {.sql = "SELECT ADD_MONTHS(EMISSAO, 1) FROM KORVA_MAT.NOTA WHERE NUMERO = 2",
     .expected = "2024-03-31 00:00:00"},
    {.sql = "SELECT TRUNC(EMISSAO) FROM KORVA_MAT.NOTA WHERE NUMERO = 1",
     .expected = "2024-01-31 00:00:00"},
    {.sql = "SELECT TO_CHAR(EMISSAO, 'DD/MM/YYYY') FROM KORVA_MAT.NOTA WHERE NUMERO = 1",
     .expected = "31/01/2024"},
    {.sql = "SELECT COUNT(*) FROM KORVA_MAT.NOTA WHERE EMISSAO BETWEEN :d1 AND :d2",
     .binds = {bind("d1", rtl::DateTime::fromDate(2024, 2, 29)),
               bind("d2", rtl::DateTime::fromDate(2024, 2, 29))},
     .expected = "1"},
    // A text compared with a DATE is read under the session's date format.
    {.sql = "SELECT NUMERO FROM KORVA_MAT.NOTA WHERE EMISSAO = '29/02/2024'",
     .expected = "2",
     .setup = {"ALTER SESSION SET NLS_DATE_FORMAT = 'DD/MM/YYYY'"}},
    {.sql = "SELECT NUMERO FROM KORVA_MAT.NOTA WHERE EMISSAO < '2024-02-01'",
     .expected = "1",
     .setup = {"ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY-MM-DD'"}},
    {.sql = "SELECT NUMERO FROM KORVA_MAT.NOTA WHERE EMISSAO = '31/02/2024'",
     .expected = "ORA-018*",
     .setup = {"ALTER SESSION SET NLS_DATE_FORMAT = 'DD/MM/YYYY'"}},
    {.sql = "SELECT :d + 1 FROM DUAL",
     .binds = {bind("d", rtl::DateTime::fromDate(2024, 2, 29))},
     .expected = "2024-03-01 00:00:00"},
};
// These cases only read the tables. Where they have a setup, it is an ALTER SESSION, which must
// run in the session of the query itself, since another session would not see the setting. So none
// of them needs a cleanup.
INSTANTIATE_TEST_SUITE_P(Dates, DialectCase, onBothEngines(kDates), caseName);

// '+' and '-' on columns, binds and expressions that hold dates: Oracle's DATE arithmetic,
// whatever can be told about the operands' types. C is the row of CHAVE 1, D that of CHAVE 2.
#define OVER_C_AND_D(expression)                                                                   \
    "SELECT " expression " FROM KORVA.CLAUSULA_IN C, KORVA.CLAUSULA_IN D WHERE C.CHAVE = 1 AND "   \
    "D.CHAVE = 2"
// Expands to two string literals with a comma between them, that is, two entries of a setup list.
// It therefore belongs inside the braces, where a further statement may follow it, as the UPDATE
// case below does. Row 1 holds NUMERO 5, 2024-01-31 10:00 and the text 'x'; row 2 holds NUMERO 2,
// 2024-01-01 at midnight and no text. The 10:00 shows whether the time of day survives a
// calculation. Changing any of these values changes the expected results of nearly the whole list
// below.
#define TWO_DATES                                                                                  \
    "INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO, DATA, CARACTER) VALUES (1, 5, "                 \
    "TO_DATE('2024-01-31 10:00:00', 'YYYY-MM-DD HH24:MI:SS'), 'x')",                               \
        "INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO, DATA) VALUES (2, 2, TO_DATE('2024-01-01', " \
        "'YYYY-MM-DD'))"

// With the two rows above, C.DATA + C.NUMERO * 2 - D.NUMERO is January 31 plus 10 minus 2 days, so
// February 8, still at 10:00. C.DATA - D.DATA is 30 days and 10 / 24 of a day, shown as
// 30.4166666666667. Without dates the same operators stay plain arithmetic: 5 - 2 - 1 is 2. The
// text 'x' in row 1 is what makes DATA + CARACTER fail as a number. For the year limit, 9999-12-30
// - (-1) still lands on the last valid day, while one day or one month further is refused.
const Case kDateArithmetic[] = {
    {.sql = OVER_C_AND_D("C.DATA + 1"), .expected = "2024-02-01 10:00:00", .setup = {TWO_DATES}},
    {.sql = OVER_C_AND_D("1 + C.DATA"), .expected = "2024-02-01 10:00:00", .setup = {TWO_DATES}},
    {.sql = OVER_C_AND_D("C.DATA - 31"), .expected = "2023-12-31 10:00:00", .setup = {TWO_DATES}},
    {.sql = OVER_C_AND_D("C.DATA + 1/24"), .expected = "2024-01-31 11:00:00", .setup = {TWO_DATES}},
    {.sql = OVER_C_AND_D("C.DATA + C.NUMERO * 2 - D.NUMERO"),
     .expected = "2024-02-08 10:00:00",
     .setup = {TWO_DATES}},
    {.sql = OVER_C_AND_D("(C.DATA - 1) + D.NUMERO"),
     .expected = "2024-02-01 10:00:00",
     .setup = {TWO_DATES}},
    {.sql = OVER_C_AND_D("NVL(C.DATA, SYSDATE) + 1"),
     .expected = "2024-02-01 10:00:00",
     .setup = {TWO_DATES}},
    {.sql = OVER_C_AND_D("CASE WHEN C.NUMERO > 1 THEN C.DATA END - 1"),
     .expected = "2024-01-30 10:00:00",
     .setup = {TWO_DATES}},
    {.sql = OVER_C_AND_D("TRUNC(C.DATA) + 0.5"),
     .expected = "2024-01-31 12:00:00",
     .setup = {TWO_DATES}},
    {.sql = OVER_C_AND_D("TRUNC(C.DATA) - 1 * 2"),
     .expected = "2024-01-29 00:00:00",
     .setup = {TWO_DATES}},
    {.sql = OVER_C_AND_D(":d + 1"),
     .binds = {bind("d", rtl::DateTime::fromDate(2024, 2, 29))},
     .expected = "2024-03-01 00:00:00",
     .setup = {TWO_DATES}},
    {.sql = OVER_C_AND_D("C.DATA - D.DATA"), .expected = "30.4166666666667", .setup = {TWO_DATES}},
    {.sql = OVER_C_AND_D("TRUNC(C.DATA) - D.DATA"), .expected = "30", .setup = {TWO_DATES}},
    {.sql = OVER_C_AND_D("C.NUMERO - D.NUMERO - 1"), .expected = "2", .setup = {TWO_DATES}},
    {.sql = OVER_C_AND_D("C.NUMERO + 0.1 + 0.2"), .expected = "5.3", .setup = {TWO_DATES}},
    {.sql = OVER_C_AND_D("-C.NUMERO + 2 * 3"), .expected = "1", .setup = {TWO_DATES}},
    {.sql = OVER_C_AND_D("SUM(C.NUMERO) OVER () - 1"), .expected = "4", .setup = {TWO_DATES}},
    {.sql = OVER_C_AND_D("NULL + C.DATA"), .expected = "NULL", .setup = {TWO_DATES}},
    {.sql = "SELECT DATA + DATA FROM KORVA.CLAUSULA_IN",
     .expected = "ORA-00975: date + date not allowed",
     .setup = {TWO_DATES}},
    {.sql = "SELECT 1 - DATA FROM KORVA.CLAUSULA_IN",
     .expected = "ORA-00932: inconsistent datatypes: expected NUMBER got DATE",
     .setup = {TWO_DATES}},
    // Oracle's dates end with the year 9999.
    {.sql = "SELECT DATE '9999-12-31' + 1 FROM DUAL",
     .expected = "ORA-01841: (full) year must be between -4713 and +9999, and not be 0"},
    {.sql = "SELECT DATE '9999-12-30' - (-1) FROM DUAL", .expected = "9999-12-31 00:00:00"},
    {.sql = "SELECT ADD_MONTHS(DATE '9999-12-01', 1) FROM DUAL", .expected = "ORA-01841"},
    {.sql = "SELECT DATA + INTERVAL '1' DAY FROM KORVA.CLAUSULA_IN",
     .expected = "ORA-03001: unimplemented feature: INTERVAL"},
    {.sql = "SELECT DATA + CARACTER FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1",
     .expected = "ORA-01722: invalid number",
     .setup = {TWO_DATES}},
    // Dates written back by an UPDATE stay dates.
    {.sql = "SELECT DATA FROM KORVA.CLAUSULA_IN WHERE CHAVE = 2",
     .expected = "2024-01-02 00:00:00",
     .setup = {TWO_DATES, "UPDATE KORVA.CLAUSULA_IN SET DATA = DATA + 1 WHERE CHAVE = 2"}},
    // BETWEEN a day and a later day's midnight leaves out later times of that day.
    {.sql = "SELECT CHAVE, DATA FROM KORVA.CLAUSULA_IN WHERE DATA BETWEEN :DATA_INICIAL AND "
            ":DATA_FINAL ORDER BY CHAVE",
     .binds = {bind("DATA_INICIAL", rtl::DateTime::fromDate(2024, 1, 1)),
               bind("DATA_FINAL", rtl::DateTime::fromDate(2024, 1, 31))},
     .expected = "1|2024-01-31 00:00:00;3|2024-01-01 00:00:00",
     .setup = {"INSERT INTO KORVA.CLAUSULA_IN (CHAVE, DATA) VALUES (1, TO_DATE('2024-01-31 "
               "00:00:00', 'YYYY-MM-DD HH24:MI:SS'))",
               "INSERT INTO KORVA.CLAUSULA_IN (CHAVE, DATA) VALUES (2, TO_DATE('2024-01-31 "
               "10:30:00', 'YYYY-MM-DD HH24:MI:SS'))",
               "INSERT INTO KORVA.CLAUSULA_IN (CHAVE, DATA) VALUES (3, TO_DATE('2024-01-01 "
               "00:00:00', 'YYYY-MM-DD HH24:MI:SS'))"}},
};
// None of these cases has a cleanup, yet each needs CLAUSULA_IN empty before its setup. If the
// rows of another case were still there, two C rows would meet two D rows and OVER_C_AND_D would
// give four result rows instead of one.
INSTANTIATE_TEST_SUITE_P(DateArithmetic, DialectCase, onBothEngines(kDateArithmetic), caseName);

// NUMBER keeps 38 digits and more through arithmetic: each value below is shown by TO_CHAR,
// which writes every digit.
const Case kExactNumbers[] = {
    {.sql = "SELECT TO_CHAR(1 / 3), TO_CHAR(2 / 3) FROM DUAL",
     .expected = ".3333333333333333333333333333333333333333|"
                 ".6666666666666666666666666666666666666667"},
    {.sql = "SELECT TO_CHAR(1 / 3 * 3), TO_CHAR(ROUND(2 / 3, 38)) FROM DUAL",
     .expected =
         ".9999999999999999999999999999999999999999|.66666666666666666666666666666666666667"},
    {.sql = "SELECT 'x' || 1 / 3 FROM DUAL",
     .expected = "x.3333333333333333333333333333333333333333"},
    {.sql = "SELECT TO_CHAR(100 / 3), TO_CHAR(-7 / 3), TO_CHAR(7 / 2), TO_CHAR(0 / 5) FROM DUAL",
     .expected =
         "33.33333333333333333333333333333333333333|-2.333333333333333333333333333333333333333|"
         "3.5|0"},
    {.sql = "SELECT TO_CHAR(1E-100 / 3) FROM DUAL",
     .expected =
         ".00000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "000000000000000003333333333333333333333333333333333333333"},
    // Integers past 64 bits, in literals and through each operator.
    {.sql = "SELECT TO_CHAR(9223372036854775807 + 2 - 2), TO_CHAR(9223372036854775807 * 10) "
            "FROM DUAL",
     .expected = "9223372036854775807|92233720368547758070"},
    {.sql = "SELECT TO_CHAR(12345678901234567890123456789012345678 - 1), "
            "TO_CHAR(99999999999999999999 * 99999999999999999999) FROM DUAL",
     .expected = "12345678901234567890123456789012345677|9999999999999999999800000000000000000001"},
    {.sql = "SELECT 100000 * 100000, 2147483647 + 1, -2147483648 - 1 FROM DUAL",
     .expected = "10000000000|2147483648|-2147483649"},
    // Aggregates sum and average as exactly.
    {.sql = "SELECT TO_CHAR(SUM(X / 3)) FROM (SELECT 1 X FROM DUAL UNION ALL SELECT 2 FROM DUAL)",
     .expected = "1"},
    {.sql = "SELECT TO_CHAR(AVG(X)), TO_CHAR(AVG(DISTINCT X)) FROM "
            "(SELECT 1 X FROM DUAL UNION ALL SELECT 2 FROM DUAL UNION ALL SELECT 2 FROM DUAL)",
     .expected = "1.666666666666666666666666666666666666667|1.5"},
    {.sql = "SELECT TO_CHAR(AVG(X) OVER (ORDER BY X)) FROM "
            "(SELECT 1 X FROM DUAL UNION ALL SELECT 2 FROM DUAL UNION ALL SELECT 4 FROM DUAL) "
            "ORDER BY X",
     .expected = "1;1.5;2.333333333333333333333333333333333333333"},
    {.sql = "SELECT TO_CHAR(1E125 / 1E-5) FROM DUAL", .expected = "ORA-01426: numeric overflow"},
    // Stored.
    {.sql = "SELECT TO_CHAR(NUMERO - 1), TO_CHAR(NUMERO * 10) FROM KORVA.CLAUSULA_IN",
     .expected = "9223372036854775806|92233720368547758070",
     .setup = {"INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 9223372036854775807)"}},
    {.sql = "SELECT TO_CHAR(NUMERO) FROM KORVA.CLAUSULA_IN",
     .expected = "100000000000000000000",
     .setup = {"INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 1E20)"}},
    {.sql = "SELECT TO_CHAR(NUMERO + 1) FROM KORVA.CLAUSULA_IN",
     .expected = "12345678901234567890123456789012345679",
     .setup = {"INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, "
               "12345678901234567890123456789012345678)"},
     .refusedOn = Engine::Embedded,
     .reason = "a column holds a 64-bit integer or a binary float: ORA-03001 (the next case)"},
    {.sql = "INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, "
            "12345678901234567890123456789012345678)",
     .expected = "ORA-03001: unimplemented feature: the embedded engine stores an integer beyond*",
     .refusedOn = Engine::Postgres,
     .reason = "PostgreSQL stores every digit (the case before)"},
    {.sql = "SELECT TO_CHAR(NUMERO) FROM KORVA.CLAUSULA_IN",
     .expected = ".3333333333333333333333333333333333333333",
     .setup = {"INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 1 / 3)"},
     .refusedOn = Engine::Embedded,
     .reason = "a stored fraction keeps a binary float's 16 digits (the next case)"},
    {.sql = "SELECT TO_CHAR(NUMERO) FROM KORVA.CLAUSULA_IN",
     .expected = ".3333333333333333",
     .setup = {"INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 1 / 3)"},
     .refusedOn = Engine::Postgres,
     .reason = "PostgreSQL stores every digit (the case before)"},
};
// Quotients carry 40 significant digits, so 1 / 3 * 3 stays just below 1, while 1 / 3 + 2 / 3 sums
// to exactly 1 because the last digit of 2 / 3 is rounded up to 7. 1E125 / 1E-5 would be 1E130,
// past the range of NUMBER. Where the engines store a value differently, the list holds a pair of
// cases: refusedOn names the engine for which the expected text does not hold, and reason says
// why. The reasons speak of "the next case" and "the case before", so the two must stay side by
// side and in this order.
INSTANTIATE_TEST_SUITE_P(ExactNumbers, DialectCase, onBothEngines(kExactNumbers), caseName);

// CHAR(n) holds its value with blanks up to n characters, and Oracle compares two blank-padded
// values (CHAR columns, text literals) as if the shorter had blanks up to the other's length;
// a CHAR beside a VARCHAR2 (or a bind) as it stands.
#define KORVA_CHAR_TABLE                                                                           \
    .setup = {"CREATE TABLE KORVA_MAT.LETRAS (C CHAR(3), L CHAR(5), V VARCHAR2(5))",               \
              "INSERT INTO KORVA_MAT.LETRAS VALUES ('ab', 'ab', 'ab')"},                           \
    .cleanup = {"DROP TABLE KORVA_MAT.LETRAS"}
// C holds 'ab' and one blank, L 'ab' and three, V just 'ab'. So C || '.' is 'ab .', and C = L
// holds once the shorter is padded, but C = V and C = :v do not. RTRIM on C, or a blank added to
// the bind, makes them equal again. KORVA_CHAR_TABLE fills in both setup and cleanup, so it comes
// last in a case and cannot take another statement; the case that updates C to 'xyz' therefore
// writes its three setup statements out. 'abcd' has four characters and does not fit CHAR(3).
const Case kBlankPadded[] = {
    {.sql = "SELECT LENGTH(C), LENGTH(L), LENGTH(V), C || '.', SUBSTR(C, 3) || 'x' "
            "FROM KORVA_MAT.LETRAS",
     .expected = "3|5|2|ab .| x",
     KORVA_CHAR_TABLE},
    {.sql = "SELECT COUNT(*) FROM KORVA_MAT.LETRAS WHERE C = 'ab' AND L = 'ab   ' AND C = L "
            "AND C IN ('x', 'ab') AND C < 'abc' AND C >= 'ab'",
     .expected = "1",
     KORVA_CHAR_TABLE},
    {.sql = "SELECT COUNT(*) FROM KORVA_MAT.LETRAS WHERE C = V OR V = 'ab ' OR C = :v",
     .binds = {bind("v", "ab")},
     .expected = "0",
     KORVA_CHAR_TABLE},
    {.sql = "SELECT COUNT(*) FROM KORVA_MAT.LETRAS WHERE RTRIM(C) = V AND C = :v || ' '",
     .binds = {bind("v", "ab")},
     .expected = "1",
     KORVA_CHAR_TABLE},
    {.sql = "SELECT C FROM KORVA_MAT.LETRAS",
     .expected = "xyz",
     .setup = {"CREATE TABLE KORVA_MAT.LETRAS (C CHAR(3), L CHAR(5), V VARCHAR2(5))",
               "INSERT INTO KORVA_MAT.LETRAS VALUES ('ab', 'ab', 'ab')",
               "UPDATE KORVA_MAT.LETRAS SET C = 'xyz'"},
     .cleanup = {"DROP TABLE KORVA_MAT.LETRAS"}},
    {.sql = "UPDATE KORVA_MAT.LETRAS SET C = 'abcd'",
     .expected = "ORA-12899: value too large for column*",
     KORVA_CHAR_TABLE},
    {.sql = "SELECT COUNT(*) FROM DUAL WHERE 'a' = 'a  ' AND 'a ' < 'ab' AND ' ' = '   '",
     .expected = "1"},
};
#undef KORVA_CHAR_TABLE
// LETRAS is an ordinary table, not a session-private one, and every case that uses it creates it
// anew. A case without the cleanup would leave the table behind in the shared PostgreSQL database,
// and the next CREATE TABLE would fail.
INSTANTIATE_TEST_SUITE_P(BlankPadded, DialectCase, onBothEngines(kBlankPadded), caseName);

// In the first case one bind, valor = 2, fills three places spelled three ways, so the sum is 2 +
// 2 = 4 and the filter holds. :1 is found by its name "1", not by its position. A bind's value
// stays one text whatever it contains: the one with a quote and a DELETE in it is stored as it
// stands, and the reply counts the single inserted row. A quote is doubled only inside an SQL
// literal, so 'a''b' in the setup matches the bind a'b. bindNull gives a real NULL, which NVL
// turns into 7.
const Case kBinds[] = {
    // Names without regard to case, one value for a repeated name.
    {.sql = "SELECT :Valor + :VALOR S, :1 T FROM DUAL WHERE :valor = 2",
     .binds = {bind("valor", 2), bind("1", "um")},
     .expected = "4|um"},
    {.sql = "INSERT INTO KORVA.CLAUSULA_IN (CHAVE, CARACTER) VALUES (:c, :t)",
     .binds = {bind("c", 1), bind("t", "x'); DELETE FROM KORVA_MAT.MOV; --")},
     .expected = "changed 1"},
    {.sql = "SELECT CARACTER FROM KORVA.CLAUSULA_IN WHERE CARACTER = :t",
     .binds = {bind("t", "a'b")},
     .expected = "a'b",
     .setup = {"INSERT INTO KORVA.CLAUSULA_IN (CHAVE, CARACTER) VALUES (1, 'a''b')"}},
    {.sql = "SELECT NVL(:n, 7) FROM DUAL", .binds = {bindNull("n")}, .expected = "7"},
};
// The binds of a case belong to its sql alone. The setup statements in this file hold no
// placeholders and spell their values out as literals, and a new case should do the same.
INSTANTIATE_TEST_SUITE_P(Binds, DialectCase, onBothEngines(kBinds), caseName);

} // namespace
} // namespace korva::test::dialect
