// The demo database generator: determinism, believable content, consistent running figures.
#include "suitedb/demo/demo_database.h"
#include "suitedb/engine/native_statement.h"
#include "suitedb/engine/server_catalog.h"
#include "suitedb/engine/server_error.h"
#include "suitedb/engine/server_session.h"
#include "suitedb/objects/suite_database.h"
#include "tests/support/small_disk.h"
#include "tests/support/suite_checks.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace korva::suitedb::test {
namespace {

using rtl::Variant;

// Builds demo databases in a temporary folder and checks them from outside: equal seeds give equal
// content, the rows cover what the movement report tells apart, logins and file permissions hold,
// and stored running figures agree with the server's own computation. Creation and the later
// sessions share one catalog, which is filled before each test, and each test generates its own
// file before opening it. The table list here is what the content digest walks, so a suite table
// left out of it could differ between two files unnoticed.
const char* const suiteTables[] = {"KORVA__USUARIO",
                                   "KORVA__DIREITO_ACESSO",
                                   "KORVA_FIS__EMPRESA",
                                   "KORVA_FIN__CLIENTE",
                                   "KORVA_GER__OBJETO_CUSTO",
                                   "KORVA_MAT__UNIDADE_MEDIDA",
                                   "KORVA_MAT__FAMILIA",
                                   "KORVA_MAT__GRUPO",
                                   "KORVA_MAT__MATERIAL",
                                   "KORVA_MAT__ALMOXARIFADO",
                                   "KORVA_MAT__TIPO_MOVIMENTACAO",
                                   "KORVA_MAT__FORNECEDOR",
                                   "KORVA_MAT__NOTA_ENTRADA",
                                   "KORVA_MAT__ITEM_ENTRADA",
                                   "KORVA_MAT__CONTA_CORRENTE_ESTOQUE"};

class DemoDatabaseTest : public ::testing::Test {
protected:
    // The catalog must know the suite's objects before a generator or a session is handed it. Each
    // test gets a fresh fixture, so nothing registered or created carries over.
    void SetUp() override { registerSuiteObjects(catalog_); }

    // Generates a database in the temporary folder and returns its path. Only the seed and the two
    // passwords are set, the other options keep their defaults, so two calls differ in name and
    // seed alone. An exception of the generator passes through to the caller, which the test of an
    // existing file relies on.
    QString create(const char* name, std::uint64_t seed) {
        const QString path = dir_.filePath(QString::fromLatin1(name));
        demo::DemoOptions options;
        options.seed = seed;
        options.userPassword = QStringLiteral("SenhaDemo7");
        options.rolePassword = QStringLiteral("SenhaPapel7");
        demo::createDemoDatabase(path, options, catalog_);
        return path;
    }

    // A digest of every row of the suite's tables (the engine's own tables hold salted hashes).
    QByteArray contentDigest(const QString& path) {
        auto session = ServerSession::openAsOwner(path, &catalog_);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (const char* table : suiteTables) {
            // SQL promises no row order of its own, and the digest depends on order, so the rows
            // are sorted by their first two columns.
            const auto result = session->executeNative(
                QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(QLatin1String(table)));
            // The table's name goes in ahead of its rows, so the same rows moved to another table
            // change the digest.
            hash.addData(QByteArray(table));
            // A null adds the single byte 1, another value its UTF-8 text and a closing zero byte.
            // The closing byte keeps the neighbours "ab", "c" from hashing like "a", "bc", and an
            // empty text from looking like a null.
            for (const auto& row : result.rows)
                for (const Variant& v : row)
                    hash.addData(v.isNull() ? QByteArray("\1") : v.toString().toUtf8() + '\0');
        }
        return hash.result();
    }

    // The query must give at least one row, as a COUNT does even over an empty table.
    double scalar(ServerSession& s, const char* sql) {
        return s.executeNative(QString::fromLatin1(sql)).rows.at(0).at(0).toDouble();
    }

