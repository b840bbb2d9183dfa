// The korva-sql shell: binds from the command line, output, failures.
#include "tests/engine/engine_fixture.h"

#include "apps/korva-sql/shell.h"

namespace korva::suitedb::test {
namespace {

// Runs the shell in-process through runShell, with strings in place of the console streams, and
// checks its exit status and exact text. A test gets its own temporary folder and creates the
// database there with a first run; later runs reopen that file, which carries the state between
// them. out_ and err_ hold the text of the latest run alone.
class Shell : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("shell.db"));
    }
    int run(const QStringList& args, const QString& input = {}) {
        out_.clear();
        err_.clear();
        // The stream needs a pointer to a modifiable string, so the const input is copied.
        QString in = input;
        QTextStream inStream(&in), outStream(&out_), errStream(&err_);
        const int status = runShell(args, inStream, outStream, errStream);
        outStream.flush();
        errStream.flush();
        return status;
    }
    QTemporaryDir dir_;
    QString path_;
    QString out_, err_;
};

TEST_F(Shell, CreatesADatabaseAndRunsStatementsWithBinds) {
    ASSERT_EQ(run({QStringLiteral("--create"), path_}), 0);
    EXPECT_NE(run({QStringLiteral("--create"), path_}), 0); // never overwrites
    ASSERT_EQ(run({path_},
                  QStringLiteral("CREATE TABLE KORVA.T (N NUMBER, D DATE, S VARCHAR2(10));\n"
                                 "INSERT INTO KORVA.T VALUES (1.5, DATE '2024-01-31', 'um');\n")),
              0)
        << err_.toStdString();
    // Bind names match whatever their case: D fills :d and n fills :N. The date is given day
    // first, so 31/01/2024 finds the row stored as 2024-01-31.
    ASSERT_EQ(
        run({path_, QStringLiteral("--bind"), QStringLiteral("n:float=1.5"),
             QStringLiteral("--bind"), QStringLiteral("D:date=31/01/2024"),
             QStringLiteral("--bind"), QStringLiteral("s:text=um"),
             QStringLiteral(
                 "SELECT N * 2 DOBRO, D, S FROM KORVA.T WHERE N = :N AND D = :d AND S = :S")}),
        0)
        << err_.toStdString();
    EXPECT_EQ(out_, QStringLiteral("DOBRO\tD\tS\n3\t2024-01-31 00:00:00\tum\n"));
}

// Whole numbers print with every digit: up to 64 bits exactly (2^63 is a double there), beyond as
// the shortest decimal that reads back as the double; fractions to the 15 digits the module reads.
TEST_F(Shell, PrintsWholeNumbersWithEveryDigit) {
    ASSERT_EQ(run({QStringLiteral("--create"), path_}), 0);
    // B is 2^53 + 1, which no double can hold, so a detour through double would print ...992. F's
    // nearest double is really 99999999999999991611392, hence the shortest form.
    ASSERT_EQ(run({path_, QStringLiteral("SELECT 1234567890123456 A, 9007199254740993 B, -0.25 C, "
                                         "1 / 3 D, 9223372036854775807 + 1 E, -1e23 F FROM DUAL")}),
              0)
        << err_.toStdString();
    EXPECT_EQ(out_, QStringLiteral("A\tB\tC\tD\tE\tF\n1234567890123456\t9007199254740993\t"
                                   "-0.25\t0.333333333333333\t9223372036854775808\t"
                                   "-100000000000000000000000\n"));
}

TEST_F(Shell, AFailingStatementExitsWithTheServerError) {
    ASSERT_EQ(run({QStringLiteral("--create"), path_}), 0);
    EXPECT_EQ(run({path_, QStringLiteral("SELECT * FROM KORVA.NAO_EXISTE")}), 1);
    EXPECT_EQ(err_, QStringLiteral("korva-sql: ORA-00942: table or view does not exist\n"));
    // The statement never uses x: a value that does not convert is enough to fail the run.
    EXPECT_EQ(run({path_, QStringLiteral("--bind"), QStringLiteral("x:integer=abc"),
                   QStringLiteral("SELECT 1 FROM DUAL")}),
              1);
    EXPECT_EQ(run({path_, QStringLiteral("CREATE ROLE R IDENTIFIED BY Segredo1"),
                   QStringLiteral("SET ROLE R IDENTIFIED BY Errado1")}),
              1);
    EXPECT_FALSE(err_.contains(QStringLiteral("Errado1")));
    // Without --create a missing file is an error.
    EXPECT_EQ(run({dir_.filePath(QStringLiteral("nada.db")), QStringLiteral("SELECT 1 FROM DUAL")}),
              1);
}

} // namespace
} // namespace korva::suitedb::test
