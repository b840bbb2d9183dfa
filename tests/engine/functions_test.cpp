// The engine's Oracle functions called natively: text, conversions with format models, dates,
// LISTAGG; Oracle's NULL rules and ORA errors.
#include "tests/engine/engine_fixture.h"

#include "platform/rtl/datetime.h"
#include "platform/rtl/variant.h"
#include "suitedb/engine/server_catalog.h"
#include "suitedb/engine/server_error.h"
#include "suitedb/engine/server_session.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace korva::suitedb::test {
namespace {

using rtl::Variant;

// One database and session for every case: the functions only read.
class FunctionsTest : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        const QString path = dir_->filePath(QStringLiteral("functions.db"));
        createDatabase(path);
        session_ = ServerSession::openAsOwner(path).release();
    }
    static void TearDownTestSuite() {
        delete session_;
        delete dir_;
        session_ = nullptr;
        dir_ = nullptr;
    }

protected:
    // The suite's session: Brazilian Portuguese, ',' decimals, a fixed clock.
    void SetUp() override {
        NlsSettings nls;
        nls.decimalSeparator = u',';
        nls.groupSeparator = u'.';
        nls.dateFormat = QStringLiteral("DD/MM/YYYY");
        nls.dateLanguage = QStringLiteral("BRAZILIAN PORTUGUESE");
        nls.currency = QStringLiteral("R$");
        session_->setNls(nls);
        session_->setClockFixed(rtl::DateTime::fromParts(2024, 5, 15, 10, 30, 0));
    }

    // The value of a native SELECT's single column as text: "NULL", dates in the storage form,
    // numbers with up to 15 significant digits, or "ORA-nnnnn" when it fails.
    static QString valueOf(const QString& sql, const std::vector<data::BoundParam>& binds = {}) {
        try {
            const auto rs = session_->executeNative(sql, binds);
            if (rs.rows.empty())
                return QStringLiteral("no row");
            const Variant& v = rs.rows.front().front();
            if (v.isNull())
                return QStringLiteral("NULL");
            if (v.type() == rtl::VarType::Date) {
                const rtl::DateTime d = v.toDateTime();
                return d.date().toString(Qt::ISODate) + u' ' + d.time().toString(Qt::ISODate);
            }
            if (v.isNumeric())
                return QString::number(v.toDouble(), 'g', 15);
            return v.toString();
        } catch (const ServerError& e) {
            return e.message().left(9);
        }
    }

    static inline QTemporaryDir* dir_ = nullptr;
    static inline ServerSession* session_ = nullptr;
};

struct Case {
    const char* expression; // SQLite text after SELECT
    const char* expected;   // as valueOf() shows it
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.expression;
}

class FunctionCase : public FunctionsTest, public ::testing::WithParamInterface<Case> {};

