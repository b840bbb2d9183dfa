// Oracle's built-in functions on both engines: text, conversions with format models under the
// session's NLS, dates, numbers, aggregates and analytic functions; Oracle's NULL rules and ORA
// errors.
#include "suitedb/sql/function_catalogue.h"
#include "tests/dialect/dialect_fixture.h"

#include <algorithm>
#include <cstring>

namespace korva::test::dialect {
namespace {

// The suite's sessions: Brazilian Portuguese, ',' decimals, '.' groups, "R$".
const std::vector<const char*> kBrazilian = {
    "ALTER SESSION SET NLS_NUMERIC_CHARACTERS = ',.'",
    "ALTER SESSION SET NLS_DATE_FORMAT = 'DD/MM/YYYY'",
    "ALTER SESSION SET NLS_DATE_LANGUAGE = 'BRAZILIAN PORTUGUESE'",
    "ALTER SESSION SET NLS_CURRENCY = 'R$'",
};

// A date with its time.
#define DT(text) "TO_DATE('" text "', 'YYYY-MM-DD HH24:MI:SS')"
// 2024-03-05 14:07:09 is a Tuesday; 2024-08-17 14:40:31 a Saturday.
#define D1 DT("2024-03-05 14:07:09")
// DT puts its argument between adjacent string literals, which the compiler joins, so it takes
// only a literal and can stand in the middle of a quoted statement. D2 lies past the middle of
// each unit the ROUND rows of kDates ask of it: 40 minutes take the hour up to 15:00, 31 seconds
// take the minute up to 14:41, the afternoon takes the day up to the 18th and the 17th takes the
// month up to September. Another date or time here would change the expected texts of those rows
// and of the TRUNC rows beside them.
#define D2 DT("2024-08-17 14:40:31")

// Widths and lengths count characters, not bytes: 'açúcar' has 6, so a width of 8 adds two dots,
// although the text already takes 8 bytes in UTF-8. The filler repeats and is cut to the gap:
// 'abc' at width 6 leaves three places, which '*-' fills as '*-*'. A fractional width loses its
// fraction, so 4.9 counts as 4. Rows whose result may end in blanks append a '|' to make that end
// visible; there it is part of the single value and not the mark between two columns.
const Case kText[] = {
    // Padding counts characters and cuts a longer text; no width or no filler is NULL.
    {.sql = "SELECT LPAD('abc', 6, '*-') FROM DUAL", .expected = "*-*abc"},
    {.sql = "SELECT LPAD('abc', 5) FROM DUAL", .expected = "  abc"},
    {.sql = "SELECT LPAD('abcdef', 3, '*') FROM DUAL", .expected = "abc"},
    {.sql = "SELECT LPAD('açúcar', 8, '.') FROM DUAL", .expected = "..açúcar"},
    {.sql = "SELECT LPAD(7, 3, '0') FROM DUAL", .expected = "007"},
    {.sql = "SELECT LPAD('ab', 4.9, 'x') FROM DUAL", .expected = "xxab"},
    {.sql = "SELECT LPAD('abc', 0) FROM DUAL", .expected = "NULL"},
    {.sql = "SELECT LPAD('abc', 5, '') FROM DUAL", .expected = "NULL"},
    {.sql = "SELECT LPAD(NULL, 3, 'x') FROM DUAL", .expected = "NULL"},
    {.sql = "SELECT LPAD('abc', NULL) FROM DUAL", .expected = "NULL"},
    {.sql = "SELECT RPAD('abc', NULL, 'x') FROM DUAL", .expected = "NULL"},
    {.sql = "SELECT LPAD(CODIGO_ALMOXARIFADO, 4, '0') FROM KORVA_MAT.ALMOXARIFADO WHERE "
            "CODIGO_ALMOXARIFADO = 3",
     .expected = "0003"},
    {.sql = "SELECT RPAD('abc', 6, 'xy') FROM DUAL", .expected = "abcxyx"},
    {.sql = "SELECT RPAD('abcdef', 2) FROM DUAL", .expected = "ab"},
    {.sql = "SELECT RPAD('a', 3) || '|' FROM DUAL", .expected = "a  |"},
    {.sql = "SELECT RPAD(:t, 3, '.') FROM DUAL", .binds = {bind("t", "ab")}, .expected = "ab."},
    // REPLACE: no search text leaves the text, no replacement removes; '' out is NULL.
    {.sql = "SELECT REPLACE('banana', 'an', 'AN') FROM DUAL", .expected = "bANANa"},
    {.sql = "SELECT REPLACE('banana', 'an') FROM DUAL", .expected = "ba"},
    {.sql = "SELECT REPLACE('banana', 'an', '') FROM DUAL", .expected = "ba"},
    {.sql = "SELECT REPLACE('banana', NULL, 'x') FROM DUAL", .expected = "banana"},
    {.sql = "SELECT REPLACE(NULL, 'a', 'b') FROM DUAL", .expected = "NULL"},
    {.sql = "SELECT REPLACE('aaa', 'a') FROM DUAL", .expected = "NULL"},
    // TRANSLATE: characters without a partner go; the first of a repeated one wins.
    {.sql = "SELECT TRANSLATE('2024-01-31', '-', '/') FROM DUAL", .expected = "2024/01/31"},
    {.sql = "SELECT TRANSLATE('abcabc', 'abc', 'x') FROM DUAL", .expected = "xx"},
    {.sql = "SELECT TRANSLATE('açaí', 'çí', 'ci') FROM DUAL", .expected = "acai"},
    {.sql = "SELECT TRANSLATE('abc', 'aa', 'xy') FROM DUAL", .expected = "xbc"},
    {.sql = "SELECT TRANSLATE('aaa', 'a', '') FROM DUAL", .expected = "NULL"},
    {.sql = "SELECT TRANSLATE('abc', NULL, 'x') FROM DUAL", .expected = "NULL"},
    // INSTR: position, occurrence (matches may overlap), negative position from the end.
    {.sql = "SELECT INSTR('CORPORATE FLOOR', 'OR') FROM DUAL", .expected = "2"},
    {.sql = "SELECT INSTR('CORPORATE FLOOR', 'OR', 3, 2) FROM DUAL", .expected = "14"},
    {.sql = "SELECT INSTR('CORPORATE FLOOR', 'OR', -3, 2) FROM DUAL", .expected = "2"},
    {.sql = "SELECT INSTR('CORPORATE FLOOR', 'OR', -1) FROM DUAL", .expected = "14"},
    {.sql = "SELECT INSTR('CORPORATE FLOOR', 'OR', 0) FROM DUAL", .expected = "0"},
    {.sql = "SELECT INSTR('AAA', 'AA', 1, 2) FROM DUAL", .expected = "2"},
    {.sql = "SELECT INSTR('abc', 'b', 10) FROM DUAL", .expected = "0"},
    {.sql = "SELECT INSTR('abc', 'z') FROM DUAL", .expected = "0"},
    {.sql = "SELECT INSTR('ação', 'ã') FROM DUAL", .expected = "3"},
    {.sql = "SELECT INSTR('abc', NULL) FROM DUAL", .expected = "NULL"},
    {.sql = "SELECT INSTR('abc', 'b', 1, 0) FROM DUAL", .expected = "ORA-01428"},
    {.sql = "SELECT INITCAP('the SOUP of the day') FROM DUAL", .expected = "The Soup Of The Day"},
    {.sql = "SELECT INITCAP('joão da silva-SAURO x1y') FROM DUAL",
     .expected = "João Da Silva-Sauro X1y"},
    // Trims with a set; everything trimmed is NULL.
    {.sql = "SELECT LTRIM('xxyabcx', 'xy') FROM DUAL", .expected = "abcx"},
    {.sql = "SELECT RTRIM('xxabcxyx', 'xy') FROM DUAL", .expected = "xxabc"},
    {.sql = "SELECT LTRIM('  a ') || '|' FROM DUAL", .expected = "a |"},
    {.sql = "SELECT RTRIM('  a ') || '|' FROM DUAL", .expected = "  a|"},
    {.sql = "SELECT LTRIM('xxx', 'x') FROM DUAL", .expected = "NULL"},
    {.sql = "SELECT LTRIM('abc', NULL) FROM DUAL", .expected = "NULL"},
    {.sql = "SELECT TRIM(LEADING '0' FROM '00120') FROM DUAL", .expected = "120"},
    {.sql = "SELECT TRIM(TRAILING '0' FROM '01200') FROM DUAL", .expected = "012"},
    {.sql = "SELECT TRIM('  a b  ') || '|' FROM DUAL", .expected = "a b|"},
    {.sql = "SELECT TRIM('x' FROM 'xxx') FROM DUAL", .expected = "NULL"},
    {.sql = "SELECT TRIM(BOTH 'ab' FROM 'abc') FROM DUAL", .expected = "ORA-30001"},
    {.sql = "SELECT SUBSTR('abc', -2) FROM DUAL", .expected = "bc"},
    // CONCAT skips a NULL as || does; numbers join as TO_CHAR writes them.
    {.sql = "SELECT CONCAT('a', NULL) FROM DUAL", .expected = "a"},
    {.sql = "SELECT CONCAT(NULL, NULL) FROM DUAL", .expected = "NULL"},
    {.sql = "SELECT CONCAT('a', 1.5) FROM DUAL", .expected = "a1,5", .setup = kBrazilian},
    {.sql = "SELECT 'x' || 0.5 || :n FROM DUAL",
     .binds = {bind("n", 2.25)},
     .expected = "x,52,25",
     .setup = kBrazilian},
    {.sql = "SELECT 'em ' || EMISSAO FROM KORVA_MAT.NOTA WHERE NUMERO = 2",
     .expected = "em 29/02/2024",
     .setup = kBrazilian},
    {.sql = "SELECT LENGTH('ação') FROM DUAL", .expected = "4"},
    {.sql = "SELECT LENGTH(NULL) FROM DUAL", .expected = "NULL"},
    {.sql = "SELECT LENGTH(12.5) FROM DUAL", .expected = "4"},
    // A number joins a text with every digit, however long.
    {.sql = "SELECT LENGTH(1e70), LENGTH(-1e-70) FROM DUAL", .expected = "71|72"},
    {.sql = "SELECT 123456789012345678 || 'x' FROM DUAL", .expected = "123456789012345678x"},
    // Case maps one character to one, as Oracle's: the length stays.
    {.sql = "SELECT UPPER('straße'), LOWER('İSTANBUL'), LENGTH(LOWER('İ')) FROM DUAL",
     .expected = "STRAßE|istanbul|1"},
    {.sql = "SELECT UPPER('ﬀ ǆ ᾳ 𐐨'), LOWER('ǅ Ω 𐐀'), UPPER('ação') FROM DUAL",
     .expected = "ﬀ Ǆ ᾼ 𐐀|ǆ ω 𐐨|AÇÃO"},
    {.sql = "SELECT INITCAP('ÉLAN straße ﬀa') FROM DUAL", .expected = "Élan Straße ﬀa"},
    {.sql = "SELECT CHR(65) FROM DUAL", .expected = "A"},
    {.sql = "SELECT ASCII('é') FROM DUAL", .expected = "233"},
    {.sql = "SELECT CHR(-1) FROM DUAL", .expected = "ORA-01428"},
    {.sql = "SELECT NVL2(NULL, 'a', 'b') FROM DUAL", .expected = "b"},
    {.sql = "SELECT NVL2(0, 'a', 'b') FROM DUAL", .expected = "a"},
    {.sql = "SELECT NVL2('', 'a', 'b') FROM DUAL", .expected = "b"},
    {.sql = "SELECT COALESCE(NULL, '', 'c', 'd') FROM DUAL", .expected = "c"},
    {.sql = "SELECT COALESCE(NULL, NULL) FROM DUAL", .expected = "NULL"},
};
// In 'CORPORATE FLOOR' the text 'OR' starts at 2, 5 and 14. The second match from position 3 is
// therefore 14; from -3, which is position 13, the search runs backwards over 5 to 2. The 72
// characters of -1e-70 are the sign, the separator, 69 zeros and a 1, as no zero stands before the
// separator. For the same reason 'x' || 0.5 || 2.25 under kBrazilian joins 'x', ',5' and '2,25'
// into 'x,52,25'. An edited sample text needs these positions and lengths counted again.
INSTANTIATE_TEST_SUITE_P(Text, DialectCase, onBothEngines(kText), caseName);

// DECODE, NVL and NVL2 convert a later result to the first one's type, and DECODE a search to
// the value's: a text that is no number fails as Oracle fails, a NUMBER beside a DATE is
// refused.
const Case kConditionals[] = {
    {.sql = "SELECT DECODE(1, '1', 'sim', 'nao') FROM DUAL", .expected = "sim"},
    {.sql = "SELECT DECODE(ID, 1, 'um', 2, 2) FROM KORVA_MAT.MOV WHERE ID < 3 ORDER BY ID",
     .expected = "um;2"},
    {.sql = "SELECT DECODE(ID, 1, 10, 2, '20') + 1 FROM KORVA_MAT.MOV WHERE ID = 2",
     .expected = "21"},
    {.sql = "SELECT DECODE(ID, 1, 10, 2, 'x') FROM KORVA_MAT.MOV WHERE ID = 2",
     .expected = "ORA-01722: invalid number"},
    // A NULL first result makes the results texts, which sort as texts.
    {.sql = "SELECT DECODE(ID, 0, NULL, ID * 5) FROM KORVA_MAT.MOV ORDER BY 1",
     .expected = "10;15;20;5"},
    {.sql = "SELECT DECODE(NUMERO, 1, EMISSAO, 2) FROM KORVA_MAT.NOTA",
     .expected = "ORA-00932: inconsistent datatypes: expected DATE got NUMBER"},
    {.sql = "SELECT NVL(CODIGO_OBJETO_CUSTO, '0') + 1 FROM KORVA_MAT.MOV WHERE ID = 2",
     .expected = "1"},
    {.sql = "SELECT NVL(CODIGO_OBJETO_CUSTO, 'x') FROM KORVA_MAT.MOV WHERE ID = 2",
     .expected = "ORA-01722: invalid number"},
    {.sql = "SELECT NVL(CAST(NULL AS VARCHAR2(10)), EMISSAO) FROM KORVA_MAT.NOTA WHERE NUMERO = 2",
     .expected = "29/02/2024",
     .setup = kBrazilian},
    {.sql = "SELECT NVL2(CODIGO_OBJETO_CUSTO, 'tem', 0) FROM KORVA_MAT.MOV ORDER BY ID",
     .expected = "tem;0;0;tem"},
    {.sql = "SELECT NVL2(CODIGO_OBJETO_CUSTO, 1, 'x') FROM KORVA_MAT.MOV WHERE ID = 2",
     .expected = "ORA-01722: invalid number"},
};
// Type and value both show in the expected texts. NVL of a null VARCHAR2 and EMISSAO gives
// 29/02/2024, the session's format, so the result is a text; a date would have been written
// 2024-02-29 00:00:00 by valueText. In the row that adds 1, the first result 10 makes '20' a
// number, hence 21. The row with a NULL first result turns 5, 10, 15 and 20 into texts, and these
// sort as 10, 15, 20, 5. Messages are given in full here, so both engines must agree on the
// wording and not only on the code.
INSTANTIATE_TEST_SUITE_P(Conditionals, DialectCase, onBothEngines(kConditionals), caseName);

// Regular expressions as Oracle's: positions from 1, occurrence 0 of REGEXP_REPLACE for every
// match, NULL for no match or an empty result, '.' off a newline unless 'n'.
const Case kRegexp[] = {
    {.sql = "SELECT REGEXP_SUBSTR('abc-123-x', '[0-9]+') FROM DUAL", .expected = "123"},
    {.sql = "SELECT REGEXP_SUBSTR('a,b,,c', '[^,]+', 1, 3) FROM DUAL", .expected = "c"},
    {.sql = "SELECT REGEXP_SUBSTR('abc', '[0-9]+') FROM DUAL", .expected = "NULL"},
    {.sql = "SELECT REGEXP_SUBSTR('ab12', '([a-z])([0-9])', 1, 1, 'c', 2) FROM DUAL",
     .expected = "1"},
    {.sql = "SELECT REGEXP_REPLACE('a1b22c333', '[0-9]+', '#') FROM DUAL", .expected = "a#b#c#"},
    {.sql = "SELECT REGEXP_REPLACE('a1b22c333', '[0-9]+', '#', 1, 2) FROM DUAL",
     .expected = "a1b#c333"},
    {.sql = "SELECT REGEXP_REPLACE('a1b22', '[0-9]+') FROM DUAL", .expected = "ab"},
    {.sql = "SELECT REGEXP_REPLACE('abc', NULL, 'x') FROM DUAL", .expected = "abc"},
    {.sql = "SELECT REGEXP_REPLACE('123', '[0-9]+', '') FROM DUAL", .expected = "NULL"},
    {.sql = "SELECT REGEXP_REPLACE('2024-01-31', '([0-9]{4})-([0-9]{2})-([0-9]{2})', "
            "'\\3/\\2/\\1') FROM DUAL",
     .expected = "31/01/2024"},
    {.sql = "SELECT REGEXP_REPLACE('a  b' || CHR(9) || 'c', '\\s+', ' ') FROM DUAL",
     .expected = "a b c"},
    {.sql = "SELECT REGEXP_SUBSTR('ação 42', '[[:alpha:]]+') FROM DUAL", .expected = "ação"},
    {.sql = "SELECT REGEXP_COUNT('banana', 'an') FROM DUAL", .expected = "2"},
    {.sql = "SELECT REGEXP_COUNT('banana', 'A', 1, 'i') FROM DUAL", .expected = "3"},
    {.sql = "SELECT REGEXP_COUNT('banana', 'a', 3) FROM DUAL", .expected = "2"},
    {.sql = "SELECT REGEXP_INSTR('abc123', '[0-9]') FROM DUAL", .expected = "4"},
    {.sql = "SELECT REGEXP_INSTR('abc123', '[0-9]+', 1, 1, 1) FROM DUAL", .expected = "7"},
    {.sql = "SELECT REGEXP_INSTR('abc', 'x') FROM DUAL", .expected = "0"},
    {.sql = "SELECT NOME FROM KORVA_MAT.ALMOXARIFADO WHERE REGEXP_LIKE(NOME, '^c', 'i') ORDER BY "
            "NOME",
     .expected = "Central;Centro de Distribuição"},
    {.sql = "SELECT COUNT(*) FROM KORVA_MAT.ALMOXARIFADO WHERE REGEXP_LIKE(NOME, 'norte$')",
     .expected = "0"},
    {.sql = "SELECT COUNT(*) FROM KORVA_MAT.ALMOXARIFADO WHERE REGEXP_LIKE(NOME, NULL)",
     .expected = "0"},
    // '.' and '^' across lines: n and m.
    {.sql = "SELECT REGEXP_COUNT('a' || CHR(10) || 'b', 'a.b') FROM DUAL", .expected = "0"},
    {.sql = "SELECT REGEXP_COUNT('a' || CHR(10) || 'b', 'a.b', 1, 'n') FROM DUAL", .expected = "1"},
    {.sql = "SELECT REGEXP_COUNT('ab' || CHR(10) || 'ac', '^a', 1, 'm') FROM DUAL",
     .expected = "2"},
    {.sql = "SELECT REGEXP_COUNT('ab' || CHR(10) || 'ac', '^a') FROM DUAL", .expected = "1"},
    // Errors.
    {.sql = "SELECT REGEXP_SUBSTR('abc', '(a') FROM DUAL",
     .expected = "ORA-12725: unmatched parentheses in regular expression"},
    {.sql = "SELECT REGEXP_COUNT('abc', '[a') FROM DUAL",
     .expected = "ORA-12726: unmatched bracket in regular expression"},
    {.sql = "SELECT REGEXP_SUBSTR('abc', 'b', 0) FROM DUAL",
     .expected = "ORA-01428: argument '0' is out of range"},
    {.sql = "SELECT 1 FROM DUAL WHERE REGEXP_LIKE('abc', 'b', 'q')",
     .expected = "ORA-01760: illegal argument for function"},
    // The first alternative that matches, as a backtracking matcher takes it; PostgreSQL would
    // take the longest, so it refuses where the match's extent counts.
    {.sql = "SELECT REGEXP_SUBSTR('ab', 'a|ab') FROM DUAL",
     .expected = "a",
     .refusedOn = Engine::Postgres,
     .reason = "POSIX matching takes the longest alternative (ORA-03001, the next case)"},
    {.sql = "SELECT REGEXP_SUBSTR('ab', 'a|ab') FROM DUAL",
     .expected = "ORA-03001: unimplemented feature: a regular expression with an alternation*",
     .refusedOn = Engine::Embedded,
     .reason = "the embedded engine answers it (the case before)"},
    {.sql = "SELECT COUNT(*) FROM DUAL WHERE REGEXP_LIKE('ab', 'a|ab')", .expected = "1"},
};
// In 'a,b,,c' the pattern '[^,]+' needs at least one character, so the empty item is no match and
// the third occurrence is 'c'. In 'ab12' the whole match is 'b1', and its second group gives '1'.
// With a fifth argument of 1, REGEXP_INSTR returns the position after the match: '123' takes 4 to
// 6, hence 7. The two 'a|ab' rows form a pair, each skipped on one engine and run on the other, so
// a change in one engine's handling of alternations concerns both rows. REGEXP_LIKE accepts the
// same pattern on both, since only the fact of a match counts there.
INSTANTIATE_TEST_SUITE_P(Regexp, DialectCase, onBothEngines(kRegexp), caseName);

// GREATEST/LEAST compare by the first argument's type and give that type; any NULL gives NULL.
const Case kGreatest[] = {
    {.sql = "SELECT GREATEST(1, 2, 10) FROM DUAL", .expected = "10"},
    {.sql = "SELECT GREATEST('1', '2', '10') FROM DUAL", .expected = "2"},
    {.sql = "SELECT GREATEST('10', 9) FROM DUAL", .expected = "9"},
    {.sql = "SELECT GREATEST(10, '9') FROM DUAL", .expected = "10"},
    {.sql = "SELECT GREATEST(1.5, '2,5') FROM DUAL", .expected = "2.5", .setup = kBrazilian},
    {.sql = "SELECT GREATEST(1, 'x') FROM DUAL", .expected = "ORA-01722"},
    {.sql = "SELECT LEAST(3, NULL, 1) FROM DUAL", .expected = "NULL"},
    {.sql = "SELECT GREATEST(123456789012345677, 123456789012345678), "
            "LEAST(-123456789012345677, -123456789012345678) FROM DUAL",
     .expected = "123456789012345678|-123456789012345678"},
    {.sql = "SELECT LEAST('b', 'a', 'c') FROM DUAL", .expected = "a"},
    // Texts compare in binary order: upper case before lower case.
    {.sql = "SELECT LEAST('b', 'B') FROM DUAL", .expected = "B"},
    {.sql = "SELECT GREATEST(" DT("2024-01-31 10:00:00") ", " DT("2024-02-01 00:00:00") ") FROM "
                                                                                        "DUAL",
     .expected = "2024-02-01 00:00:00"},
    {.sql = "SELECT LEAST(" DT("2024-01-31 10:00:00") ", '15/01/2024') FROM DUAL",
     .expected = "2024-01-15 00:00:00",
     .setup = kBrazilian},
    {.sql = "SELECT GREATEST(CODIGO_ALMOXARIFADO, 2) FROM KORVA_MAT.ALMOXARIFADO ORDER BY 1",
     .expected = "2;2;3"},
};
// The order of the arguments decides the result. GREATEST('10', 9) compares texts, where '9' sorts
// after '10', and gives 9; GREATEST(10, '9') compares numbers and gives 10. A text beside a number
// or a date is read under the session's settings, which is why '2,5' and '15/01/2024' need
// kBrazilian, while the number that comes out is still written 2.5 by valueText. The two long
// values ending in 677 and 678 become the same double, so a comparison in floating point would see
// a tie and could return the wrong one.
INSTANTIATE_TEST_SUITE_P(Greatest, DialectCase, onBothEngines(kGreatest), caseName);

// Arithmetic here has to be decimal and exact. The double nearest to 2.675 lies just below it and
// would round to 2.67, where 2.68 is expected. 9007199254740993 is 2^53 + 1, the first whole
// number a double cannot hold, and it must also come through the driver unchanged. POWER(3, 39)
// still fits a 64-bit integer and is selected as a number; POWER(2, 100) does not, so TO_CHAR
// turns it into a text, which valueText passes on as it is. MOD and FLOOR meet the same limits
// with values of 18 digits.
const Case kNumbers[] = {
    {.sql = "SELECT ABS(-2.5) FROM DUAL", .expected = "2.5"},
    {.sql = "SELECT SIGN(-3) FROM DUAL", .expected = "-1"},
    {.sql = "SELECT SIGN(0) FROM DUAL", .expected = "0"},
    {.sql = "SELECT CEIL(1.2) FROM DUAL", .expected = "2"},
    {.sql = "SELECT FLOOR(-1.2) FROM DUAL", .expected = "-2"},
    {.sql = "SELECT POWER(2, 10) FROM DUAL", .expected = "1024"},
    {.sql = "SELECT POWER(1.1, 2) FROM DUAL", .expected = "1.21"},
    // NUMBER holds magnitudes below 1E126; a negative base takes only a whole exponent.
    {.sql = "SELECT POWER(10, 400) FROM DUAL", .expected = "ORA-01426: numeric overflow"},
    {.sql = "SELECT EXP(1000) FROM DUAL", .expected = "ORA-01426: numeric overflow"},
    {.sql = "SELECT POWER(-8, 1 / 3) FROM DUAL",
     .expected = "ORA-01428: argument '-8' is out of range"},
    {.sql = "SELECT POWER(-2, 3) FROM DUAL", .expected = "-8"},
    // MOD takes the dividend's sign; MOD(n, 0) is n.
    {.sql = "SELECT MOD(-7, 3) FROM DUAL", .expected = "-1"},
    {.sql = "SELECT MOD(7.5, 2) FROM DUAL", .expected = "1.5"},
    {.sql = "SELECT MOD(5, 0) FROM DUAL", .expected = "5"},
    {.sql = "SELECT MOD(NULL, 0) FROM DUAL", .expected = "NULL"},
    {.sql = "SELECT MOD(5, NULL) FROM DUAL", .expected = "NULL"},
    // Whole numbers past 2^53 keep every digit, in the functions and out of the drivers.
    {.sql = "SELECT MOD(1000000000000006, 7), MOD(123456789012345678, 10) FROM DUAL",
     .expected = "5|8"},
    {.sql = "SELECT MOD(-123456789012345678, 1000), MOD(123456789012345678.5, 1) FROM DUAL",
     .expected = "-678|0.5"},
    {.sql = "SELECT 9007199254740993, -9007199254740993 FROM DUAL",
     .expected = "9007199254740993|-9007199254740993"},
    {.sql = "SELECT ABS(-123456789012345678), SIGN(-123456789012345678) FROM DUAL",
     .expected = "123456789012345678|-1"},
    {.sql = "SELECT FLOOR(123456789012345678.5), CEIL(-123456789012345678.5) FROM DUAL",
     .expected = "123456789012345678|-123456789012345678"},
    {.sql = "SELECT POWER(3, 39), TO_CHAR(POWER(2, 100)), POWER(2, -3) FROM DUAL",
     .expected = "4052555153018976267|1267650600228229401496703205376|0.125"},
    {.sql = "SELECT TO_CHAR(MOD(POWER(10, 30) + 7, 1000000)) FROM DUAL", .expected = "7"},
    // REMAINDER rounds the quotient to the nearest whole number, a tie to the even one.
    {.sql = "SELECT REMAINDER(11, 4), REMAINDER(10, 4), REMAINDER(6, 4), REMAINDER(-11, 4), "
            "REMAINDER(7.5, 2) FROM DUAL",
     .expected = "-1|2|-2|1|-0.5"},
    {.sql = "SELECT REMAINDER(1000000000000006, 7), REMAINDER(123456789012345678, 10) FROM DUAL",
     .expected = "-2|-2"},
    {.sql = "SELECT REMAINDER(5, 0) FROM DUAL", .expected = "ORA-01476"},
    // BITAND on whole numbers (fractions cut) as two's complement integers of 128 bits.
    {.sql = "SELECT BITAND(6, 3), BITAND(-6, -3), BITAND(-1, 5), BITAND(7.9, 2.5) FROM DUAL",
     .expected = "2|-8|5|2"},
    {.sql = "SELECT BITAND(123456789012345679, 9223372036854775807), "
            "TO_CHAR(BITAND(POWER(2, 100) + 5, POWER(2, 100) + 3)), "
            "TO_CHAR(BITAND(-POWER(2, 70), POWER(2, 71) - 1)) FROM DUAL",
     .expected = "123456789012345679|1267650600228229401496703205377|1180591620717411303424"},
    {.sql = "SELECT BITAND(POWER(2, 127), 1) FROM DUAL",
     .expected = "ORA-01428: argument '170141183460469231731687303715884105728' is out of range"},
    {.sql = "SELECT ROUND(2.675, 2) FROM DUAL", .expected = "2.68"},
    {.sql = "SELECT TRUNC(-2.789, 1) FROM DUAL", .expected = "-2.7"},
    {.sql = "SELECT TRUNC(1234.5, -2) FROM DUAL", .expected = "1200"},
    {.sql = "SELECT ROUND(NULL, 2) FROM DUAL", .expected = "NULL"},
    {.sql = "SELECT ROUND(1.5, NULL) FROM DUAL", .expected = "NULL"},
    {.sql = "SELECT TRUNC(1.5, NULL) FROM DUAL", .expected = "NULL"},
};
// REMAINDER(10, 4) has the quotient 2.5, a tie that goes to the even 2 and leaves 10 - 8 = 2;
// REMAINDER(6, 4) has 1.5, which also goes to 2 and leaves 6 - 8 = -2. For 11 and 4 the quotient
// 2.75 goes to 3 and leaves -1, where MOD would give 3. In BITAND(-6, -3) the low bits are 1010
// and 1101 under endless ones, so 1000 remains, which is -8. POWER(2, 127) is refused because the
// largest signed number of 128 bits is one less.
INSTANTIATE_TEST_SUITE_P(Numbers, DialectCase, onBothEngines(kNumbers), caseName);

// TO_CHAR and TO_NUMBER of numbers with a model: a column for the sign, D and G from the
// session (',' and '.'), L its currency.
const Case kNumberModels[] = {
    {.sql = "SELECT TO_CHAR(1234.5, '9G999D99') FROM DUAL",
     .expected = " 1.234,50",
     .setup = kBrazilian},
    {.sql = "SELECT TO_CHAR(1234.5, '9,999.99') FROM DUAL",
     .expected = " 1,234.50",
     .setup = kBrazilian},
    {.sql = "SELECT TO_CHAR(1234.5, 'FM9G999D00') FROM DUAL",
     .expected = "1.234,50",
     .setup = kBrazilian},
    {.sql = "SELECT TO_CHAR(-1234.5, 'FM9G999D99') FROM DUAL",
     .expected = "-1.234,5",
     .setup = kBrazilian},
    {.sql = "SELECT TO_CHAR(12, '9G999') FROM DUAL", .expected = "    12", .setup = kBrazilian},
    {.sql = "SELECT TO_CHAR(0.5, '990D00') FROM DUAL", .expected = "   0,50", .setup = kBrazilian},
    {.sql = "SELECT TO_CHAR(0.5, '99D99') FROM DUAL", .expected = "   ,50", .setup = kBrazilian},
    {.sql = "SELECT TO_CHAR(0, '999') FROM DUAL", .expected = "   0"},
    // Every digit of the value, past what a double holds.
    {.sql = "SELECT TO_CHAR(123456789012345678, 'FM999G999G999G999G999G999') FROM DUAL",
     .expected = "123.456.789.012.345.678",
     .setup = kBrazilian},
    {.sql = "SELECT TO_CHAR(12345678901234567890.125, 'FM99999999999999999999D99') FROM DUAL",
     .expected = "12345678901234567890,13",
     .setup = kBrazilian},
    {.sql = "SELECT TO_CHAR(5, '0009') FROM DUAL", .expected = " 0005"},
    {.sql = "SELECT TO_CHAR(-5, '9999') FROM DUAL", .expected = "   -5"},
    {.sql = "SELECT TO_CHAR(-0.5, 'FM990D0') FROM DUAL", .expected = "-0,5", .setup = kBrazilian},
    {.sql = "SELECT TO_CHAR(1, 'FM9D99') FROM DUAL", .expected = "1,", .setup = kBrazilian},
    {.sql = "SELECT TO_CHAR(1.5, 'FM9D90') FROM DUAL", .expected = "1,50", .setup = kBrazilian},
    // Rounding is decimal and half away from zero.
    {.sql = "SELECT TO_CHAR(1.005, 'FM0D00') FROM DUAL", .expected = "1,01", .setup = kBrazilian},
    {.sql = "SELECT TO_CHAR(-2.5, 'FM9') FROM DUAL", .expected = "-3"},
    // Too many digits for the model: '#'s over the model's width and the sign's.
    {.sql = "SELECT TO_CHAR(12345, '999') FROM DUAL", .expected = "####"},
    {.sql = "SELECT TO_CHAR(999.96, '999D9') FROM DUAL", .expected = "######"},
    {.sql = "SELECT TO_CHAR(5, 'S999') FROM DUAL", .expected = "  +5"},
    {.sql = "SELECT TO_CHAR(-5, '999S') FROM DUAL", .expected = "  5-"},
    {.sql = "SELECT TO_CHAR(5, '999MI') FROM DUAL", .expected = "  5 "},
    {.sql = "SELECT TO_CHAR(-5, 'FM999MI') FROM DUAL", .expected = "5-"},
    {.sql = "SELECT TO_CHAR(1234, '$9,999') FROM DUAL", .expected = " $1,234"},
    {.sql = "SELECT TO_CHAR(-1234.5, 'FML9G999D00') FROM DUAL",
     .expected = "-R$1.234,50",
     .setup = kBrazilian},
    // The session's default currency and separators.
    {.sql = "SELECT TO_CHAR(1234.5, 'FML9G999D00') FROM DUAL", .expected = "$1,234.50"},
    {.sql = "SELECT TO_CHAR(1234.5, '9G999D99', 'NLS_NUMERIC_CHARACTERS = ''.,''') FROM DUAL",
     .expected = " 1,234.50",
     .setup = kBrazilian},
    {.sql = "SELECT TO_CHAR(1.5) FROM DUAL", .expected = "1,5", .setup = kBrazilian},
    {.sql = "SELECT TO_CHAR(1.5, NULL) FROM DUAL", .expected = "NULL"},
    {.sql = "SELECT TO_CHAR('12,5', '99D99') FROM DUAL", .expected = " 12,50", .setup = kBrazilian},
    {.sql = "SELECT TO_CHAR(:n, 'FM999G990D00') FROM DUAL",
     .binds = {bind("n", 1234.567)},
     .expected = "1.234,57",
     .setup = kBrazilian},
    {.sql = "SELECT TO_CHAR(123, '9X9') FROM DUAL", .expected = "ORA-01481"},
    {.sql = "SELECT TO_CHAR(1, '9D9D9') FROM DUAL", .expected = "ORA-01481"},
    {.sql = "SELECT TO_CHAR(1, '9G9.9') FROM DUAL", .expected = "ORA-01481"},
    {.sql = "SELECT TO_CHAR(1, '9', 'NLS_FOO = 1') FROM DUAL", .expected = "ORA-12702"},
    {.sql = "SELECT TO_NUMBER('1.234,50', '9G999D99') FROM DUAL",
     .expected = "1234.5",
     .setup = kBrazilian},
    {.sql = "SELECT TO_NUMBER(' -12,5', '99D9') FROM DUAL",
     .expected = "-12.5",
     .setup = kBrazilian},
    {.sql = "SELECT TO_NUMBER('1,234.5', '9,999.9') FROM DUAL", .expected = "1234.5"},
    {.sql = "SELECT TO_NUMBER('R$1.234', 'L9G999') FROM DUAL",
     .expected = "1234",
     .setup = kBrazilian},
    {.sql = "SELECT TO_NUMBER('12-', '99MI') FROM DUAL", .expected = "-12"},
    {.sql = "SELECT TO_NUMBER('123456789012345678', '999999999999999999') FROM DUAL",
     .expected = "123456789012345678"},
    {.sql = "SELECT TO_NUMBER('1.234,5', '9G999D9', 'NLS_NUMERIC_CHARACTERS='',.''') FROM DUAL",
     .expected = "1234.5"},
    {.sql = "SELECT TO_NUMBER('12,55', '99D9') FROM DUAL",
     .expected = "ORA-01722",
     .setup = kBrazilian},
    {.sql = "SELECT TO_NUMBER('1234', '99') FROM DUAL", .expected = "ORA-01722"},
    {.sql = "SELECT TO_NUMBER('12a', '999') FROM DUAL", .expected = "ORA-01722"},
    {.sql = "SELECT TO_NUMBER('12,5') FROM DUAL", .expected = "12.5", .setup = kBrazilian},
    {.sql = "SELECT TO_NUMBER('abc') FROM DUAL", .expected = "ORA-01722"},
    {.sql = "SELECT TO_CHAR(TO_NUMBER('1.234,5', '9G999D9') * 2, 'FM99999D0') FROM DUAL",
     .expected = "2469,0",
     .setup = kBrazilian},
};
// The width of a result follows from its model: '9G999' has 5 places and the sign one more, so 12
// is written with four blanks before it. 999.96 in '999D9' rounds to 1000.0, which needs a fourth
// whole digit, hence six '#' for 5 + 1 places. FM drops the blanks and the zeros that a 9 would
// show after the separator, but keeps the separator: 1 in 'FM9D99' is '1,'. The double nearest to
// 1.005 lies below it, so the expected 1,01 also rules out rounding in floating point. A third
// argument overrides the session's separators for that call.
INSTANTIATE_TEST_SUITE_P(NumberModels, DialectCase, onBothEngines(kNumberModels), caseName);

// The fields of D1 can be worked out by hand: SSSSS is 14 * 3600 + 7 * 60 + 9 = 50829, and DDD is
// 31 + 29 + 5 = 65, written 065. Names are padded to the longest one of their language:
// 'Terça-Feira' gets two blanks to reach the 13 letters of 'Segunda-Feira', and 'Tuesday' two to
// reach the 9 of 'Wednesday'. FM acts from where it stands, so in 'DD \"de\" FMMonth' the day
// keeps its zero. The two-digit year rows depend on the clock: YY needs a current year in the
// 2000s, RR one in their first half.
const Case kDateModels[] = {
    {.sql = "SELECT TO_CHAR(" D1 ", 'DD/MM/YYYY HH24:MI:SS') FROM DUAL",
     .expected = "05/03/2024 14:07:09"},
    {.sql = "SELECT TO_CHAR(" D1 ") FROM DUAL", .expected = "05/03/2024", .setup = kBrazilian},
    {.sql = "SELECT TO_CHAR(" D1 ", 'FMDD/MM/YYYY') FROM DUAL", .expected = "5/3/2024"},
    // Names in the session's date language: AMERICAN unless the session says otherwise.
    {.sql = "SELECT TO_CHAR(" D1 ", 'FMMonth Day') FROM DUAL", .expected = "March Tuesday"},
    {.sql = "SELECT TO_CHAR(" D1 ", 'DD \"de\" FMMonth \"de\" YYYY') FROM DUAL",
     .expected = "05 de Março de 2024",
     .setup = kBrazilian},
    {.sql = "SELECT TO_CHAR(" D1 ", 'Day;DY;MON;mon') FROM DUAL",
     .expected = "Terça-Feira  ;TER;MAR;mar",
     .setup = kBrazilian},
    {.sql = "SELECT TO_CHAR(" D1 ", 'HH:MI AM;HH12 p.m.') FROM DUAL",
     .expected = "02:07 PM;02 p.m."},
    {.sql = "SELECT TO_CHAR(" D1 ", 'D DDD Q WW IW W J SSSSS') FROM DUAL",
     .expected = "3 065 1 10 10 1 2460375 50829"},
    {.sql = "SELECT TO_CHAR(" D1 ", 'YYYY YYY YY Y RR RRRR') FROM DUAL",
     .expected = "2024 024 24 4 24 2024"},
    {.sql = "SELECT TO_CHAR(" D1 ", 'YYYY\"MM\"') FROM DUAL", .expected = "2024MM"},
    {.sql = "SELECT TO_CHAR(" D1 ", 'Day, DD Month YYYY', 'NLS_DATE_LANGUAGE = AMERICAN') FROM "
            "DUAL",
     .expected = "Tuesday  , 05 March     2024",
     .setup = kBrazilian},
    {.sql = "SELECT TO_CHAR(" D2 ", 'FMDay, DD \"de\" Month \"de\" YYYY') FROM DUAL",
     .expected = "Sábado, 17 de Agosto de 2024",
     .setup = kBrazilian},
    {.sql = "SELECT TO_CHAR(" D1 ", 'DD/XX') FROM DUAL",
     .expected = "ORA-01821: date format not recognized"},
    {.sql = "SELECT TO_CHAR(" D1 ", 'DD', 'NLS_DATE_LANGUAGE = KLINGON') FROM DUAL",
     .expected = "ORA-12702"},
    {.sql = "ALTER SESSION SET NLS_DATE_LANGUAGE = 'KLINGON'", .expected = "ORA-12705"},
    {.sql = "SELECT TO_DATE('31/01/2024', 'DD/MM/YYYY') FROM DUAL",
     .expected = "2024-01-31 00:00:00"},
    {.sql = "SELECT TO_DATE('2024-01-31 23:59:58', 'YYYY-MM-DD HH24:MI:SS') FROM DUAL",
     .expected = "2024-01-31 23:59:58"},
    // Without FX: any punctuation, separators left out, fewer digits, trailing fields left out.
    {.sql = "SELECT TO_DATE('31012024', 'DDMMYYYY') FROM DUAL", .expected = "2024-01-31 00:00:00"},
    {.sql = "SELECT TO_DATE('31.01.2024', 'DD/MM/YYYY') FROM DUAL",
     .expected = "2024-01-31 00:00:00"},
    {.sql = "SELECT TO_DATE('5/3/2024', 'DD/MM/YYYY HH24:MI:SS') FROM DUAL",
     .expected = "2024-03-05 00:00:00"},
    // Two-digit years: RR to the nearest century, YY in the current one; four digits pass.
    {.sql = "SELECT TO_DATE('5/3/95', 'DD/MM/RR') FROM DUAL", .expected = "1995-03-05 00:00:00"},
    {.sql = "SELECT TO_DATE('5/3/24', 'DD/MM/RR') FROM DUAL", .expected = "2024-03-05 00:00:00"},
    {.sql = "SELECT TO_DATE('5/3/95', 'DD/MM/YY') FROM DUAL", .expected = "2095-03-05 00:00:00"},
    {.sql = "SELECT TO_DATE('31/01/2024', 'DD/MM/RR') FROM DUAL",
     .expected = "2024-01-31 00:00:00"},
    // Months by name in the session's language, abbreviated or in full.
    {.sql = "SELECT TO_DATE('05-fev-2024', 'DD-MON-YYYY') FROM DUAL",
     .expected = "2024-02-05 00:00:00",
     .setup = kBrazilian},
    {.sql = "SELECT TO_DATE('05-Fevereiro-2024', 'DD-MON-YYYY') FROM DUAL",
     .expected = "2024-02-05 00:00:00",
     .setup = kBrazilian},
    {.sql = "SELECT TO_DATE('05-FEB-2024', 'DD-MON-YYYY') FROM DUAL",
     .expected = "ORA-01843",
     .setup = kBrazilian},
    {.sql = "SELECT TO_DATE('05-FEB-2024', 'DD-MON-YYYY') FROM DUAL",
     .expected = "2024-02-05 00:00:00"},
    {.sql = "SELECT TO_DATE('05-FEB-2024', 'DD-MON-YYYY', 'NLS_DATE_LANGUAGE=AMERICAN') FROM DUAL",
     .expected = "2024-02-05 00:00:00",
     .setup = kBrazilian},
    {.sql = "SELECT TO_DATE('Terça-feira, 05/03/2024', 'Day, DD/MM/YYYY') FROM DUAL",
     .expected = "2024-03-05 00:00:00",
     .setup = kBrazilian},
    {.sql = "SELECT TO_DATE('dia 05/03/2024', '\"dia\" DD/MM/YYYY') FROM DUAL",
     .expected = "2024-03-05 00:00:00"},
    // Fields left out: the first day of the current month, midnight.
    {.sql = "SELECT TO_DATE('10:30', 'HH24:MI') - TRUNC(SYSDATE, 'MM') FROM DUAL",
     .expected = "0.4375"},
    {.sql = "SELECT TO_DATE('02:30 PM', 'HH:MI AM') - TRUNC(SYSDATE, 'MM') FROM DUAL",
     .expected = "0.604166666666667"},
    {.sql = "SELECT TO_DATE('12:00 AM', 'HH:MI AM') - TRUNC(SYSDATE, 'MM') FROM DUAL",
     .expected = "0"},
    {.sql = "SELECT TO_CHAR(TO_DATE('2023', 'YYYY'), 'YYYY DD') || "
            "DECODE(TO_CHAR(TO_DATE('2023', 'YYYY'), 'MM'), TO_CHAR(SYSDATE, 'MM'), ' this month') "
            "FROM DUAL",
     .expected = "2023 01 this month"},
    {.sql = "SELECT TO_DATE('2460375', 'J') FROM DUAL", .expected = "2024-03-05 00:00:00"},
    {.sql = "SELECT TO_DATE('060 2024', 'DDD YYYY') FROM DUAL", .expected = "2024-02-29 00:00:00"},
    {.sql = "SELECT TO_DATE('01/01/2024', 'FXDD/MM/YYYY') FROM DUAL",
     .expected = "2024-01-01 00:00:00"},
    {.sql = "SELECT TO_DATE('31/01/2024') FROM DUAL",
     .expected = "2024-01-31 00:00:00",
     .setup = kBrazilian},
    {.sql = "SELECT TO_DATE(NULL, 'DD/MM/YYYY') FROM DUAL", .expected = "NULL"},
    {.sql = "SELECT TO_DATE(:t, 'DD/MM/YYYY') FROM DUAL",
     .binds = {bind("t", "29/02/2024")},
     .expected = "2024-02-29 00:00:00"},
    // A date where text belongs goes through the session's date format, as in Oracle.
    {.sql = "SELECT TO_DATE(" D1 ", 'DD/MM/YYYY') FROM DUAL",
     .expected = "2024-03-05 00:00:00",
     .setup = kBrazilian},
    // Oracle's errors, one per rule.
    {.sql = "SELECT TO_DATE('31/01/2024 10:00', 'DD/MM/YYYY') FROM DUAL", .expected = "ORA-01830"},
    {.sql = "SELECT TO_DATE('05/03/2024x', 'DD/MM/YYYY') FROM DUAL", .expected = "ORA-01830"},
    {.sql = "SELECT TO_DATE('32/01/2024', 'DD/MM/YYYY') FROM DUAL", .expected = "ORA-01847"},
    {.sql = "SELECT TO_DATE('0/01/2024', 'DD/MM/YYYY') FROM DUAL", .expected = "ORA-01847"},
    {.sql = "SELECT TO_DATE('31/02/2024', 'DD/MM/YYYY') FROM DUAL",
     .expected = "ORA-01839: date not valid for month specified"},
    {.sql = "SELECT TO_DATE('29/02/2023', 'DD/MM/YYYY') FROM DUAL", .expected = "ORA-01839"},
    {.sql = "SELECT TO_DATE('01/13/2024', 'DD/MM/YYYY') FROM DUAL", .expected = "ORA-01843"},
    {.sql = "SELECT TO_DATE('aa/01/2024', 'DD/MM/YYYY') FROM DUAL", .expected = "ORA-01858"},
    {.sql = "SELECT TO_DATE('05x03/2024', 'DD/MM/YYYY') FROM DUAL", .expected = "ORA-01861"},
    {.sql = "SELECT TO_DATE('dai 05/03/2024', '\"dia\" DD/MM/YYYY') FROM DUAL",
     .expected = "ORA-01861"},
    {.sql = "SELECT TO_DATE('01/01/0000', 'DD/MM/YYYY') FROM DUAL", .expected = "ORA-01841"},
    {.sql = "SELECT TO_DATE('25:00', 'HH24:MI') FROM DUAL", .expected = "ORA-01850"},
    {.sql = "SELECT TO_DATE('13:00', 'HH:MI') FROM DUAL", .expected = "ORA-01849"},
    {.sql = "SELECT TO_DATE('10:61', 'HH24:MI') FROM DUAL", .expected = "ORA-01851"},
    {.sql = "SELECT TO_DATE('10:10:75', 'HH24:MI:SS') FROM DUAL", .expected = "ORA-01852"},
    {.sql = "SELECT TO_DATE('02:30 XM', 'HH:MI AM') FROM DUAL", .expected = "ORA-01855"},
    {.sql = "SELECT TO_DATE('Foo 05/03/2024', 'DY DD/MM/YYYY') FROM DUAL", .expected = "ORA-01846"},
    {.sql = "SELECT TO_DATE('366 2023', 'DDD YYYY') FROM DUAL", .expected = "ORA-01848"},
    {.sql = "SELECT TO_DATE('1 2024', 'Q YYYY') FROM DUAL", .expected = "ORA-01820"},
    {.sql = "SELECT TO_DATE('01/01/2024', 'DD/MM/YYYY/DD') FROM DUAL", .expected = "ORA-01810"},
    {.sql = "SELECT TO_DATE('01/01/2024', 'DD/MM/YYYYX') FROM DUAL", .expected = "ORA-01821"},
    {.sql = "SELECT TO_DATE('1/1/2024', 'FXDD/MM/YYYY') FROM DUAL", .expected = "ORA-01862"},
    {.sql = "SELECT TO_DATE('01-01-2024', 'FXDD/MM/YYYY') FROM DUAL", .expected = "ORA-01861"},
    {.sql = "SELECT TO_DATE('01/01', 'FXDD/MM/YYYY') FROM DUAL", .expected = "ORA-01840"},
};
// Rows that leave out the day subtract the first of the current month, so their result does not
// depend on the date of the run: 10:30 is 10.5 / 24 = 0.4375 of a day. Among the errors, a field
// is checked first against its own range and then against the others: day 32 is ORA-01847, while
// 31 February is ORA-01839. Text left over after the model is ORA-01830; a model left over after
// the text is accepted without FX, with midnight for the time, but is ORA-01840 with it. TO_DATE
// of D1 loses the time because the date first becomes a text in the session's format.
INSTANTIATE_TEST_SUITE_P(DateModels, DialectCase, onBothEngines(kDateModels), caseName);

// 28 February 2023 is the last day of its month, so one month later is 31 March and not the 28th.
// A fractional count of months is cut, 1.9 adding one month, and the count of 9000000000000000
// must end as ORA-01841 and not wrap round in a smaller integer type. For 2 February and 1 January
// 1995, MONTHS_BETWEEN is 1 + 1/31 = 1.03225806451613. From 31 December to noon on 1 January it is
// 1 + (1.5 - 31) / 31, or 1.5 / 31 = 0.0483870967741935. Equal days of the month ignore the time,
// which is why 18:00 leaves a whole 2.
const Case kDates[] = {
    // ADD_MONTHS: the last day of a month goes to the last day of the target month.
    {.sql = "SELECT ADD_MONTHS(" DT("2024-01-31 10:00:00") ", 1) FROM DUAL",
     .expected = "2024-02-29 10:00:00"},
    {.sql = "SELECT ADD_MONTHS(DATE '2024-02-29', 12) FROM DUAL",
     .expected = "2025-02-28 00:00:00"},
    {.sql = "SELECT ADD_MONTHS(DATE '2023-02-28', 1) FROM DUAL", .expected = "2023-03-31 00:00:00"},
    {.sql = "SELECT ADD_MONTHS(DATE '2024-03-15', -3) FROM DUAL",
     .expected = "2023-12-15 00:00:00"},
    {.sql = "SELECT ADD_MONTHS(DATE '2024-03-15', 1.9) FROM DUAL",
     .expected = "2024-04-15 00:00:00"},
    {.sql = "SELECT ADD_MONTHS(NULL, 1) FROM DUAL", .expected = "NULL"},
    {.sql = "SELECT ADD_MONTHS(:d, 1) FROM DUAL",
     .binds = {bind("d", rtl::DateTime::fromDate(2024, 1, 31))},
     .expected = "2024-02-29 00:00:00"},
    {.sql = "SELECT ADD_MONTHS(DATE '9999-12-01', 1) FROM DUAL", .expected = "ORA-01841"},
    {.sql = "SELECT ADD_MONTHS(DATE '2024-01-01', 9000000000000000) FROM DUAL",
     .expected = "ORA-01841"},
    {.sql = "SELECT LAST_DAY(" DT("2024-02-10 08:00:00") ") FROM DUAL",
     .expected = "2024-02-29 08:00:00"},
    {.sql = "SELECT TO_CHAR(ADD_MONTHS(LAST_DAY(" D2 "), -6), 'DD/MM/YYYY') FROM DUAL",
     .expected = "29/02/2024"},
    // MONTHS_BETWEEN: whole months for equal days or two last days, else months of 31 days.
    {.sql = "SELECT MONTHS_BETWEEN(DATE '2024-02-29', DATE '2024-01-31') FROM DUAL",
     .expected = "1"},
    {.sql = "SELECT MONTHS_BETWEEN(DATE '2024-03-15', " DT("2024-01-15 18:00:00") ") FROM DUAL",
     .expected = "2"},
    {.sql = "SELECT MONTHS_BETWEEN(DATE '1995-02-02', DATE '1995-01-01') FROM DUAL",
     .expected = "1.03225806451613"},
    {.sql = "SELECT MONTHS_BETWEEN(" DT("2024-01-01 12:00:00") ", DATE '2023-12-31') FROM DUAL",
     .expected = "0.0483870967741935"},
    {.sql = "SELECT MONTHS_BETWEEN(DATE '2024-01-01', DATE '2024-03-01') FROM DUAL",
     .expected = "-2"},
    // NEXT_DAY names the day in the session's date language.
    {.sql = "SELECT NEXT_DAY(" DT("2024-03-05 10:00:00") ", 'SEXTA-FEIRA') FROM DUAL",
     .expected = "2024-03-08 10:00:00",
     .setup = kBrazilian},
    {.sql = "SELECT NEXT_DAY(DATE '2024-03-05', 'ter') FROM DUAL",
     .expected = "2024-03-12 00:00:00",
     .setup = kBrazilian},
    {.sql = "SELECT NEXT_DAY(DATE '2024-03-05', 'FRIDAY') FROM DUAL",
     .expected = "ORA-01846",
     .setup = kBrazilian},
    {.sql = "SELECT NEXT_DAY(DATE '2024-03-05', 'friday') FROM DUAL",
     .expected = "2024-03-08 00:00:00"},
    // ROUND/TRUNC of a date to a unit; ROUND goes up from the middle (calendar units: from the
    // 16th, a quarter's second month's 16th, 1 July).
    {.sql = "SELECT TRUNC(" D2 ") FROM DUAL", .expected = "2024-08-17 00:00:00"},
    {.sql = "SELECT ROUND(" D2 ") FROM DUAL", .expected = "2024-08-18 00:00:00"},
    {.sql = "SELECT TRUNC(" D2 ", 'MM') FROM DUAL", .expected = "2024-08-01 00:00:00"},
    {.sql = "SELECT ROUND(" D2 ", 'MONTH') FROM DUAL", .expected = "2024-09-01 00:00:00"},
    {.sql = "SELECT TRUNC(" D2 ", 'YYYY') FROM DUAL", .expected = "2024-01-01 00:00:00"},
    {.sql = "SELECT ROUND(" D2 ", 'YEAR') FROM DUAL", .expected = "2025-01-01 00:00:00"},
    {.sql = "SELECT ROUND(" DT("2024-06-30 23:59:59") ", 'YYYY') FROM DUAL",
     .expected = "2024-01-01 00:00:00"},
    {.sql = "SELECT TRUNC(" D2 ", 'Q') FROM DUAL", .expected = "2024-07-01 00:00:00"},
    {.sql = "SELECT ROUND(" D2 ", 'Q') FROM DUAL", .expected = "2024-10-01 00:00:00"},
    {.sql = "SELECT TRUNC(" D2 ", 'IW') FROM DUAL", .expected = "2024-08-12 00:00:00"},
    {.sql = "SELECT TRUNC(" D2 ", 'DAY') FROM DUAL", .expected = "2024-08-11 00:00:00"},
    {.sql = "SELECT ROUND(" D2 ", 'D') FROM DUAL", .expected = "2024-08-18 00:00:00"},
    {.sql = "SELECT TRUNC(" D2 ", 'WW') FROM DUAL", .expected = "2024-08-12 00:00:00"},
    {.sql = "SELECT TRUNC(" D2 ", 'W') FROM DUAL", .expected = "2024-08-15 00:00:00"},
    {.sql = "SELECT TRUNC(" D2 ", 'HH24') FROM DUAL", .expected = "2024-08-17 14:00:00"},
    {.sql = "SELECT ROUND(" D2 ", 'HH') FROM DUAL", .expected = "2024-08-17 15:00:00"},
    {.sql = "SELECT TRUNC(" D2 ", 'MI') FROM DUAL", .expected = "2024-08-17 14:40:00"},
    {.sql = "SELECT ROUND(" D2 ", 'MI') FROM DUAL", .expected = "2024-08-17 14:41:00"},
    {.sql = "SELECT TRUNC(" D2 ", 'CC') FROM DUAL", .expected = "2001-01-01 00:00:00"},
    {.sql = "SELECT TRUNC(" DT("2024-12-30 12:00:00") ", 'IYYY') FROM DUAL",
     .expected = "2024-12-30 00:00:00"},
    {.sql = "SELECT TRUNC(" D2 ", NULL) FROM DUAL", .expected = "NULL"},
    {.sql = "SELECT TRUNC(" D2 ", 'XX') FROM DUAL", .expected = "ORA-01821"},
    {.sql = "SELECT ROUND(DATE '9999-08-01', 'YYYY') FROM DUAL", .expected = "ORA-01841"},
    // EXTRACT takes a DATE's year, month and day; its hour is a TIMESTAMP's field.
    {.sql = "SELECT EXTRACT(YEAR FROM EMISSAO), EXTRACT(MONTH FROM EMISSAO), EXTRACT(DAY FROM "
            "EMISSAO) FROM KORVA_MAT.NOTA ORDER BY NUMERO",
     .expected = "2024|1|31;2024|2|29;NULL|NULL|NULL"},
    {.sql = "SELECT COUNT(*) FROM KORVA_MAT.NOTA WHERE EXTRACT(YEAR FROM EMISSAO) = 2024",
     .expected = "2"},
    {.sql = "SELECT EXTRACT(MONTH FROM " D2 ") FROM DUAL", .expected = "8"},
    {.sql = "SELECT EXTRACT(HOUR FROM EMISSAO) FROM KORVA_MAT.NOTA",
     .expected = "ORA-30076: invalid extract field for extract source"},
    {.sql = "SELECT TRUNC(EMISSAO, 'MM') FROM KORVA_MAT.NOTA WHERE NUMERO = 1",
     .expected = "2024-01-01 00:00:00"},
};
// The week units start on different days, and D2, a Saturday, tells them apart. IW goes back to
// Monday the 12th and DAY to Sunday the 11th. WW counts sevens from 1 January: D2 is day 230, five
// days into its week, hence the 12th, which equals IW only because 2024 began on a Monday. W
// counts from the first of the month, so the week starts on the 15th. IYYY turns 30 December 2024
// into itself, as the ISO year 2025 begins that Monday. NEXT_DAY is strictly later: asked for
// Tuesday on a Tuesday, it gives the 12th.
INSTANTIATE_TEST_SUITE_P(DateFunctions, DialectCase, onBothEngines(kDates), caseName);

// LISTAGG, as an aggregate and as an analytic function, and the analytic functions of windows.
const Case kAggregates[] = {
    {.sql = "SELECT LISTAGG(NOME, ', ') WITHIN GROUP (ORDER BY ATIVO, CODIGO_ALMOXARIFADO DESC) "
            "FROM KORVA_MAT.ALMOXARIFADO",
     .expected = "Obra Norte, Centro de Distribuição, Central"},
    {.sql = "SELECT LISTAGG(NOME) WITHIN GROUP (ORDER BY CODIGO_ALMOXARIFADO) FROM "
            "KORVA_MAT.ALMOXARIFADO",
     .expected = "CentralObra NorteCentro de Distribuição"},
    // Keys past 2^53 order by every digit.
    {.sql = "SELECT LISTAGG(X) WITHIN GROUP (ORDER BY K DESC) FROM (SELECT 'a' X, "
            "123456789012345677 K FROM DUAL UNION ALL SELECT 'b', 123456789012345678 FROM DUAL)",
     .expected = "ba"},
    // NULL values are skipped; numbers are written under the session's NLS.
    {.sql = "SELECT LISTAGG(NOME, ',') WITHIN GROUP (ORDER BY NUMERO DESC) FROM KORVA_MAT.NOTA",
     .expected = "dois,um"},
    {.sql = "SELECT LISTAGG(VALOR, '; ') WITHIN GROUP (ORDER BY VALOR) FROM KORVA_MAT.ITEM",
     .expected = ",1; ,145; ,2",
     .setup = kBrazilian},
    {.sql = "SELECT LISTAGG(EMISSAO, '; ') WITHIN GROUP (ORDER BY EMISSAO DESC) FROM "
            "KORVA_MAT.NOTA",
     .expected = "29/02/2024; 31/01/2024",
     .setup = kBrazilian},
    {.sql = "SELECT LISTAGG(NOME, ',') WITHIN GROUP (ORDER BY NOME) FROM KORVA_MAT.NOTA WHERE "
            "NUMERO = 3",
     .expected = "NULL"},
    {.sql = "SELECT ATIVO, LISTAGG(NOME, '+') WITHIN GROUP (ORDER BY NOME DESC) FROM "
            "KORVA_MAT.ALMOXARIFADO GROUP BY ATIVO ORDER BY ATIVO",
     .expected = "0|Obra Norte;1|Centro de Distribuição+Central"},
    {.sql = "SELECT CODIGO_ALMOXARIFADO, LISTAGG(NOME, ',') WITHIN GROUP (ORDER BY NOME) OVER "
            "(PARTITION BY ATIVO) FROM KORVA_MAT.ALMOXARIFADO ORDER BY 1",
     .expected = "1|Central,Centro de Distribuição;2|Obra Norte;3|Central,Centro de Distribuição"},
    // Over 4000 bytes is ORA-01489.
    {.sql = "SELECT LISTAGG(RPAD('x', 1500, 'x'), ',') WITHIN GROUP (ORDER BY NOME) FROM "
            "KORVA_MAT.ALMOXARIFADO",
     .expected = "ORA-01489"},
    {.sql = "SELECT LENGTH(LISTAGG(RPAD('x', 1332, 'x'), ',') WITHIN GROUP (ORDER BY NOME)) FROM "
            "KORVA_MAT.ALMOXARIFADO",
     .expected = "3998"},
    {.sql = "SELECT CODIGO_ALMOXARIFADO, LAG(NOME) OVER (ORDER BY CODIGO_ALMOXARIFADO), "
            "LEAD(NOME, 1, '-') OVER (ORDER BY CODIGO_ALMOXARIFADO), RANK() OVER (ORDER BY ATIVO "
            "DESC), DENSE_RANK() OVER (ORDER BY ATIVO DESC), FIRST_VALUE(NOME) OVER (PARTITION BY "
            "ATIVO ORDER BY CODIGO_ALMOXARIFADO) FROM KORVA_MAT.ALMOXARIFADO ORDER BY 1",
     .expected = "1|NULL|Obra Norte|1|1|Central;2|Central|Centro de Distribuição|3|2|Obra Norte;"
                 "3|Obra Norte|-|1|1|Central"},
    {.sql = "SELECT CODIGO_ALMOXARIFADO, SUM(CODIGO_ALMOXARIFADO) OVER (ORDER BY "
            "CODIGO_ALMOXARIFADO ROWS UNBOUNDED PRECEDING), COUNT(*) OVER (PARTITION BY ATIVO), "
            "AVG(CODIGO_ALMOXARIFADO) OVER (), ROW_NUMBER() OVER (ORDER BY NOME DESC) FROM "
            "KORVA_MAT.ALMOXARIFADO ORDER BY 1",
     .expected = "1|1|2|2|3;2|3|1|2|1;3|6|2|2|2"},
    {.sql = "SELECT NUMERO, SUM(VALOR) OVER (PARTITION BY NUMERO), LAG(VALOR, 1, 0) OVER (ORDER BY "
            "VALOR) FROM KORVA_MAT.ITEM ORDER BY VALOR",
     .expected = "1|0.3|0;2|0.145|0.1;1|0.3|0.145"},
};
// The limit of LISTAGG counts the separators: three names of 1332 characters and two commas make
// 3998 bytes and pass, three of 1500 make 4502 and fail. Warehouses 1 and 3 are active and tie for
// rank 1; warehouse 2 then gets 3 from RANK, which counts the rows before it, and 2 from
// DENSE_RANK, which counts the distinct values. The running sum over the codes 1, 2, 3 is 1, 3, 6.
// These texts rest on the rows of the shared fixture, so a row added to one of its tables changes
// several of them at once.
INSTANTIATE_TEST_SUITE_P(ListaggAndWindows, DialectCase, onBothEngines(kAggregates), caseName);

// Sample arguments of every function the catalogue holds as NULL-strict: a NULL in any one
// position must make the result NULL. `call` places the arguments where the function's syntax
// is not `NAME(a, b, ...)`: %n the name, %a every argument, %1, %2, ... one of them.
struct NullSample {
    // Must be spelled as in the catalogue, upper case included, because the test compares the two
    // with strcmp.
    const char* name;
    std::vector<const char*> args;
    // The default serves functions called with a plain list of arguments: for ABS with its one
    // argument replaced it becomes SELECT ABS(NULL) FROM DUAL. A sample sets its own text only
    // when keywords stand between the arguments.
    const char* call = "SELECT %n(%a) FROM DUAL";
};
// Arguments are pieces of SQL, so a text carries its own quotes, and a quote inside it is doubled.
// They should be valid together and give a result other than NULL, since the test does not run a
// sample without a NULL in it and would not notice one that is NULL anyway. Optional arguments are
// listed too, as with the model and the NLS text of TO_CHAR, so that their positions are checked
// as well. REPLACE and CONCAT have no sample: kText shows that each can take a NULL and still
// return a text.
const NullSample kNullSamples[] = {
    {"ABS", {"-2"}},
    {"SIGN", {"-2"}},
    {"CEIL", {"2.5"}},
    {"FLOOR", {"2.5"}},
    {"POWER", {"2", "3"}},
    {"EXP", {"1"}},
    {"SQRT", {"4"}},
    {"MOD", {"7", "3"}},
    {"REMAINDER", {"7", "3"}},
    {"BITAND", {"7", "3"}},
    {"ROUND", {"2.5", "0"}},
    {"TRUNC", {"2.5", "0"}},
    {"LENGTH", {"'abc'"}},
    {"INSTR", {"'abcabc'", "'b'", "1", "2"}},
    {"ASCII", {"'a'"}},
    {"SUBSTR", {"'abc'", "2", "1"}},
    {"UPPER", {"'a'"}},
    {"LOWER", {"'A'"}},
    {"INITCAP", {"'ab'"}},
    {"LPAD", {"'a'", "3", "'x'"}},
    {"RPAD", {"'a'", "3", "'x'"}},
    {"TRANSLATE", {"'abc'", "'b'", "'x'"}},
    {"TRIM", {"'x'", "'xax'"}, "SELECT TRIM(%1 FROM %2) FROM DUAL"},
    {"LTRIM", {"'xxa'", "'x'"}},
    {"RTRIM", {"'axx'", "'x'"}},
    {"CHR", {"65"}},
    {"TO_CHAR", {"5", "'9'", "'NLS_NUMERIC_CHARACTERS = '',.'''"}},
    {"TO_NUMBER", {"'5'", "'9'", "'NLS_NUMERIC_CHARACTERS = '',.'''"}},
    {"TO_DATE", {"'2024-01-31'", "'YYYY-MM-DD'", "'NLS_DATE_LANGUAGE = AMERICAN'"}},
    {"ADD_MONTHS", {"DATE '2024-01-31'", "1"}},
    {"LAST_DAY", {"DATE '2024-01-31'"}},
    {"NEXT_DAY", {"DATE '2024-01-31'", "'MONDAY'"}},
    {"MONTHS_BETWEEN", {"DATE '2024-03-31'", "DATE '2024-01-31'"}},
    {"GREATEST", {"1", "2", "3"}},
    {"LEAST", {"1", "2", "3"}},
};

// The parameter is the engine alone, not a function, so one test per engine goes through the whole
// catalogue in a single session. The statements only select from DUAL and leave nothing behind for
// the next one.
class NullRule : public BothEngines {};

// Takes the strict functions from the catalogue, finds the sample of each, and runs one statement
// for each argument with a NULL in that place. A failure names the statement and the loop goes on,
// so one run lists the broken functions together.
TEST_P(NullRule, ANullArgumentOfAStrictFunctionGivesNull) {
    namespace sql = suitedb::sql;
    // The catalogue leads and the samples follow: a function newly marked strict fails here until
    // it gets a sample, while a sample whose function is no longer strict is simply not used.
    for (const sql::BuiltinFunction& f : sql::builtinFunctions()) {
        // Functions with another NULL rule may return a value for a NULL argument, so the check
        // below would be wrong for them.
        if (f.nulls != sql::NullRule::Strict)
            continue;
        // The names are C strings, and == would compare their addresses; strcmp compares the
        // characters. The first sample with the name is taken, so a second one for the same
        // function would go unused.
        const auto sample =
            std::find_if(std::begin(kNullSamples), std::end(kNullSamples),
                         [&](const NullSample& s) { return std::strcmp(s.name, f.name) == 0; });
        if (sample == std::end(kNullSamples)) {
            // ADD_FAILURE records the gap without ending the test, so the other functions are
            // still checked. The continue after it is needed, because sample points past the end
            // of the table and must not be read.
            ADD_FAILURE() << f.name << " is NULL-strict in the catalogue: give it a sample here";
            continue;
        }
        // One statement per position, with the other arguments left as they are. LPAD gives three:
        // LPAD(NULL, 3, 'x'), LPAD('a', NULL, 'x') and LPAD('a', 3, NULL). With several NULLs in
        // one statement, a position that is not handled would hide behind one that is.
        for (std::size_t k = 0; k < sample->args.size(); ++k) {
            QStringList args;
            // The NULL goes in as a bare keyword without quotes. A quoted 'NULL' would be an
            // ordinary text of four letters and would test nothing.
            for (std::size_t i = 0; i < sample->args.size(); ++i)
                args.push_back(i == k ? QStringLiteral("NULL")
                                      : QString::fromUtf8(sample->args[i]));
            // Each marker is replaced wherever it occurs, and one that the call does not contain
            // changes nothing: TRIM's call has neither %n nor %a. The arguments are put in before
            // the numbered markers are handled, so no sample argument may contain a '%' followed
            // by a digit.
            QString sql = QString::fromUtf8(sample->call)
                              .replace(QLatin1String("%n"), QLatin1String(f.name))
                              .replace(QLatin1String("%a"), args.join(QStringLiteral(", ")));
            // Markers count from 1 and the list from 0, hence i - 1. Going down from the highest
            // keeps %1 from taking the start of a %10; with at most four arguments in the samples
            // this does not arise yet. For TRIM the two statements are TRIM(NULL FROM 'xax') and
            // TRIM('x' FROM NULL).
            for (qsizetype i = args.size(); i > 0; --i)
                sql.replace(u'%' + QString::number(i), args[i - 1]);
            // run gives a database error as its message, so a function that refuses the NULL fails
            // here with its ORA text shown. An empty text in place of a NULL fails as well,
            // because valueText writes it as nothing and not as "NULL".
            EXPECT_EQ(run(sql), QStringLiteral("NULL")) << sql.toStdString();
        }
    }
}

// Makes one test for each engine, named by engineParamName. Where no cluster is configured the
// PostgreSQL one is skipped by open, and the embedded one still runs.
KORVA_ON_BOTH_ENGINES(NullRule);

} // namespace
} // namespace korva::test::dialect
