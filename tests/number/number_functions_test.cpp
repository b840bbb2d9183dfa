// The engine's exact NUMBER functions, called natively as the translated statements call them.
#include "suitedb/engine/server_catalog.h"
#include "suitedb/engine/server_error.h"
#include "suitedb/engine/server_session.h"
#include "tests/support/qt_printers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace korva::suitedb::test {
namespace {

using rtl::Variant;

// One suite database and session for every case here; a case that changes NLS restores it.
class NumberFunctions : public ::testing::Test {
protected:
    // The order counts: the database file has to exist before a session opens it, and the session
    // is given the catalog, so both come first.
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        const QString path = dir_->filePath(QStringLiteral("suite.db"));
        createDatabase(path);
        catalog_ = new ServerCatalog;
        // release() takes the session out of its smart pointer, so TearDownTestSuite has to delete
        // it.
        session_ = ServerSession::openAsOwner(path, catalog_).release();
    }
    // The session goes first, as it was opened on the catalog and on a file in the directory. The
    // directory goes last, because its destructor removes the files.
    static void TearDownTestSuite() {
        delete session_;
        delete catalog_;
        delete dir_;
    }
    // This also runs after a case that an ASSERT ended early, so a decimal comma does not reach
    // the next case.
    void TearDown() override { session_->setNls(NlsSettings()); }

    // The text is SQLite's own dialect, with typeof, WITH RECURSIVE and TEMP tables. A ServerError
    // passes through to the caller.
    static data::ResultSet run(const char* sql, const std::vector<data::BoundParam>& binds = {}) {
        return session_->executeNative(QString::fromUtf8(sql), binds);
    }
    // A statement that succeeds gives "no error", which equals none of the expected ORA messages.
    // An exception of another type is not caught and fails the case.
    static QString errorOf(const char* sql, const std::vector<data::BoundParam>& binds = {}) {
        try {
            run(sql, binds);
        } catch (const ServerError& e) {
            return e.message();
        }
        return QStringLiteral("no error");
    }
    // Both separators change together, so that comma and point do not share a role. The setting
    // lasts until TearDown, which is why the cases call this after their tables, whose texts are
    // written with a point.
    static void useDecimalComma() {
        NlsSettings nls;
        nls.decimalSeparator = u',';
        nls.groupSeparator = u'.';
        session_->setNls(nls);
    }

    // The members are static because the suite's set-up and tear-down are static, and GoogleTest
    // makes a new fixture object for each case.
    static inline QTemporaryDir* dir_ = nullptr;
    static inline ServerCatalog* catalog_ = nullptr;
    static inline ServerSession* session_ = nullptr;
};