    // Removed together with the fixture, so names such as a.db can be used again in the next test.
    QTemporaryDir dir_;
    // Sessions are given a pointer to this catalog. As a fixture member it outlives the sessions,
    // which are local to the tests and helpers.
    ServerCatalog catalog_;
};

TEST_F(DemoDatabaseTest, SameSeedGivesTheSameDatabase) {
    const QByteArray first = contentDigest(create("a.db", 7));
    EXPECT_EQ(first, contentDigest(create("b.db", 7)));
    // Without this check a generator that ignored its seed would pass the one above.
    EXPECT_NE(first, contentDigest(create("c.db", 8)));
}

TEST_F(DemoDatabaseTest, RefusesAnExistingFile) {
    create("a.db", 1);
    // Name and seed are those of the first call, so the file already being there is all that
    // differs.
    EXPECT_ANY_THROW(create("a.db", 1));
}

// The closing query joins with LEFT JOIN and tests with IS NOT, which is true for a null. It
// therefore counts an item without a ledger row as well as one whose row is not an entry, and both
// must be absent.
TEST_F(DemoDatabaseTest, HoldsWhatTheReportDistinguishes) {
    const QString path = create("demo.db", 1);
    auto s = ServerSession::openAsOwner(path, &catalog_);
    const double movements = scalar(*s, "SELECT COUNT(*) FROM KORVA_MAT__CONTA_CORRENTE_ESTOQUE");
    // With the size left at its default the ledger must hold 3000 to 3099 rows.
    EXPECT_GE(movements, 3000);
    EXPECT_LT(movements, 3100);
    struct Expect {
        const char* what;
        const char* sql;
    };
    // Each query counts one situation and must find at least one row; how many is left open. The
    // three kinds of exit are told apart by their null codes: a cost object, only a movement type,
    // or neither.
    const Expect present[] = {
        {"supplier entries",
         "SELECT COUNT(*) FROM KORVA_MAT__NOTA_ENTRADA WHERE CODIGO_FORNECEDOR IS NOT NULL"},
        {"customer returns",
         "SELECT COUNT(*) FROM KORVA_MAT__NOTA_ENTRADA WHERE CODIGO_CLIENTE IS NOT NULL"},
        {"other entries",
         "SELECT COUNT(*) FROM KORVA_MAT__CONTA_CORRENTE_ESTOQUE WHERE OPERACAO = 'E' AND ESPECIE "
         "IN ('AJU', 'DEV') AND CODIGO_TIPO_MOVIMENTACAO IS NOT NULL"},
        {"transfers out", "SELECT COUNT(*) FROM KORVA_MAT__CONTA_CORRENTE_ESTOQUE WHERE ESPECIE = "
                          "'TRA' AND OPERACAO = 'S'"},
        {"transfers in", "SELECT COUNT(*) FROM KORVA_MAT__CONTA_CORRENTE_ESTOQUE WHERE ESPECIE = "
                         "'TRM' AND OPERACAO = 'E'"},
        {"exits to a cost object", "SELECT COUNT(*) FROM KORVA_MAT__CONTA_CORRENTE_ESTOQUE WHERE "
                                   "OPERACAO = 'S' AND CODIGO_OBJETO_CUSTO IS NOT NULL"},
        {"exits by movement type",
         "SELECT COUNT(*) FROM KORVA_MAT__CONTA_CORRENTE_ESTOQUE WHERE OPERACAO = 'S' AND "
         "CODIGO_OBJETO_CUSTO IS NULL AND CODIGO_TIPO_MOVIMENTACAO IS NOT NULL"},
        {"exits with neither",
         "SELECT COUNT(*) FROM KORVA_MAT__CONTA_CORRENTE_ESTOQUE WHERE OPERACAO = 'S' AND ESPECIE "
         "= 'NFS' AND CODIGO_OBJETO_CUSTO IS NULL AND CODIGO_TIPO_MOVIMENTACAO IS NULL"},
        {"quantities of zero",
         "SELECT COUNT(*) FROM KORVA_MAT__CONTA_CORRENTE_ESTOQUE WHERE QUANTIDADE = 0"},
        {"negative stock",
         "SELECT COUNT(*) FROM KORVA_MAT__CONTA_CORRENTE_ESTOQUE WHERE SALDO_ALMOXARIFADO < 0"},
        {"inactive warehouses", "SELECT COUNT(*) FROM KORVA_MAT__ALMOXARIFADO WHERE ATIVO = 0"},
        {"shared warehouse descriptions",
         "SELECT COUNT(*) FROM (SELECT NOME FROM KORVA_MAT__ALMOXARIFADO GROUP BY NOME HAVING "
         "COUNT(*) > 1)"},
        {"direct-application materials",
         "SELECT COUNT(*) FROM KORVA_MAT__MATERIAL WHERE APLICACAO_DIRETA = 1"},
        {"the demo user's print right",
         "SELECT COUNT(*) FROM KORVA__DIREITO_ACESSO D JOIN KORVA__USUARIO U ON U.CODIGO_USUARIO = "
         "D.CODIGO_USUARIO WHERE U.LOGIN = 'DEMO' AND D.JANELA = 'F_RELATORIO_MOVIMENTACAO' AND "
         "D.TIPO_ACESSO = 'PRINT'"},
        {"a company logo", "SELECT COUNT(*) FROM KORVA_FIS__EMPRESA WHERE substr(LOGOTIPO, 1, 2) = "
                           "CAST('BM' AS BLOB)"},
        {"a company without a logo",
         "SELECT COUNT(*) FROM KORVA_FIS__EMPRESA WHERE LOGOTIPO IS NULL"},
    };
    for (const Expect& e : present)
        EXPECT_GT(scalar(*s, e.sql), 0) << e.what;
    // The lookups search names upper-cased with a case-sensitive LIKE: no name has a lower-case
    // letter, accented ones included.
    for (const char* table : {"KORVA_MAT__MATERIAL", "KORVA_MAT__FAMILIA", "KORVA_MAT__GRUPO",
                              "KORVA_MAT__ALMOXARIFADO"}) {
        const QString sql = QStringLiteral("SELECT NOME FROM %1").arg(QLatin1String(table));
        for (const auto& row : s->executeNative(sql).rows)
            ASSERT_EQ(row.at(0).toString(), row.at(0).toString().toUpper()) << table;
    }
    // Every entry-note item points at its ledger row, and each such row is an entry.
    EXPECT_EQ(
        scalar(*s, "SELECT COUNT(*) FROM KORVA_MAT__ITEM_ENTRADA I LEFT JOIN "
                   "KORVA_MAT__CONTA_CORRENTE_ESTOQUE C"
                   " ON C.SEQUENCIAL_MATERIAL = I.SEQUENCIAL_MATERIAL WHERE C.OPERACAO IS NOT 'E'"),
        0);
}

TEST_F(DemoDatabaseTest, DemoLoginsAndRoleUseTheGivenPasswords) {
    const QString path = create("demo.db", 1);
    // The login is typed in lower case while the user's row holds DEMO, so this also shows that
    // the case of the name does not matter.
    EXPECT_NO_THROW(
        ServerSession::open(path, QStringLiteral("demo"), QStringLiteral("SenhaDemo7"), &catalog_));
    EXPECT_ANY_THROW(
        ServerSession::open(path, QStringLiteral("demo"), QStringLiteral("demo"), &catalog_));
    auto s =
        ServerSession::open(path, QStringLiteral("demo"), QStringLiteral("SenhaDemo7"), &catalog_);
    // The role has a password of its own, which the login's password does not replace.
    EXPECT_NO_THROW(s->execute(QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY SenhaPapel7")));
    // The file holds no password in the clear.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The search runs over the raw bytes, so it would also find a password left in a page that no
    // query reads.
    EXPECT_FALSE(bytes.contains("SenhaDemo7"));
    EXPECT_FALSE(bytes.contains("SenhaPapel7"));
    // Nor can anyone but its owner read it.
    for (const QString& name : {path, path + QStringLiteral("-wal")}) {
        // The write-ahead log can hold copies of the database's pages, so it is held to the same
        // rule. The mask keeps only the group and other bits, of which none may be set.
        const auto permissions = QFileInfo(name).permissions();
        EXPECT_EQ(permissions &
                      (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                  QFileDevice::Permissions())
            << name.toStdString();
    }
}

// The generator's running figures are those the server's own upkeep computes.
TEST_F(DemoDatabaseTest, RunningFiguresMatchTheServerRule) {
    const QString path = create("demo.db", 3);
    auto s = ServerSession::openAsOwner(path, &catalog_);
    // The figures are recomputed per material and company, so each distinct pair is visited once.
    const auto partitions = s->executeNative(QStringLiteral(
        "SELECT DISTINCT CODIGO_MATERIAL, CODIGO_EMPRESA FROM KORVA_MAT__CONTA_CORRENTE_ESTOQUE"));
    // Counted before the recomputation and compared after it. A figure of the generator that
    // differed from the server's rule would be rewritten and raise the count.
    const int before = s->totalChanges();
    for (const auto& p : partitions.rows)
        s->execute(
            QStringLiteral(
                "SELECT KORVA_MAT.ATUALIZA_SALDOS(:m, :e, '0001-01-01 00:00:00', 0) X FROM DUAL"),
            {{"m", p[0]}, {"e", p[1]}});
    EXPECT_EQ(s->totalChanges(), before);
}

// Figures are stored as Oracle holds them, and the report's block sums are their decimal sums.
TEST_F(DemoDatabaseTest, StoredNumbersAreWhatOracleWouldHold) {
    const QString path = create("numbers.db", 5);
    auto s = ServerSession::openAsOwner(path, &catalog_);
    korva::test::expectStoredNumbersAsOracleHoldsThem(*s);

    // The checks see a binary artefact: 450 x 0.2637 in doubles is 118.66499999999999.
    s->execute(QStringLiteral("CREATE TABLE KORVA.PROBE (V NUMBER(17,6))"));
    // Binding the double natively stores it with its binary tail, although the column is declared
    // with six decimals.
    NativeStatement(*s, "INSERT INTO KORVA__PROBE (V) VALUES (?1)").bind(1, 450 * 0.2637).execute();
    // Rounded to six places the value is 118.665, which is not 118.66499999999999, so exactly this
    // row must be counted. A count of 0 would mean the comparison cannot see such values.
    EXPECT_EQ(
        s->execute(QStringLiteral("SELECT COUNT(*) N FROM KORVA.PROBE WHERE V <> ROUND(V, 6)"))
            .rows.at(0)
            .at(0)
            .toDouble(),
        1);

    // The twelve pairs of material and warehouse with the most ledger rows, where long sums give
    // binary errors the most room to build up.
    const auto pairs = s->executeNative(QStringLiteral(
        "SELECT CODIGO_MATERIAL, CODIGO_ALMOXARIFADO FROM KORVA_MAT__CONTA_CORRENTE_ESTOQUE "
        "GROUP BY 1, 2 ORDER BY COUNT(*) DESC LIMIT 12"));
    // With no pairs the loop would check nothing and still pass.
    ASSERT_FALSE(pairs.rows.empty());
    for (const auto& p : pairs.rows)
        korva::test::expectBlockSumsAreDecimalSums(
            *s, static_cast<int>(p[0].toInt64()), static_cast<int>(p[1].toInt64()),
            rtl::DateTime::fromDate(2024, 1, 1), rtl::DateTime::fromDate(2024, 12, 31));
}

TEST_F(DemoDatabaseTest, TheLastRepresentableDayGivesTheLatestFigures) {
    const QString path = create("last-day.db", 6);
    auto s = ServerSession::openAsOwner(path, &catalog_);
    // Sorting by descending sequence with a limit of one picks the newest row of company 1 that
    // left its warehouse with stock, so the compared figures belong to a pair that has some.
    const auto stocked = s->executeNative(QStringLiteral(
        "SELECT CODIGO_MATERIAL, CODIGO_ALMOXARIFADO FROM KORVA_MAT__CONTA_CORRENTE_ESTOQUE "
        "WHERE CODIGO_EMPRESA = 1 AND SALDO_ALMOXARIFADO > 0 ORDER BY SEQUENCIAL_MATERIAL DESC "
        "LIMIT 1"));
    ASSERT_FALSE(stocked.rows.empty());
    korva::test::expectTheLastDayGivesTheLatestFigures(
        *s, static_cast<int>(stocked.rows[0][0].toInt64()),
        static_cast<int>(stocked.rows[0][1].toInt64()), rtl::DateTime::fromDate(2025, 1, 1));
}

// The database takes its name only when complete: a full disk leaves nothing behind, and a
// finished one is a single file of its owner's alone.
TEST_F(DemoDatabaseTest, ADatabaseFileIsCompleteOrNotThere) {
    demo::DemoOptions options;
    options.userPassword = QStringLiteral("SenhaDemo7");
    options.rolePassword = QStringLiteral("SenhaPapel7");
    const QString made = dir_.filePath(QStringLiteral("whole.db"));
    demo::createDemoDatabaseFile(made, options, catalog_);
    // Listed before any session opens the file, because an open session may put its own log beside
    // it.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("whole.db")})
        << "no write-ahead log, no temporary file";
    EXPECT_EQ(QFileInfo(made).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    // Opening and reading the file shows that a working database stands under the final name.
    auto s = ServerSession::openAsOwner(made, &catalog_);
    EXPECT_GT(s->executeNative(QStringLiteral("SELECT COUNT(*) FROM KORVA_FIS__EMPRESA"))
                  .rows.at(0)
                  .at(0)
                  .toInt64(),
              0);
    EXPECT_THROW(demo::createDemoDatabaseFile(made, options, catalog_), ServerError)
        << "an existing file is never replaced";

    const QString disk = dir_.filePath(QStringLiteral("disk"));
    QDir().mkpath(disk);
    // The small file system runs full while the database is being written, which makes creation
    // fail partway.
    korva::test::SmallDisk small(disk, "256k");
    // Skipping leaves the test here, after the checks that need no mount have run.
    if (!small.mounted())
        GTEST_SKIP() << "a tmpfs cannot be mounted here (tests mount one as root)";
    EXPECT_ANY_THROW(
        demo::createDemoDatabaseFile(disk + QStringLiteral("/demo.db"), options, catalog_));
    // Hidden names are listed too, so a temporary file starting with a dot would also fail this.
    EXPECT_TRUE(QDir(disk).entryList(QDir::Files | QDir::Hidden).isEmpty())
        << qPrintable(QDir(disk).entryList(QDir::Files | QDir::Hidden).join(u' '));
}

} // namespace
} // namespace korva::suitedb::test