TEST_P(FunctionCase, GivesOraclesResult) {
    const Case& c = GetParam();
    EXPECT_EQ(valueOf(QStringLiteral("SELECT ") + QString::fromUtf8(c.expression)),
              QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Text, FunctionCase,
    ::testing::Values(
        // Padding counts characters and cuts a longer text; no width or no filler is NULL.
        Case{"KORVA_LPAD('abc', 6, '*-')", "*-*abc"}, Case{"KORVA_LPAD('abc', 5)", "  abc"},
        Case{"KORVA_LPAD('abcdef', 3, '*')", "abc"},
        Case{"KORVA_LPAD('açúcar', 8, '.')", "..açúcar"}, Case{"KORVA_LPAD(7, 3, '0')", "007"},
        Case{"KORVA_LPAD('ab', 4.9, 'x')", "xxab"}, Case{"KORVA_LPAD('abc', 0)", "NULL"},
        Case{"KORVA_LPAD('abc', 5, '')", "NULL"}, Case{"KORVA_LPAD(NULL, 3, 'x')", "NULL"},
        Case{"KORVA_RPAD('abc', 6, 'xy')", "abcxyx"}, Case{"KORVA_RPAD('abcdef', 2)", "ab"},
        Case{"KORVA_RPAD('a', 3) || '|'", "a  |"},
        // REPLACE: no search text leaves the text, no replacement removes; '' out is NULL.
        Case{"KORVA_REPLACE('banana', 'an', 'AN')", "bANANa"},
        Case{"KORVA_REPLACE('banana', 'an')", "ba"},
        Case{"KORVA_REPLACE('banana', 'an', '')", "ba"},
        Case{"KORVA_REPLACE('banana', NULL, 'x')", "banana"},
        Case{"KORVA_REPLACE(NULL, 'a', 'b')", "NULL"}, Case{"KORVA_REPLACE('aaa', 'a')", "NULL"},
        // TRANSLATE: characters without a partner go; the first of a repeated one wins.
        Case{"KORVA_TRANSLATE('2024-01-31', '-', '/')", "2024/01/31"},
        Case{"KORVA_TRANSLATE('abcabc', 'abc', 'x')", "xx"},
        Case{"KORVA_TRANSLATE('açaí', 'çí', 'ci')", "acai"},
        Case{"KORVA_TRANSLATE('abc', 'aa', 'xy')", "xbc"},
        Case{"KORVA_TRANSLATE('aaa', 'a', '')", "NULL"},
        // INSTR: position, occurrence (matches may overlap), negative position from the end.
        Case{"KORVA_INSTR('CORPORATE FLOOR', 'OR')", "2"},
        Case{"KORVA_INSTR('CORPORATE FLOOR', 'OR', 3, 2)", "14"},
        Case{"KORVA_INSTR('CORPORATE FLOOR', 'OR', -3, 2)", "2"},
        Case{"KORVA_INSTR('CORPORATE FLOOR', 'OR', -1)", "14"},
        Case{"KORVA_INSTR('CORPORATE FLOOR', 'OR', 0)", "0"},
        Case{"KORVA_INSTR('AAA', 'AA', 1, 2)", "2"}, Case{"KORVA_INSTR('abc', 'b', 10)", "0"},
        Case{"KORVA_INSTR('abc', 'z')", "0"}, Case{"KORVA_INSTR('ação', 'ã')", "3"},
        Case{"KORVA_INSTR('abc', NULL)", "NULL"},
        Case{"KORVA_INSTR('abc', 'b', 1, 0)", "ORA-01428"},
        Case{"KORVA_INITCAP('the SOUP of the day')", "The Soup Of The Day"},
        Case{"KORVA_INITCAP('joão da silva-SAURO x1y')", "João Da Silva-Sauro X1y"},
        // Trims with a set; everything trimmed is NULL.
        Case{"KORVA_LTRIM('xxyabcx', 'xy')", "abcx"},
        Case{"KORVA_RTRIM('xxabcxyx', 'xy')", "xxabc"}, Case{"KORVA_LTRIM('  a ') || '|'", "a |"},
        Case{"KORVA_RTRIM('  a ') || '|'", "  a|"}, Case{"KORVA_LTRIM('xxx', 'x')", "NULL"},
        Case{"KORVA_LTRIM('abc', NULL)", "NULL"}, Case{"KORVA_TRIM('L', '0', '00120')", "120"},
        Case{"KORVA_TRIM('T', '0', '01200')", "012"},
        Case{"KORVA_TRIM('B', NULL, '  a b  ')", "a b"},
        Case{"KORVA_TRIM('B', 'x', 'xxx')", "NULL"},
        Case{"KORVA_TRIM('B', 'ab', 'abc')", "ORA-30001"}, Case{"KORVA_SUBSTR('ação', 2, 2)", "çã"},
        Case{"KORVA_SUBSTR('abc', -2)", "bc"}, Case{"KORVA_CONCAT('a', NULL)", "a"},
        Case{"KORVA_CONCAT(NULL, NULL)", "NULL"}, Case{"KORVA_CONCAT('a', 1.5)", "a1,5"},
        Case{"KORVA_LENGTH('ação')", "4"}, Case{"KORVA_LENGTH(NULL)", "NULL"},
        Case{"KORVA_LENGTH(12.5)", "4"}, Case{"KORVA_CHR(65)", "A"},
        Case{"KORVA_ASCII('é')", "233"}, Case{"KORVA_CHR(-1)", "ORA-01428"},
        Case{"KORVA_NVL2(NULL, 'a', 'b')", "b"}, Case{"KORVA_NVL2(0, 'a', 'b')", "a"},
        Case{"KORVA_NVL2('', 'a', 'b')", "b"},
        // GREATEST/LEAST compare by the first argument's type; any NULL gives NULL.
        Case{"KORVA_GREATEST(1, 2, 10)", "10"}, Case{"KORVA_GREATEST('1', '2', '10')", "2"},
        Case{"KORVA_GREATEST('10', 9)", "9"}, Case{"KORVA_GREATEST(10, '9')", "10"},
        Case{"KORVA_GREATEST(1.5, '2,5')", "2.5"}, Case{"KORVA_GREATEST(1, 'x')", "ORA-01722"},
        Case{"KORVA_LEAST(3, NULL, 1)", "NULL"}, Case{"KORVA_LEAST('b', 'a', 'c')", "a"},
        Case{"KORVA_GREATEST('2024-01-31 10:00:00', '2024-02-01 00:00:00')", "2024-02-01 00:00:00"},
        Case{"KORVA_LEAST('2024-01-31 10:00:00', '15/01/2024')", "2024-01-15 00:00:00"}));

INSTANTIATE_TEST_SUITE_P(
    NumberModels, FunctionCase,
    ::testing::Values(
        // A column for the sign, D and G from the session (',' and '.').
        Case{"KORVA_TO_CHAR(1234.5, '9G999D99')", " 1.234,50"},
        Case{"KORVA_TO_CHAR(1234.5, '9,999.99')", " 1,234.50"},
        Case{"KORVA_TO_CHAR(1234.5, 'FM9G999D00')", "1.234,50"},
        Case{"KORVA_TO_CHAR(-1234.5, 'FM9G999D99')", "-1.234,5"},
        Case{"KORVA_TO_CHAR(12, '9G999')", "    12"},
        Case{"KORVA_TO_CHAR(0.5, '990D00')", "   0,50"},
        Case{"KORVA_TO_CHAR(0.5, '99D99')", "   ,50"}, Case{"KORVA_TO_CHAR(0, '999')", "   0"},
        Case{"KORVA_TO_CHAR(5, '0009')", " 0005"}, Case{"KORVA_TO_CHAR(-5, '9999')", "   -5"},
        Case{"KORVA_TO_CHAR(-0.5, 'FM990D0')", "-0,5"}, Case{"KORVA_TO_CHAR(1, 'FM9D99')", "1,"},
        Case{"KORVA_TO_CHAR(1.5, 'FM9D90')", "1,50"},
        // Rounding is decimal and half away from zero.
        Case{"KORVA_TO_CHAR(1.005, 'FM0D00')", "1,01"}, Case{"KORVA_TO_CHAR(-2.5, 'FM9')", "-3"},
        // Too many digits for the model: '#'s over the model's width and the sign's.
        Case{"KORVA_TO_CHAR(12345, '999')", "####"},
        Case{"KORVA_TO_CHAR(999.96, '999D9')", "######"}, Case{"KORVA_TO_CHAR(5, 'S999')", "  +5"},
        Case{"KORVA_TO_CHAR(-5, '999S')", "  5-"}, Case{"KORVA_TO_CHAR(5, '999MI')", "  5 "},
        Case{"KORVA_TO_CHAR(-5, 'FM999MI')", "5-"},
        Case{"KORVA_TO_CHAR(1234, '$9,999')", " $1,234"},
        Case{"KORVA_TO_CHAR(-1234.5, 'FML9G999D00')", "-R$1.234,50"},
        Case{"KORVA_TO_CHAR(1234.5, '9G999D99', 'NLS_NUMERIC_CHARACTERS = ''.,''')", " 1,234.50"},
        Case{"KORVA_TO_CHAR(1.5)", "1,5"}, Case{"KORVA_TO_CHAR(1.5, NULL)", "NULL"},
        Case{"KORVA_TO_CHAR('12,5', '99D99')", " 12,50"},
        Case{"KORVA_TO_CHAR(123, '9X9')", "ORA-01481"},
        Case{"KORVA_TO_CHAR(1, '9D9D9')", "ORA-01481"},
        Case{"KORVA_TO_CHAR(1, '9G9.9')", "ORA-01481"},
        Case{"KORVA_TO_CHAR(1, '9', 'NLS_FOO = 1')", "ORA-12702"},
        Case{"KORVA_TO_NUMBER('1.234,50', '9G999D99')", "1234.5"},
        Case{"KORVA_TO_NUMBER(' -12,5', '99D9')", "-12.5"},
        Case{"KORVA_TO_NUMBER('1,234.5', '9,999.9')", "1234.5"},
        Case{"KORVA_TO_NUMBER('R$1.234', 'L9G999')", "1234"},
        Case{"KORVA_TO_NUMBER('12-', '99MI')", "-12"},
        Case{"KORVA_TO_NUMBER('1.234,5', '9G999D9', 'NLS_NUMERIC_CHARACTERS='',.''')", "1234.5"},
        Case{"KORVA_TO_NUMBER('12,55', '99D9')", "ORA-01722"},
        Case{"KORVA_TO_NUMBER('1234', '99')", "ORA-01722"},
        Case{"KORVA_TO_NUMBER('12a', '999')", "ORA-01722"}, Case{"KORVA_TO_NUMBER('12,5')", "12.5"},
        Case{"KORVA_TO_NUMBER('abc')", "ORA-01722"}));

// 2024-03-05 14:07:09 is a Tuesday.
#define D1 "'2024-03-05 14:07:09'"

INSTANTIATE_TEST_SUITE_P(
    DateModels, FunctionCase,
    ::testing::Values(
        Case{"KORVA_TO_CHAR(" D1 ", 'DD/MM/YYYY HH24:MI:SS')", "05/03/2024 14:07:09"},
        Case{"KORVA_TO_CHAR(" D1 ")", "05/03/2024"},
        Case{"KORVA_TO_CHAR(" D1 ", 'FMDD/MM/YYYY')", "5/3/2024"},
        Case{"KORVA_TO_CHAR(" D1 ", 'DD \"de\" FMMonth \"de\" YYYY')", "05 de Março de 2024"},
        Case{"KORVA_TO_CHAR(" D1 ", 'Day;DY;MON;mon')", "Terça-Feira  ;TER;MAR;mar"},
        Case{"KORVA_TO_CHAR(" D1 ", 'HH:MI AM;HH12 p.m.')", "02:07 PM;02 p.m."},
        Case{"KORVA_TO_CHAR(" D1 ", 'D DDD Q WW IW W J SSSSS')", "3 065 1 10 10 1 2460375 50829"},
        Case{"KORVA_TO_CHAR(" D1 ", 'YYYY YYY YY Y RR RRRR')", "2024 024 24 4 24 2024"},
        Case{"KORVA_TO_CHAR(" D1 ", 'YYYY\"MM\"')", "2024MM"},
        Case{"KORVA_TO_CHAR(" D1 ", 'Day, DD Month YYYY', 'NLS_DATE_LANGUAGE = AMERICAN')",
             "Tuesday  , 05 March     2024"},
        Case{"KORVA_TO_CHAR(" D1 ", 'DD/XX')", "ORA-01821"},
        Case{"KORVA_TO_CHAR(" D1 ", 'DD', 'NLS_DATE_LANGUAGE = KLINGON')", "ORA-12702"},
        Case{"KORVA_TO_DATE('31/01/2024', 'DD/MM/YYYY')", "2024-01-31 00:00:00"},
        Case{"KORVA_TO_DATE('2024-01-31 23:59:58', 'YYYY-MM-DD HH24:MI:SS')",
             "2024-01-31 23:59:58"},
        // Without FX: any punctuation, separators left out, fewer digits, trailing fields left out.
        Case{"KORVA_TO_DATE('31012024', 'DDMMYYYY')", "2024-01-31 00:00:00"},
        Case{"KORVA_TO_DATE('31.01.2024', 'DD/MM/YYYY')", "2024-01-31 00:00:00"},
        Case{"KORVA_TO_DATE('5/3/2024', 'DD/MM/YYYY HH24:MI:SS')", "2024-03-05 00:00:00"},
        // Two-digit years: RR to the nearest century, YY in the current one; four digits pass.
        Case{"KORVA_TO_DATE('5/3/95', 'DD/MM/RR')", "1995-03-05 00:00:00"},
        Case{"KORVA_TO_DATE('5/3/24', 'DD/MM/RR')", "2024-03-05 00:00:00"},
        Case{"KORVA_TO_DATE('5/3/95', 'DD/MM/YY')", "2095-03-05 00:00:00"},
        Case{"KORVA_TO_DATE('31/01/2024', 'DD/MM/RR')", "2024-01-31 00:00:00"},
        // Months by name in the session's language, abbreviated or in full.
        Case{"KORVA_TO_DATE('05-fev-2024', 'DD-MON-YYYY')", "2024-02-05 00:00:00"},
        Case{"KORVA_TO_DATE('05-Fevereiro-2024', 'DD-MON-YYYY')", "2024-02-05 00:00:00"},
        Case{"KORVA_TO_DATE('05-FEB-2024', 'DD-MON-YYYY')", "ORA-01843"},
        Case{"KORVA_TO_DATE('05-FEB-2024', 'DD-MON-YYYY', 'NLS_DATE_LANGUAGE=AMERICAN')",
             "2024-02-05 00:00:00"},
        Case{"KORVA_TO_DATE('Terça-feira, 05/03/2024', 'Day, DD/MM/YYYY')", "2024-03-05 00:00:00"},
        Case{"KORVA_TO_DATE('dia 05/03/2024', '\"dia\" DD/MM/YYYY')", "2024-03-05 00:00:00"},
        // Fields left out: the first day of the current month, midnight.
        Case{"KORVA_TO_DATE('10:30', 'HH24:MI')", "2024-05-01 10:30:00"},
        Case{"KORVA_TO_DATE('2023', 'YYYY')", "2023-05-01 00:00:00"},
        Case{"KORVA_TO_DATE('02:30 PM', 'HH:MI AM')", "2024-05-01 14:30:00"},
        Case{"KORVA_TO_DATE('12:00 AM', 'HH:MI AM')", "2024-05-01 00:00:00"},
        Case{"KORVA_TO_DATE('2460375', 'J')", "2024-03-05 00:00:00"},
        Case{"KORVA_TO_DATE('060 2024', 'DDD YYYY')", "2024-02-29 00:00:00"},
        Case{"KORVA_TO_DATE('01/01/2024', 'FXDD/MM/YYYY')", "2024-01-01 00:00:00"},
        Case{"KORVA_TO_DATE('31/01/2024')", "2024-01-31 00:00:00"},
        Case{"KORVA_TO_DATE(NULL, 'DD/MM/YYYY')", "NULL"},
        // A date where text belongs goes through the session's date format, as in Oracle.
        Case{"KORVA_TO_DATE(" D1 ", 'DD/MM/YYYY')", "2024-03-05 00:00:00"},
        // Oracle's errors, one per rule.
        Case{"KORVA_TO_DATE('31/01/2024 10:00', 'DD/MM/YYYY')", "ORA-01830"},
        Case{"KORVA_TO_DATE('05/03/2024x', 'DD/MM/YYYY')", "ORA-01830"},
        Case{"KORVA_TO_DATE('32/01/2024', 'DD/MM/YYYY')", "ORA-01847"},
        Case{"KORVA_TO_DATE('0/01/2024', 'DD/MM/YYYY')", "ORA-01847"},
        Case{"KORVA_TO_DATE('31/02/2024', 'DD/MM/YYYY')", "ORA-01839"},
        Case{"KORVA_TO_DATE('29/02/2023', 'DD/MM/YYYY')", "ORA-01839"},
        Case{"KORVA_TO_DATE('01/13/2024', 'DD/MM/YYYY')", "ORA-01843"},
        Case{"KORVA_TO_DATE('aa/01/2024', 'DD/MM/YYYY')", "ORA-01858"},
        Case{"KORVA_TO_DATE('05x03/2024', 'DD/MM/YYYY')", "ORA-01861"},
        Case{"KORVA_TO_DATE('dai 05/03/2024', '\"dia\" DD/MM/YYYY')", "ORA-01861"},
        Case{"KORVA_TO_DATE('01/01/0000', 'DD/MM/YYYY')", "ORA-01841"},
        Case{"KORVA_TO_DATE('25:00', 'HH24:MI')", "ORA-01850"},
        Case{"KORVA_TO_DATE('13:00', 'HH:MI')", "ORA-01849"},
        Case{"KORVA_TO_DATE('10:61', 'HH24:MI')", "ORA-01851"},
        Case{"KORVA_TO_DATE('10:10:75', 'HH24:MI:SS')", "ORA-01852"},
        Case{"KORVA_TO_DATE('02:30 XM', 'HH:MI AM')", "ORA-01855"},
        Case{"KORVA_TO_DATE('Foo 05/03/2024', 'DY DD/MM/YYYY')", "ORA-01846"},
        Case{"KORVA_TO_DATE('366 2023', 'DDD YYYY')", "ORA-01848"},
        Case{"KORVA_TO_DATE('1 2024', 'Q YYYY')", "ORA-01820"},
        Case{"KORVA_TO_DATE('01/01/2024', 'DD/MM/YYYY/DD')", "ORA-01810"},
        Case{"KORVA_TO_DATE('01/01/2024', 'DD/MM/YYYYX')", "ORA-01821"},
        Case{"KORVA_TO_DATE('1/1/2024', 'FXDD/MM/YYYY')", "ORA-01862"},
        Case{"KORVA_TO_DATE('01-01-2024', 'FXDD/MM/YYYY')", "ORA-01861"},
        Case{"KORVA_TO_DATE('01/01', 'FXDD/MM/YYYY')", "ORA-01840"}));

// 2024-08-17 14:40:31 is a Saturday.
#define D2 "'2024-08-17 14:40:31'"

INSTANTIATE_TEST_SUITE_P(
    Dates, FunctionCase,
    ::testing::Values(
        // ADD_MONTHS: the last day of a month goes to the last day of the target month.
        Case{"KORVA_ADD_MONTHS('2024-01-31 10:00:00', 1)", "2024-02-29 10:00:00"},
        Case{"KORVA_ADD_MONTHS('2024-02-29 00:00:00', 12)", "2025-02-28 00:00:00"},
        Case{"KORVA_ADD_MONTHS('2023-02-28 00:00:00', 1)", "2023-03-31 00:00:00"},
        Case{"KORVA_ADD_MONTHS('2024-03-15 00:00:00', -3)", "2023-12-15 00:00:00"},
        Case{"KORVA_ADD_MONTHS('2024-03-15 00:00:00', 1.9)", "2024-04-15 00:00:00"},
        Case{"KORVA_ADD_MONTHS(NULL, 1)", "NULL"},
        Case{"KORVA_ADD_MONTHS('9999-12-01 00:00:00', 1)", "ORA-01841"},
        Case{"KORVA_ADD_MONTHS('2024-01-01 00:00:00', 9e15)", "ORA-01841"},
        Case{"KORVA_LAST_DAY('2024-02-10 08:00:00')", "2024-02-29 08:00:00"},
        // MONTHS_BETWEEN: whole months for equal days or two last days, else months of 31 days.
        Case{"KORVA_MONTHS_BETWEEN('2024-02-29 00:00:00', '2024-01-31 00:00:00')", "1"},
        Case{"KORVA_MONTHS_BETWEEN('2024-03-15 00:00:00', '2024-01-15 18:00:00')", "2"},
        Case{"KORVA_MONTHS_BETWEEN('1995-02-02 00:00:00', '1995-01-01 00:00:00')",
             "1.03225806451613"},
        Case{"KORVA_MONTHS_BETWEEN('2024-01-01 12:00:00', '2023-12-31 00:00:00')",
             "0.0483870967741935"},
        Case{"KORVA_MONTHS_BETWEEN('2024-01-01 00:00:00', '2024-03-01 00:00:00')", "-2"},
        Case{"KORVA_NEXT_DAY('2024-03-05 10:00:00', 'SEXTA-FEIRA')", "2024-03-08 10:00:00"},
        Case{"KORVA_NEXT_DAY('2024-03-05 00:00:00', 'ter')", "2024-03-12 00:00:00"},
        Case{"KORVA_NEXT_DAY('2024-03-05 00:00:00', 'FRIDAY')", "ORA-01846"},
        // ROUND/TRUNC of a date to a unit; ROUND goes up from the middle (calendar units: from
        // the 16th, a quarter's second month's 16th, 1 July).
        Case{"KORVA_TRUNC(" D2 ")", "2024-08-17 00:00:00"},
        Case{"KORVA_ROUND(" D2 ")", "2024-08-18 00:00:00"},
        Case{"KORVA_TRUNC(" D2 ", 'MM')", "2024-08-01 00:00:00"},
        Case{"KORVA_ROUND(" D2 ", 'MONTH')", "2024-09-01 00:00:00"},
        Case{"KORVA_TRUNC(" D2 ", 'YYYY')", "2024-01-01 00:00:00"},
        Case{"KORVA_ROUND(" D2 ", 'YEAR')", "2025-01-01 00:00:00"},
        Case{"KORVA_ROUND('2024-06-30 23:59:59', 'YYYY')", "2024-01-01 00:00:00"},
        Case{"KORVA_TRUNC(" D2 ", 'Q')", "2024-07-01 00:00:00"},
        Case{"KORVA_ROUND(" D2 ", 'Q')", "2024-10-01 00:00:00"},
        Case{"KORVA_TRUNC(" D2 ", 'IW')", "2024-08-12 00:00:00"},
        Case{"KORVA_TRUNC(" D2 ", 'DAY')", "2024-08-11 00:00:00"},
        Case{"KORVA_ROUND(" D2 ", 'D')", "2024-08-18 00:00:00"},
        Case{"KORVA_TRUNC(" D2 ", 'WW')", "2024-08-12 00:00:00"},
        Case{"KORVA_TRUNC(" D2 ", 'W')", "2024-08-15 00:00:00"},
        Case{"KORVA_TRUNC(" D2 ", 'HH24')", "2024-08-17 14:00:00"},
        Case{"KORVA_ROUND(" D2 ", 'HH')", "2024-08-17 15:00:00"},
        Case{"KORVA_TRUNC(" D2 ", 'MI')", "2024-08-17 14:40:00"},
        Case{"KORVA_ROUND(" D2 ", 'MI')", "2024-08-17 14:41:00"},
        Case{"KORVA_TRUNC(" D2 ", 'CC')", "2001-01-01 00:00:00"},
        Case{"KORVA_TRUNC('2024-12-30 12:00:00', 'IYYY')", "2024-12-30 00:00:00"},
        Case{"KORVA_TRUNC(" D2 ", NULL)", "NULL"}, Case{"KORVA_TRUNC(" D2 ", 'XX')", "ORA-01821"},
        Case{"KORVA_ROUND('9999-08-01 00:00:00', 'YYYY')", "ORA-01841"}));

// LISTAGG over a small table: keys in both directions with Oracle's NULL placement.
class ListaggTest : public FunctionsTest,
                    public ::testing::WithParamInterface<std::pair<const char*, const char*>> {
protected:
    static void SetUpTestSuite() {
        FunctionsTest::SetUpTestSuite();
        session_->executeNative(
            QStringLiteral("CREATE TABLE ITENS (G INTEGER, V TEXT, A INTEGER, B TEXT, N REAL)"));
        session_->executeNative(QStringLiteral(
            "INSERT INTO ITENS VALUES (1, 'c', 2, 'x', 1.5), (1, 'a', NULL, 'y', NULL), "
            "(1, 'b', 1, 'y', 2), (1, 'd', 2, NULL, NULL), (1, NULL, 0, 'z', NULL), "
            "(2, 'e', 1, NULL, NULL)"));
    }
};

TEST_P(ListaggTest, OrdersAndJoins) {
    EXPECT_EQ(valueOf(QString::fromUtf8(GetParam().first)), QString::fromUtf8(GetParam().second));
}

INSTANTIATE_TEST_SUITE_P(
    Listagg, ListaggTest,
    ::testing::Values(
        std::pair{"SELECT KORVA_LISTAGG(V, ',', 'AL', A) FROM ITENS WHERE G = 1", "b,c,d,a"},
        std::pair{"SELECT KORVA_LISTAGG(V, ',', 'DF', A) FROM ITENS WHERE G = 1", "a,c,d,b"},
        std::pair{"SELECT KORVA_LISTAGG(V, ',', 'DLAF', A, B) FROM ITENS WHERE G = 1", "d,c,b,a"},
        std::pair{"SELECT KORVA_LISTAGG(V, NULL, 'AL', V) FROM ITENS", "abcde"},
        std::pair{"SELECT KORVA_LISTAGG(N, '; ', 'AL', N) FROM ITENS", "1,5; 2"},
        std::pair{"SELECT KORVA_LISTAGG(V, ',', 'AL', V) FROM ITENS WHERE G = 3", "NULL"},
        std::pair{"SELECT KORVA_LISTAGG(V, ',', 'AL', V) FROM ITENS WHERE V IS NULL", "NULL"},
        std::pair{"SELECT group_concat(L, '|') FROM (SELECT KORVA_LISTAGG(V, '+', 'AL', V) L "
                  "FROM ITENS GROUP BY G ORDER BY G)",
                  "a+b+c+d|e"},
        // As an analytic function: the whole partition, and a frame that slides.
        std::pair{"SELECT group_concat(L, '|') FROM (SELECT KORVA_LISTAGG(V, ',', 'AL', V) "
                  "OVER (PARTITION BY G) L FROM ITENS ORDER BY G, V)",
                  "a,b,c,d|a,b,c,d|a,b,c,d|a,b,c,d|a,b,c,d|e"},
        std::pair{"SELECT group_concat(IFNULL(L, '-'), '|') FROM (SELECT KORVA_LISTAGG(V, ',', "
                  "'DL', A) OVER (ORDER BY ROWID ROWS BETWEEN 1 PRECEDING AND CURRENT ROW) L "
                  "FROM ITENS ORDER BY ROWID)",
                  "c|c,a|b,a|d,b|d|e"},
        std::pair{"SELECT KORVA_LISTAGG(V, ',', 'XL', V) FROM ITENS", "ORA-00909"},
        std::pair{"SELECT KORVA_LISTAGG(V, ',', 'AL') FROM ITENS", "ORA-00909"},
        // Over 4000 bytes: 1000 times "abcd" and a separator.
        std::pair{"WITH RECURSIVE R(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM R WHERE I < 1000) "
                  "SELECT KORVA_LISTAGG('abcd', ',', 'AL', I) FROM R",
                  "ORA-01489"},
        std::pair{"WITH RECURSIVE R(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM R WHERE I < 800) "
                  "SELECT length(KORVA_LISTAGG('abcd', ',', 'AL', I)) FROM R",
                  "3999"}));

// End to end: Oracle SQL through the translator, in the session the suite's NLS procedure set up.
class OracleFunctionsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        session_->execute(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"));
        session_->setClockFixed(rtl::DateTime::fromParts(2024, 8, 17, 14, 40, 31));
    }
};