// Each expression must equal the expected SQLite literal exactly (no tolerance) and have its
// storage class: an integer result is an INTEGER, any other a REAL.
TEST_F(NumberFunctions, ComputeInDecimal) {
    // Some rows need a word. REMAINDER goes to the nearest multiple: 11 / 4 is 2.75, so 11 - 12 =
    // -1, and -10 / 4 is a tie that goes to the even -2, leaving -2. The inner _EXACT calls carry
    // digits a double would lose: 123456789012345678 leaves 1 when divided by 7 and 1000 leaves 6,
    // so the MOD of their product must be 6. Expected values past 64 bits end in .0 because they
    // are REAL.
    const struct {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"KORVA_DATE_ADD(0.1, 0.2)", "0.3"},
        {"KORVA_DATE_SUB(0.3, 0.1)", "0.2"},
        {"KORVA_DATE_ADD(0.1, 0.9)", "1"},
        {"KORVA_NUM_MUL(1.15, 3)", "3.45"},
        {"KORVA_NUM_MUL(-0.1, 0.1)", "-0.01"},
        {"KORVA_NUM_DIV(7, 2)", "3.5"},
        {"KORVA_NUM_DIV(6, 0.5)", "12"},
        {"KORVA_NUM_DIV(1, 3)", "0.3333333333333333"},
        {"KORVA_ROUND(2.675, 2)", "2.68"},
        {"KORVA_ROUND(KORVA_NUM_MUL(3, 0.145), 2)", "0.44"},
        {"KORVA_ROUND(1.005, 2)", "1.01"},
        {"KORVA_ROUND(-2.5)", "-3"},
        {"KORVA_ROUND(1234.5678, -2)", "1200"},
        {"KORVA_ROUND(2.675, 2.9)", "2.68"}, // places are truncated
        {"KORVA_ROUND('2.675', '2')", "2.68"},
        {"KORVA_TRUNC(-1.5)", "-1"},
        {"KORVA_TRUNC(2.789, 1)", "2.7"},
        {"KORVA_TRUNC(-1234.5678, -2)", "-1200"},
        {"KORVA_TO_NUMBER(' 12.50 ')", "12.5"},
        {"KORVA_TO_NUMBER('1e3')", "1000"},
        // Integers beyond 2^53 stay exact; beyond 64 bits the library carries them.
        {"KORVA_NUM_MUL(3037000499, 3037000499)", "9223372030926249001"},
        {"KORVA_DATE_ADD(9007199254740992, 1)", "9007199254740993"},
        {"KORVA_DATE_ADD(9223372036854775807, 1)", "9223372036854775808.0"},
        {"KORVA_NUM_MUL(4611686018427387904, 2)", "9223372036854775808.0"},
        {"KORVA_DATE_SUB(-9223372036854775807, 2)", "-9223372036854775809.0"},
        // The whole-number functions on every digit, where a double has only 53 bits.
        {"KORVA_MOD(1000000000000006, 7)", "5"},
        {"KORVA_MOD(123456789012345678, 10)", "8"},
        {"KORVA_MOD(-7, 3)", "-1"},
        {"KORVA_MOD(7.5, -2)", "1.5"},
        {"KORVA_MOD(5, 0)", "5"},
        {"KORVA_MOD(KORVA_NUM_MUL_EXACT(123456789012345678, 1000), 7)", "6"},
        {"KORVA_ABS(-9223372036854775807)", "9223372036854775807"},
        {"KORVA_ABS(-0.5)", "0.5"},
        {"KORVA_SIGN(-123456789012345678)", "-1"},
        {"KORVA_SIGN(0.0)", "0"},
        {"KORVA_FLOOR(-1.2)", "-2"},
        {"KORVA_FLOOR(KORVA_DATE_ADD_EXACT(123456789012345678, 0.5))", "123456789012345678"},
        {"KORVA_FLOOR(-2)", "-2"},
        {"KORVA_CEIL(1.2)", "2"},
        {"KORVA_CEIL(-1.8)", "-1"},
        {"KORVA_CEIL(KORVA_DATE_ADD_EXACT(123456789012345677, 0.5))", "123456789012345678"},
        {"KORVA_POWER(3, 39)", "4052555153018976267"},
        {"KORVA_REMAINDER(11, 4)", "-1"},
        {"KORVA_REMAINDER(-10, 4)", "-2"},
        {"KORVA_REMAINDER(KORVA_NUM_MUL_EXACT(123456789012345678, 1000), 7)", "-1"},
        {"KORVA_BITAND(9223372036854775807, -2)", "9223372036854775806"},
        {"KORVA_BITAND(KORVA_NUM_MUL_EXACT(-9223372036854775807, 4), -1)",
         "-36893488147419103228.0"},
        {"KORVA_POWER(-7, 20)", "79792266297612001"},
        {"KORVA_POWER(-2, 3)", "-8"},
        {"KORVA_POWER(2, -2)", "0.25"},
        {"KORVA_POWER(1.1, 2)", "1.21"},
        {"KORVA_POWER(10, 125)", "1e125"},
        {"KORVA_POWER(0.5, 1000)", "0"},
        {"KORVA_POWER(-1, 1e30)", "1"},
        {"KORVA_POWER(0, 0)", "1"},
        {"KORVA_POWER(4, 0.5)", "2"},
    };
    for (const auto& c : cases) {
        // The expression appears three times in the statement: compared by value, compared by
        // storage class, and plain, for the failure message.
        const QString sql =
            QStringLiteral("SELECT %1 = %2, typeof(%1) = typeof(%2), %1")
                .arg(QString::fromUtf8(c.expression), QString::fromUtf8(c.expected));
        const auto rs = session_->executeNative(sql);
        EXPECT_EQ(rs.rows[0][0].toInt64(), 1)
            << c.expression << " gave " << rs.rows[0][2].toString().toStdString();
        // SQLite finds 1 = 1.0 true, so the comparison by value alone would let a REAL pass where
        // an INTEGER is due.
        EXPECT_EQ(rs.rows[0][1].toInt64(), 1) << c.expression << " storage class";
    }
}

