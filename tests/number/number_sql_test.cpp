// Exact NUMBER end to end: Oracle statements through the emitter onto the decimal functions.
#include "suitedb/engine/server_catalog.h"
#include "suitedb/engine/server_error.h"
#include "suitedb/engine/server_session.h"
#include "tests/support/qt_printers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace korva::suitedb::test {
namespace {

using rtl::Variant;

// One database for the file; each case empties the table it writes.
class NumberSql : public ::testing::Test {
protected:
    // Runs once before the first case. Each piece needs the one before it: folder, database file,
    // catalog, then the session opened on both.
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        const QString path = dir_->filePath(QStringLiteral("suite.db"));
        createDatabase(path);
        catalog_ = new ServerCatalog;
        // release() takes the session out of its smart pointer, so session_ owns it and
        // TearDownTestSuite has to delete it.
        session_ = ServerSession::openAsOwner(path, catalog_).release();
        session_->executeScript(QStringLiteral(R"(
            CREATE TABLE KORVA.VALORES (ID NUMBER(9), N NUMBER, P NUMBER(5,2), I INTEGER,
                                        T VARCHAR2(4), C CHAR(3));
            CREATE TABLE KORVA.CENTAVOS (ID NUMBER(9), V NUMBER(15,2));
        )"));
        // Ten thousand cents, where SQLite's own SUM gives 100.00000000000175.
        session_->executeNative(
            QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE "
                           "I < 10000) INSERT INTO KORVA__CENTAVOS SELECT I, 0.01 FROM N"));
    }
    // Undone in reverse: the session goes before the catalog it was opened with, and the folder
    // last, since deleting it removes the database file.
    static void TearDownTestSuite() {
        delete session_;
        delete catalog_;
        delete dir_;
    }
    // Only VALORES is emptied. CENTAVOS is filled once and then only read; a case that wrote to it
    // would change the sums expected here.
    void SetUp() override { session_->execute(QStringLiteral("DELETE FROM KORVA.VALORES")); }
    // The session is shared, so separators set by one case would otherwise still hold in the next.
    void TearDown() override { session_->setNls(NlsSettings()); }

    // No row at all and a null in the first row both come back as null.
    static Variant scalar(const QString& sql) {
        const auto rs = session_->execute(sql);
        return rs.rows.empty() ? Variant::null() : rs.rows.front().front();
    }
    // The value of the first column, or the error's message.
    static QString outcome(const char* sql) {
        try {
            const Variant v = scalar(QString::fromUtf8(sql));
            return v.isNull() ? QStringLiteral("NULL") : v.toString();
        } catch (const ServerError& e) {
            return e.message();
        }
    }

    static inline QTemporaryDir* dir_ = nullptr;
    static inline ServerCatalog* catalog_ = nullptr;
    static inline ServerSession* session_ = nullptr;
};