TEST_F(OracleFunctionsTest, ConversionsAndDatesRunUnderTheSessionsNls) {
    const struct {
        const char* sql;
        const char* expected;
    } cases[] = {
        {"SELECT TO_CHAR(1234.5, 'FM9G999D00') FROM DUAL", "1.234,50"},
        {"SELECT TO_CHAR(TO_NUMBER('1.234,5', '9G999D9') * 2, 'FM99999D0') FROM DUAL", "2469,0"},
        {"SELECT TO_CHAR(SYSDATE, 'FMDay, DD \"de\" Month \"de\" YYYY') FROM DUAL",
         "Sábado, 17 de Agosto de 2024"},
        {"SELECT TO_CHAR(SYSDATE, 'Dy', 'NLS_DATE_LANGUAGE = AMERICAN') FROM DUAL", "Sat"},
        {"SELECT TO_CHAR(TRUNC(SYSDATE, 'MM'), 'DD/MM/YYYY HH24:MI') FROM DUAL",
         "01/08/2024 00:00"},
        {"SELECT TO_CHAR(ROUND(SYSDATE, 'YYYY'), 'DD/MM/YYYY') FROM DUAL", "01/01/2025"},
        {"SELECT TO_CHAR(ADD_MONTHS(LAST_DAY(SYSDATE), -6), 'DD/MM/YYYY') FROM DUAL", "29/02/2024"},
        {"SELECT INSTR('CORPORATE FLOOR', 'OR', -3, 2) FROM DUAL", "2"},
        {"SELECT LPAD('7', 3, '0') || RPAD('ab', 4, '*') FROM DUAL", "007ab**"},
        {"SELECT REPLACE('a-b-c', '-') || TRANSLATE('a-b_c', '-_', '  ') FROM DUAL", "abca b c"},
        {"SELECT INITCAP('JOÃO da silva') FROM DUAL", "João Da Silva"},
        {"SELECT LTRIM('xxabcxx', 'x') || '|' || RTRIM('xxabcxx', 'x') FROM DUAL", "abcxx|xxabc"},
        {"SELECT CONCAT('a', NULL) || LENGTH('ação') || CHR(65) || ASCII('A') FROM DUAL", "a4A65"},
        {"SELECT GREATEST('10', 9) || LEAST(3, 1, 2) FROM DUAL", "91"},
        {"SELECT MONTHS_BETWEEN(TO_DATE('31/03/2024', 'DD/MM/YYYY'), "
         "TO_DATE('29/02/2024', 'DD/MM/YYYY')) FROM DUAL",
         "1"},
        {"SELECT TO_CHAR(NEXT_DAY(SYSDATE, 'SEGUNDA-FEIRA'), 'DD/MM/YYYY') FROM DUAL",
         "19/08/2024"},
        {"SELECT TO_DATE('31/02/2024', 'DD/MM/YYYY') FROM DUAL",
         "ORA-01839: date not valid for month specified"},
        {"SELECT TO_CHAR(SYSDATE, 'DD/XX') FROM DUAL", "ORA-01821: date format not recognized"},
    };
    for (const auto& c : cases) {
        const QString sql = QString::fromUtf8(c.sql);
        const QString expected = QString::fromUtf8(c.expected);
        if (expected.startsWith(QLatin1String("ORA-")))
            EXPECT_EQ(errorOf(sql), expected) << c.sql;
        else
            EXPECT_EQ(scalar(sql).toString(), expected) << c.sql;
    }
}