TEST_F(NumberFunctions, ReadBackGivesTheDecimalsValue) {
    // 1/3*3 is 0.9999999999999999 as stored; read back, as 15 digits, it is 1, as Oracle's
    // 40-digit value read as a double is.
    const auto rs = run("SELECT KORVA_NUM_MUL(KORVA_NUM_DIV(1, 3), 3), KORVA_NUM_DIV(2, 3), "
                        "KORVA_NUM_MUL(3037000499, 3037000499), KORVA_DATE_ADD(0.1, 0.2)");
    EXPECT_EQ(rs.rows[0][0].toDouble(), 1.0);
    // A REAL result is read back with 15 digits, so two thirds ends in 7 at the fifteenth place.
    EXPECT_EQ(rs.rows[0][1].toDouble(), 0.666666666666667);
    // An INTEGER is not shortened that way: all 19 digits have to survive the reading.
    EXPECT_EQ(rs.rows[0][2].toInt64(), 9223372030926249001);
    EXPECT_EQ(rs.rows[0][3].toDouble(), 0.3);
}

TEST_F(NumberFunctions, NullsTextsAndErrors) {
    const Variant null = Variant::null();
    // A null operand decides the result before the other one is looked at, so null divided by 0 is
    // NULL and not ORA-01476. An empty text counts as null, as in Oracle.
    const struct {
        const char* sql;
        Variant a;
        const char* outcome; // "NULL", a value's text, or the error
    } cases[] = {
        {"SELECT KORVA_NUM_MUL(:A, 2)", null, "NULL"},
        {"SELECT KORVA_NUM_DIV(:A, 0)", null, "NULL"},
        {"SELECT KORVA_NUM_DIV(1, :A)", Variant::fromUString(QString()), "NULL"},
        {"SELECT KORVA_ROUND(2.5, :A)", null, "NULL"},
        {"SELECT KORVA_TO_NUMBER(:A)", Variant::fromUString(QString()), "NULL"},
        {"SELECT KORVA_DATE_ADD(:A, 0.2)", Variant::fromUString(QStringLiteral("0.1")), "0.3"},
        {"SELECT KORVA_NUM_DIV(1, :A)", Variant::fromInteger(0),
         "ORA-01476: divisor is equal to zero"},
        {"SELECT KORVA_NUM_DIV(1, :A)", Variant::fromDouble(0.0),
         "ORA-01476: divisor is equal to zero"},
        {"SELECT KORVA_NUM_MUL(:A, 2)", Variant::fromUString(QStringLiteral("abc")),
         "ORA-01722: invalid number"},
        {"SELECT KORVA_DATE_SUB(1, :A)", Variant::fromUString(QStringLiteral("1,5")),
         "ORA-01722: invalid number"},
        {"SELECT KORVA_TO_NUMBER(:A)", Variant::fromUString(QStringLiteral("12a")),
         "ORA-01722: invalid number"},
        {"SELECT KORVA_NUM_MUL(:A, 2)",
         Variant::fromDate(rtl::DateTime::fromParts(2024, 1, 31, 10, 0, 0)),
         "ORA-00932: inconsistent datatypes: expected NUMBER got DATE"},
        {"SELECT KORVA_NUM_MUL(:A, 1e300)", Variant::fromDouble(1e300),
         "ORA-01426: numeric overflow"},
        {"SELECT KORVA_MOD(:A, 2)", null, "NULL"},
        {"SELECT KORVA_ABS(:A)", Variant::fromUString(QString()), "NULL"},
        {"SELECT KORVA_FLOOR(:A)", Variant::fromUString(QStringLiteral("-2.5")), "-3"},
        {"SELECT KORVA_MOD(:A, 2)", Variant::fromUString(QStringLiteral("x")),
         "ORA-01722: invalid number"},
        {"SELECT KORVA_CEIL(:A)",
         Variant::fromDate(rtl::DateTime::fromParts(2024, 1, 31, 10, 0, 0)),
         "ORA-00932: inconsistent datatypes: expected NUMBER got DATE"},
        {"SELECT KORVA_POWER(10, :A)", Variant::fromInteger(126), "ORA-01426: numeric overflow"},
        {"SELECT KORVA_POWER(2, :A)", Variant::fromDouble(1e30), "ORA-01426: numeric overflow"},
        {"SELECT KORVA_POWER(0.1, :A)", Variant::fromInteger(-200), "ORA-01426: numeric overflow"},
        {"SELECT KORVA_POWER(:A, 0.5)", Variant::fromInteger(-4),
         "ORA-01428: argument '-4' is out of range"},
        {"SELECT KORVA_POWER(0, :A)", Variant::fromInteger(-1),
         "ORA-01428: argument '0' is out of range"},
    };
    // Whatever happens becomes one string, a value's text, NULL or the error message, so a single
    // column can hold the expected outcome.
    for (const auto& c : cases) {
        QString got;
        try {
            // The operand is bound and not written into the SQL, so the function meets the
            // variant's own type: integer 0, double 0.0, a text or a date.
            const Variant v = run(c.sql, {{QStringLiteral("A"), c.a}}).rows[0][0];
            got = v.isNull() ? QStringLiteral("NULL") : v.toString();
        } catch (const ServerError& e) {
            got = e.message();
        }
        EXPECT_EQ(got, QString::fromUtf8(c.outcome)) << c.sql;
    }
    useDecimalComma();
    // Just the quoted text follows the NLS setting; the literals 0.2 and 0.3 are SQL numbers and
    // keep their point.
    EXPECT_EQ(run("SELECT KORVA_DATE_ADD('0,1', 0.2) = 0.3").rows[0][0].toInt64(), 1);
    // The point is now the group separator, yet the conversion does not skip it.
    EXPECT_EQ(errorOf("SELECT KORVA_TO_NUMBER('0.1')"),
              QStringLiteral("ORA-01722: invalid number"));
}