// Comparisons stand in the WHERE clause, so the engine itself decides them before any value is
// turned into text. With binary doubles 0.1 + 0.2 is 0.30000000000000004 and the count would be 0.
TEST_F(NumberSql, QueriesComputeInDecimal) {
    // 3 * 0.145 is exactly 0.435, which rounds to 0.44, and 9007199254740993 is 2^53 + 1, the
    // first whole number a double cannot hold. In the running sum row ID has added ID cents, so
    // all 10000 rows match only if every partial sum is exact.
    const struct {
        const char* sql;
        const char* outcome; // the value as text, NULL, or the error
    } cases[] = {
        {"SELECT COUNT(*) FROM DUAL WHERE 0.1 + 0.2 = 0.3", "1"},
        {"SELECT COUNT(*) FROM DUAL WHERE 1.15 * 3 = 3.45", "1"},
        {"SELECT COUNT(*) FROM DUAL WHERE 0.3 - 0.1 = 0.2", "1"},
        {"SELECT ROUND(2.675, 2) FROM DUAL", "2.68"},
        {"SELECT ROUND(3 * 0.145, 2) FROM DUAL", "0.44"},
        {"SELECT TRUNC(-1.5) FROM DUAL", "-1"},
        {"SELECT 1 / 3 * 3 FROM DUAL", "1"},
        {"SELECT 7 / 2 FROM DUAL", "3.5"},
        {"SELECT 9007199254740993 + 0 FROM DUAL", "9007199254740993"},
        {"SELECT 1 / 0 FROM DUAL", "ORA-01476: divisor is equal to zero"},
        {"SELECT 'abc' * 1 FROM DUAL", "ORA-01722: invalid number"},
        {"SELECT NVL(1 + '', -1) FROM DUAL", "-1"},
        {"SELECT NVL(SUM(N), -1) FROM KORVA.VALORES", "-1"},
        {"SELECT SUM(V) FROM KORVA.CENTAVOS", "100"},
        {"SELECT COUNT(*) FROM (SELECT SUM(V) S, AVG(V) A FROM KORVA.CENTAVOS) WHERE S = 100 "
         "AND A = 0.01",
         "1"},
        {"SELECT COUNT(*) FROM (SELECT ID, SUM(V) OVER (ORDER BY ID ROWS UNBOUNDED PRECEDING) S "
         "FROM KORVA.CENTAVOS) WHERE S = ID / 100",
         "10000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(outcome(c.sql), QString::fromUtf8(c.outcome)) << c.sql;
}

// The writes run in order on one table and build on each other: the two UPDATEs can only fail
// because the first INSERT left a row to change.
TEST_F(NumberSql, WritesAreFittedToTheColumn) {
    // P is rounded before its size is checked: 123.456 fits as 123.46, while 999.995 becomes
    // 1000.00, one digit too many. The UPDATE would make 1234.60. Text is counted in characters,
    // not bytes: 'Ação' is 4 characters in 6 UTF-8 bytes and passes.
    const struct {
        const char* sql;
        const char* outcome; // the error, or nullptr when the write passes
    } writes[] = {
        {"INSERT INTO KORVA.VALORES (ID, P, I, T, C) VALUES (1, 123.456, 2.5, 'Ação', 'abc')",
         nullptr},
        {"INSERT INTO KORVA.VALORES (ID, P) VALUES (2, 999.995)",
         "ORA-01438: value larger than specified precision allowed for this column"},
        {"UPDATE KORVA.VALORES SET P = P * 10",
         "ORA-01438: value larger than specified precision allowed for this column"},
        {"INSERT INTO KORVA.VALORES (ID, T) VALUES (3, 'Açãoé')",
         "ORA-12899: value too large for column \"KORVA\".\"VALORES\".\"T\" (actual: 5, maximum: "
         "4)"},
        {"UPDATE KORVA.VALORES SET C = 'abcd'",
         "ORA-12899: value too large for column \"KORVA\".\"VALORES\".\"C\" (actual: 4, maximum: "
         "3)"},
        {"INSERT INTO KORVA.VALORES (ID, T) SELECT 4, 0.5 FROM DUAL", nullptr},
    };
    for (const auto& w : writes) {
        QString got;
        try {
            session_->execute(QString::fromUtf8(w.sql));
        } catch (const ServerError& e) {
            got = e.message();
        }
        EXPECT_EQ(got, w.outcome ? QString::fromUtf8(w.outcome) : QString()) << w.sql;
    }
    // Finding 123.46 shows both the rounding and that the refused UPDATE left the row as it was.
    const auto rs = session_->execute(
        QStringLiteral("SELECT P, I, T FROM KORVA.VALORES WHERE ID = 1 AND P = 123.46"));
    ASSERT_EQ(rs.rows.size(), 1u);
    EXPECT_EQ(rs.rows[0][1].toDouble(), 3.0);
    EXPECT_EQ(rs.rows[0][2].toString(), QStringLiteral("Ação"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT T FROM KORVA.VALORES WHERE ID = 4")).toString(),
              QStringLiteral(".5"));

    // Text under the session's NLS: a decimal comma.
    NlsSettings nls;
    nls.decimalSeparator = u',';
    nls.groupSeparator = u'.';
    session_->setNls(nls);
    // The comma is now the decimal point, so the text is 12.345 and is rounded to 12.35 for the
    // column's two places.
    session_->execute(QStringLiteral("INSERT INTO KORVA.VALORES (ID, P) VALUES (5, '12,345')"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT P FROM KORVA.VALORES WHERE ID = 5")).toDouble(), 12.35);
}

} // namespace
} // namespace korva::suitedb::test