TEST_F(OracleFunctionsTest, ListaggAndTrimRunAsOracleWritesThem) {
    EXPECT_EQ(scalar(QStringLiteral("SELECT LISTAGG(NOME, ', ') WITHIN GROUP (ORDER BY ATIVO, "
                                    "CODIGO_ALMOXARIFADO DESC) FROM KORVA_MAT.ALMOXARIFADO"))
                  .toString(),
              QStringLiteral("Obra Norte, Centro de Distribuição, Central"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT TRIM(LEADING '0' FROM '00120') FROM DUAL")).toString(),
              QStringLiteral("120"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT TRIM('  a b  ') || '|' FROM DUAL")).toString(),
              QStringLiteral("a b|"));
}

// LAG, LEAD, RANK, DENSE_RANK and FIRST_VALUE are SQLite's own window functions.
TEST_F(OracleFunctionsTest, AnalyticFunctionsGiveOraclesRows) {
    const auto rs = session_->execute(QStringLiteral(
        "SELECT CODIGO_ALMOXARIFADO, LAG(NOME) OVER (ORDER BY CODIGO_ALMOXARIFADO) ANTERIOR, "
        "LEAD(NOME, 1, '-') OVER (ORDER BY CODIGO_ALMOXARIFADO) PROXIMO, "
        "RANK() OVER (ORDER BY ATIVO DESC) R, DENSE_RANK() OVER (ORDER BY ATIVO DESC) DR, "
        "FIRST_VALUE(NOME) OVER (PARTITION BY ATIVO ORDER BY CODIGO_ALMOXARIFADO) PRIMEIRO "
        "FROM KORVA_MAT.ALMOXARIFADO ORDER BY 1"));
    QStringList rows;
    for (const auto& row : rs.rows) {
        QStringList cells;
        for (const Variant& v : row)
            cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
        rows << cells.join(u'|');
    }
    EXPECT_EQ(rows, QStringList({
                        QStringLiteral("1|NULL|Obra Norte|1|1|Central"),
                        QStringLiteral("2|Central|Centro de Distribuição|3|2|Obra Norte"),
                        QStringLiteral("3|Obra Norte|-|1|1|Central"),
                    }));
}

} // namespace
} // namespace korva::suitedb::test