TEST_F(NumberFunctions, FitNumberRoundsToTheScaleAndRefusesTooManyDigits) {
    const char* tooLarge =
        "ORA-01438: value larger than specified precision allowed for this column";
    // The value is rounded to the scale first and its digits are counted afterwards. With (5, 2),
    // -999.994 becomes -999.99 and fits. With (5, -2), 1234567 becomes 12346 hundreds, five
    // digits, but 12345678 becomes 123457 hundreds, six. With (2, 4), 0.00123 becomes 12 units of
    // 0.0001 and fits, whereas 0.01 is 100 such units and does not.
    const struct {
        const char* value;
        const char* precision;
        const char* scale;
        const char* outcome; // the stored value's SQLite literal, or the error
    } cases[] = {
        {"123.456", "5", "2", "123.46"},
        {"-999.994", "5", "2", "-999.99"},
        {"999.995", "5", "2", tooLarge}, // rounds to 1000.00: six digits
        {"0", "5", "2", "0"},
        {"12345", "5", "NULL", "12345"},
        {"123456", "5", "NULL", tooLarge},
        {"1.5", "5", "NULL", "2"},   // NUMBER(5) has scale 0
        {"-2.5", "NULL", "0", "-3"}, // INTEGER
        {"1.23456789", "NULL", "NULL", "1.23456789"},
        {"1e100", "NULL", "NULL", "1e100"},
        {"12345", "5", "-2", "12300"},
        {"1234567", "5", "-2", "1234600"},
        {"12345678", "5", "-2", tooLarge},
        {"0.00123", "2", "4", "0.0012"},
        {"0.01", "2", "4", tooLarge},
        {"'12.5'", "5", "2", "12.5"},
        {"'x'", "5", "2", "ORA-01722: invalid number"},
        {"NULL", "5", "2", "NULL"},
    };
    for (const auto& c : cases) {
        // The arguments are pasted in as SQL text, so the word NULL becomes a real null and the
        // quoted values stay texts.
        const QString fit =
            QStringLiteral("KORVA_FIT_NUMBER(%1, %2, %3, 'KORVA.T.C')")
                .arg(QLatin1String(c.value), QLatin1String(c.precision), QLatin1String(c.scale));
        const QString outcome = QString::fromUtf8(c.outcome);
        // An error stops the statement, so these rows are judged by the message and not by a
        // comparison inside SQL.
        if (outcome.startsWith(QLatin1String("ORA-"))) {
            // The temporary byte array lives until the whole expression ends, so the pointer stays
            // valid during the call.
            EXPECT_EQ(errorOf(QStringLiteral("SELECT %1").arg(fit).toUtf8().constData()), outcome)
                << c.value;
            continue;
        }
        // IS is used because NULL = NULL gives null in SQLite, and the row that expects NULL could
        // then not yield 1.
        const auto rs = session_->executeNative(
            QStringLiteral("SELECT %1 IS %2, typeof(%1) = typeof(%2)").arg(fit, outcome));
        EXPECT_EQ(rs.rows[0][0].toInt64(), 1)
            << c.value << " (" << c.precision << ", " << c.scale << ")";
        EXPECT_EQ(rs.rows[0][1].toInt64(), 1) << c.value << " storage class";
    }
    useDecimalComma();
    // With the comma the text means 12.345; the third decimal is a half and rounds away from zero
    // to 12.35.
    EXPECT_EQ(run("SELECT KORVA_FIT_NUMBER('12,345', 5, 2, 'KORVA.T.C')").rows[0][0].toDouble(),
              12.35);
}

TEST_F(NumberFunctions, FitTextCountsCharactersAndNamesTheColumn) {
    // A number is judged by the length of its text: 1000 has four characters and breaks a maximum
    // of 3. That text has no zero before the point, so 0.5 is stored as .5.
    const struct {
        Variant value;
        int maximum;
        const char* outcome; // the stored text, NULL, or the error
    } cases[] = {
        {Variant::fromUString(QStringLiteral("abc")), 3, "abc"},
        {Variant::fromUString(QStringLiteral("Ação")), 4, "Ação"}, // 4 characters, 6 bytes
        {Variant::fromUString(QStringLiteral("abcd")), 3,
         "ORA-12899: value too large for column \"KORVA_MAT\".\"MATERIAL\".\"NOME\" (actual: 4, "
         "maximum: 3)"},
        {Variant::fromUString(QStringLiteral("Açãoé")), 4,
         "ORA-12899: value too large for column \"KORVA_MAT\".\"MATERIAL\".\"NOME\" (actual: 5, "
         "maximum: 4)"},
        {Variant::fromDouble(0.5), 10, ".5"},
        {Variant::fromDouble(-0.25), 10, "-.25"},
        {Variant::fromInteger(100), 3, "100"},
        {Variant::fromInteger(1000), 3,
         "ORA-12899: value too large for column \"KORVA_MAT\".\"MATERIAL\".\"NOME\" (actual: 4, "
         "maximum: 3)"},
        {Variant::null(), 3, "NULL"},
        {Variant::fromUString(QString()), 3, "NULL"},
    };
    for (const auto& c : cases) {
        QString got;
        try {
            // The column is passed as one dotted name, and the error message quotes its three
            // parts separately.
            const Variant v = run("SELECT KORVA_FIT_TEXT(:V, :N, 'KORVA_MAT.MATERIAL.NOME')",
                                  {{QStringLiteral("V"), c.value},
                                   {QStringLiteral("N"), Variant::fromInteger(c.maximum)}})
                                  .rows[0][0];
            got = v.isNull() ? QStringLiteral("NULL") : v.toString();
        } catch (const ServerError& e) {
            got = e.message();
        }
        EXPECT_EQ(got, QString::fromUtf8(c.outcome)) << c.value.toString().toStdString();
    }
    useDecimalComma();
    // Turning a number into text follows the session's decimal separator, although the SQL literal
    // has a point.
    EXPECT_EQ(run("SELECT KORVA_FIT_TEXT(12.25, 10, 'KORVA.T.C')").rows[0][0].toString(),
              QStringLiteral("12,25"));
}

// A million cents: SQLite's own SUM drifts off 10000; the decimal accumulators do not, as an
// aggregate or as the running window of the movement report.
TEST_F(NumberFunctions, SumOfAMillionCentsIsExact) {
    // This prefix makes the rows 1 to 1000000 without a table and is shared by both statements.
    const char* cents =
        "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 1000000) ";
    // The joined string is a temporary that lives until run returns, so c_str() can be passed
    // directly.
    const auto aggregate =
        run((std::string(cents) + "SELECT KORVA_SUM(0.01) = 10000, typeof(KORVA_SUM(0.01)), "
                                  "KORVA_AVG(0.01) = 0.01, SUM(0.01) = 10000 FROM N")
                .c_str());
    EXPECT_EQ(aggregate.rows[0][0].toInt64(), 1);
    // The total is whole and therefore stored as an INTEGER, although each addend is a REAL.
    EXPECT_EQ(aggregate.rows[0][1].toString(), QStringLiteral("integer"));
    EXPECT_EQ(aggregate.rows[0][2].toInt64(), 1);
    EXPECT_EQ(aggregate.rows[0][3].toInt64(), 0); // the fault the accumulators mend
    // The running total is checked at each row, so a drift in the middle lowers the count even if
    // the last total is right. Dividing by 100.0 matters: with 100, SQLite would divide whole
    // numbers and drop the cents.
    const auto window = run((std::string(cents) +
                             "SELECT COUNT(*) FROM (SELECT I, KORVA_SUM(0.01) OVER (ORDER BY I "
                             "ROWS UNBOUNDED PRECEDING) S FROM N) WHERE S = I / 100.0")
                                .c_str());
    EXPECT_EQ(window.rows[0][0].toInt64(), 1000000);
}

TEST_F(NumberFunctions, SumAndAvgAsAggregatesAndWindows) {
    // X has no declared type, so SQLite keeps each value in the class it is given: REAL, INTEGER
    // and, further down, text.
    run("CREATE TEMP TABLE V (G INTEGER, I INTEGER, X)");
    // Group 1 has a repeated value and a NULL, group 2 leaves the 64-bit range at its second row
    // and returns at the third, and group 3 has nothing but a NULL.
    run("INSERT INTO V VALUES (1, 1, 0.1), (1, 2, 0.2), (1, 3, 0.3), (1, 4, NULL), (1, 5, 0.1), "
        "(2, 1, 9223372036854775807), (2, 2, 9223372036854775807), (2, 3, -9223372036854775807), "
        "(3, 1, NULL)");
    const auto grouped =
        run("SELECT G, KORVA_SUM(X), KORVA_AVG(X), KORVA_SUM(DISTINCT X), "
            "KORVA_SUM(X) = 0.7, KORVA_AVG(X) = 0.175 FROM V GROUP BY G ORDER BY G");
    ASSERT_EQ(grouped.rows.size(), 3u);
    // DISTINCT drops the second 0.1, so the sum is 0.1 + 0.2 + 0.3.
    EXPECT_EQ(grouped.rows[0][3].toDouble(), 0.6);
    EXPECT_EQ(grouped.rows[0][4].toInt64(), 1);
    // The NULL is not counted: 0.7 is divided by four values, not five.
    EXPECT_EQ(grouped.rows[0][5].toInt64(), 1);
    // Past 64 bits and back: SQLite's SUM stops with "integer overflow" here.
    EXPECT_EQ(grouped.rows[1][1].toInt64(), 9223372036854775807);
    EXPECT_TRUE(grouped.rows[2][1].isNull()); // only NULLs: NULL, as Oracle's SUM
    EXPECT_TRUE(grouped.rows[2][2].isNull());
    // Without GROUP BY an aggregate gives one row even when WHERE lets none through, so rows[0]
    // exists and its sum is null.
    EXPECT_TRUE(run("SELECT KORVA_SUM(X), KORVA_AVG(X) FROM V WHERE 0").rows[0][0].isNull());

    // A moving frame removes rows through the inverse step: the sums stay exact.
    const auto moving =
        run("SELECT I, KORVA_SUM(X) OVER W = S, KORVA_AVG(X) OVER W FROM (SELECT V.*, "
            "CASE I WHEN 1 THEN 0.1 WHEN 2 THEN 0.3 WHEN 3 THEN 0.5 WHEN 4 THEN 0.3 ELSE 0.1 END S "
            "FROM V WHERE G = 1) WINDOW W AS (ORDER BY I ROWS BETWEEN 1 PRECEDING AND CURRENT ROW) "
            "ORDER BY I");
    // The frame holds the current row and the one before it, so the sums are 0.1, 0.3, 0.5, 0.3
    // and 0.1. The fourth is 0.3 plus a NULL, the fifth a NULL plus 0.1. The size must be right
    // before the rows are indexed below.
    ASSERT_EQ(moving.rows.size(), 5u);
    for (const auto& row : moving.rows)
        EXPECT_EQ(row[1].toInt64(), 1) << "row " << row[0].toInt64();
    EXPECT_EQ(moving.rows[2][2].toDouble(), 0.25);
    EXPECT_EQ(moving.rows[3][2].toDouble(), 0.3); // one value and a NULL in the frame

    // This frame just grows. The total is 0.6 after the third row, the NULL leaves it there, and
    // the fifth row makes it 0.7.
    const auto partitioned = run("SELECT G, I, KORVA_SUM(X) OVER (PARTITION BY G ORDER BY I ROWS "
                                 "UNBOUNDED PRECEDING) FROM V WHERE G = 1 ORDER BY I");
    EXPECT_EQ(partitioned.rows[2][2].toDouble(), 0.6);
    EXPECT_EQ(partitioned.rows[4][2].toDouble(), 0.7);

    // SQLite's SUM would take this text as 0; here it has to be an error, as an aggregate and as a
    // window. The row comes last because sums over the whole table fail once it is in.
    run("INSERT INTO V VALUES (4, 1, 'abc')");
    EXPECT_EQ(errorOf("SELECT KORVA_SUM(X) FROM V"), QStringLiteral("ORA-01722: invalid number"));
    EXPECT_EQ(errorOf("SELECT KORVA_AVG(X) OVER (ORDER BY G, I) FROM V"),
              QStringLiteral("ORA-01722: invalid number"));
    // The session is shared by the suite, so a temporary table would otherwise outlive this case.
    run("DROP TABLE V");
}

} // namespace
} // namespace korva::suitedb::test
