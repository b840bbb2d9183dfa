// The demo suite database on both engines: same report, same figures; concurrent sessions on PG.
#include "tests/postgres/pg_fixture.h"

#include "platform/data/database_error.h"
#include "report_movement/movement_statements.h"
#include "suitedb/engine/server_catalog.h"
#include "suitedb/engine/server_session.h"
#include "suitedb/objects/error_messages.h"
#include "suitedb/objects/suite_database.h"
#include "suitedb/postgres/pg_error.h"
#include "suitedb/postgres_suite/pg_suite_database.h"
#include "tests/support/suite_checks.h"

#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <cmath>
#include <mutex>
#include <set>
#include <thread>
#include <unistd.h>

namespace korva::test {
namespace {

using rtl::Variant;
using suitedb::postgres::PgConnection;
namespace OraError = suitedb::OraError;

// The demo database (small, seed 1) once on the embedded engine and once on PostgreSQL. The
// PostgreSQL one is built once per cluster as a template, and each test program clones it.
class SuiteTest : public ::testing::Test {
protected:
    // Makes the embedded database first and then the PostgreSQL clone, both from the same options
    // and catalog, so differences found by the tests come from the engines. Without a usable
    // cluster it returns early, and SetUp skips or fails each test.
    static void SetUpTestSuite() {
        const QString admin = clusterConnection();
        if (admin.isEmpty() || admin == QLatin1String("invalid"))
            return;
        // Both databases are created from this one catalog instance, so the objects must be
        // registered before either is built.
        suitedb::registerSuiteObjects(suitedb::ServerCatalog::instance());
        suitedb::demo::DemoOptions options;
        // The tests below log in with these passwords and enable the role with them; changing one
        // here means changing it there.
        options.userPassword = QStringLiteral("demo");
        options.rolePassword = QStringLiteral("korva");
        dir_ = new QTemporaryDir;
        embeddedPath_ = dir_->filePath(QStringLiteral("suite.db"));
        suitedb::demo::createDemoDatabase(embeddedPath_, options,
                                          suitedb::ServerCatalog::instance());

        auto owner = PgConnection::open(admin);
        // Test programs may run side by side on one cluster. This session-level lock lets one at a
        // time look for the template, build it and clone it; the others wait here and then find it
        // ready. The lock ends with the session if a step throws.
        owner->executeNative(QStringLiteral("SELECT pg_advisory_lock(14)"));
        if (owner
                ->executeNative(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = "
                                               "'korva_suite_template'"))
                .rows.empty()) {
            // The build goes on under another name, and what an interrupted build left is dropped
            // first. The template's name appears only after the rename, so a database of that name
            // is a finished one.
            owner->executeNative(QStringLiteral("DROP DATABASE IF EXISTS korva_suite_build"));
            owner->executeNative(QStringLiteral("CREATE DATABASE korva_suite_build"));
            // The connection is a temporary that closes at the end of this statement. PostgreSQL
            // refuses to rename a database while a session is connected to it.
            suitedb::postgres::createDemoDatabase(
                *PgConnection::open(clusterConnection(QStringLiteral("korva_suite_build"))),
                options, suitedb::ServerCatalog::instance());
            owner->executeNative(
                QStringLiteral("ALTER DATABASE korva_suite_build RENAME TO korva_suite_template"));
        }
        database_ = QStringLiteral("korva_suite_%1").arg(getpid());
        owner->executeNative(QStringLiteral("DROP DATABASE IF EXISTS ") + database_);
        // Cloning also needs a template without sessions; the tests connect to their clone and
        // never to korva_suite_template itself.
        owner->executeNative(
            QStringLiteral("CREATE DATABASE %1 TEMPLATE korva_suite_template").arg(database_));
        owner->executeNative(QStringLiteral("SELECT pg_advisory_unlock(14)"));
    }
    static void TearDownTestSuite() {
        // An empty name means that set-up made no database, so there is none to drop. The template
        // stays on the cluster for the next program.
        if (!database_.isEmpty())
            PgConnection::open(clusterConnection())
                ->executeNative(
                    QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database_));
        // Deleting the QTemporaryDir removes the directory with the embedded database in it. When
        // set-up returned early the pointer is null and the delete does nothing.
        delete dir_;
        dir_ = nullptr;
        database_.clear();
    }
    void SetUp() override {
        const QString admin = clusterConnection();
        if (admin.isEmpty())
            GTEST_SKIP() << "KORVA_TEST_PG_CLUSTER is not set: no PostgreSQL cluster to test on";
        ASSERT_NE(admin, QStringLiteral("invalid")) << "KORVA_TEST_PG_CLUSTER names no cluster";
        ASSERT_FALSE(database_.isEmpty());
    }
    // Without arguments the session is the one named in the cluster's connection string, which the
    // tests use as the owner; with a login and password it has only that login's rights.
    static std::unique_ptr<PgConnection> openPg(const QString& user = {},
                                                const QString& password = {}) {
        return PgConnection::open(clusterConnection(database_), user, password);
    }
    static std::unique_ptr<suitedb::ServerSession> openEmbedded() {
        return suitedb::ServerSession::openAsOwner(embeddedPath_);
    }

    // These are static because GoogleTest makes a new fixture object for each test, while both
    // databases serve the whole suite. What a test writes to them is seen by the tests after it,
    // so tests clean up after themselves where it matters.
    static inline QTemporaryDir* dir_ = nullptr;
    static inline QString embeddedPath_;
    static inline QString database_;
};

// One choice of report filters. A zero code for family, warehouse or material leaves that filter
// open, and operacao is "T" for both kinds, "E" for entries or "S" for exits.
struct FilterSet {
    const char* name;
    const char* operacao;
    int familia, almoxarifado, material;
    std::vector<int> grupos; // empty: all
    rtl::DateTime first, last;
};

// Runs `f` on an engine's session (`execute(sql, binds)`), after leaving the group list.
template <class Session> data::ResultSet runReport(Session& s, const FilterSet& f) {
    // The report reads its group list from this table under key 1. Without the delete, the groups
    // of an earlier run in the same session would be added to the new ones.
    s.execute(QStringLiteral("DELETE KORVA.CLAUSULA_IN WHERE CHAVE = 1"), {});
    for (int g : f.grupos)
        s.execute(QStringLiteral("INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, :g)"),
                  {{QStringLiteral("g"), Variant::fromUString(QString::number(g))}});
    return s.execute(korva::movementReportStatement(),
                     {{QStringLiteral("FAMILIA"), Variant::fromInteger(f.familia)},
                      {QStringLiteral("ALMOXARIFADO"), Variant::fromInteger(f.almoxarifado)},
                      {QStringLiteral("MATERIAL"), Variant::fromInteger(f.material)},
                      {QStringLiteral("OPERACAO"), Variant::fromUString(QLatin1String(f.operacao))},
                      {QStringLiteral("DATA_INICIAL"), Variant::fromDate(f.first)},
                      {QStringLiteral("DATA_FINAL"), Variant::fromDate(f.last)},
                      {QStringLiteral("TODOS_GRUPOS"), Variant::fromInteger(f.grupos.empty())}});
}

// Figures compare to a millionth (the embedded engine keeps binary doubles, PostgreSQL exact
// numerics); texts, dates and NULLs exactly.
bool sameValue(const Variant& a, const Variant& b) {
    // Two NULLs are equal and a NULL differs from any value, zero and the empty text included.
    // Settling this first keeps NULLs out of the conversions below.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    // One double is enough to compare as numbers, because the engines may give the same figure in
    // different types.
    if (a.type() == rtl::VarType::Double || b.type() == rtl::VarType::Double) {
        const double x = a.toDouble(), y = b.toDouble();
        // The tolerance is relative for figures above 1 and absolute below: 2,000,000 may differ
        // by 2, while 0.5 may differ by 0.000001. The 1.0 in the maximum keeps the tolerance from
        // shrinking to nothing around zero.
        return std::abs(x - y) <= 1e-6 * std::max({1.0, std::abs(x), std::abs(y)});
    }
    if (a.type() == rtl::VarType::Date || b.type() == rtl::VarType::Date)
        return a.toDateTime() == b.toDateTime();
    return a.toString() == b.toString();
}

std::string show(const Variant& v) {
    return v.isNull() ? std::string("NULL") : v.toString().toStdString();
}

// Compares two results by position: column names, row count, then cell by cell, so both statements
// need the same row order. A failed ASSERT ends only this function, and the calling test goes on
// with its next comparison.
void expectSameResult(const data::ResultSet& embedded, const data::ResultSet& pg,
                      const char* what) {
    ASSERT_EQ(embedded.columns.size(), pg.columns.size()) << what;
    // Only the embedded engine's names are raised to upper case; PostgreSQL's must already arrive
    // that way, as Oracle gives unquoted names.
    for (std::size_t c = 0; c < pg.columns.size(); ++c)
        EXPECT_EQ(embedded.columns[c].name.toUpper(), pg.columns[c].name) << what;
    ASSERT_EQ(embedded.rows.size(), pg.rows.size()) << what;
    // The report numbers the rows of a warehouse and material by those two alone, so which of
    // them carries the stock value is up to the engine: the value is compared per pair.
    const auto valorEstoque = std::find_if(pg.columns.begin(), pg.columns.end(),
                                           [](const data::ColumnInfo& c) {
                                               return c.name == QLatin1String("VALOR_ESTOQUE");
                                           }) -
                              pg.columns.begin();
    // Keyed by warehouse and material; in each value, first sums the embedded engine's figures and
    // second PostgreSQL's.
    std::map<std::pair<double, double>, std::pair<double, double>> stockValues;
    int differences = 0;
    // The limit is tested once per row, so the row that reaches five differences is still compared
    // to its end. It keeps a shifted result from flooding the output.
    for (std::size_t r = 0; r < pg.rows.size() && differences < 5; ++r)
        for (std::size_t c = 0; c < pg.columns.size(); ++c) {
            // In a result without a VALOR_ESTOQUE column the index equals the column count, so
            // this never matches and the other columns are compared as usual. That is what lets
            // the short block and function results pass through here too.
            if (static_cast<std::ptrdiff_t>(c) == valorEstoque) {
                // Columns 8 and 1 are the warehouse and the material. If one engine shows 120 and
                // 0 on two rows of a pair and the other 0 and 120, both sums are 120 and the pair
                // agrees.
                auto& v = stockValues[{pg.rows[r][8].toDouble(), pg.rows[r][1].toDouble()}];
                v.first += embedded.rows[r][c].toDouble();
                v.second += pg.rows[r][c].toDouble();
                continue;
            }
            if (!sameValue(embedded.rows[r][c], pg.rows[r][c])) {
                ADD_FAILURE() << what << ": row " << r << " column "
                              << pg.columns[c].name.toStdString() << ": embedded "
                              << show(embedded.rows[r][c]) << ", PostgreSQL "
                              << show(pg.rows[r][c]);
                ++differences;
            }
        }
    for (const auto& [pair, values] : stockValues)
        EXPECT_TRUE(
            sameValue(Variant::fromDouble(values.first), Variant::fromDouble(values.second)))
            << what << ": stock value of warehouse " << pair.first << ", material " << pair.second
            << ": embedded " << values.first << ", PostgreSQL " << values.second;
}

// Runs the report on both engines under eight filters, then the four block statements for the
// pairs found in one of those periods. The results are compared with each other and not with fixed
// figures.
TEST_F(SuiteTest, ReportIsTheSameOnBothEngines) {
    auto embedded = openEmbedded();
    auto pg = openPg();
    const auto year = rtl::DateTime::fromDate(2024, 1, 1);
    const auto end = rtl::DateTime::fromDate(2024, 12, 31);
    const auto march = rtl::DateTime::fromDate(2024, 3, 1);
    const auto marchEnd = rtl::DateTime::fromDate(2024, 3, 31);
    // Codes that the demo data holds: the first family, group, warehouse and material in use.
    const auto codes =
        pg->execute(QStringLiteral("select min(m.codigo_familia) f, min(m.codigo_grupo) g, "
                                   "min(c.codigo_almoxarifado) a, min(c.codigo_material) m "
                                   "from korva_mat.conta_corrente_estoque c, korva_mat.material m "
                                   "where m.codigo_material = c.codigo_material"),
                    {});
    // Each minimum is taken on its own, so the four codes need not occur together in one movement.
    // The filters below use them one at a time for that reason.
    const int familia = static_cast<int>(codes.rows[0][0].toDouble());
    const int grupo = static_cast<int>(codes.rows[0][1].toDouble());
    const int almox = static_cast<int>(codes.rows[0][2].toDouble());
    const int material = static_cast<int>(codes.rows[0][3].toDouble());
    // The first entry is the wide case and the others narrow one thing or two. The code after the
    // group in "group list" is simply the next number and is not looked up, and the period in 2030
    // tries a result that may hold no rows.
    const FilterSet filters[] = {
        {"whole year", "T", 0, 0, 0, {}, year, end},
        {"entries", "E", 0, 0, 0, {}, year, end},
        {"exits in March", "S", 0, 0, 0, {}, march, marchEnd},
        {"one family", "T", familia, 0, 0, {}, year, end},
        {"one warehouse", "T", 0, almox, 0, {}, march, marchEnd},
        {"one material", "T", 0, 0, material, {}, year, end},
        {"group list", "T", 0, 0, 0, {grupo, grupo + 1}, year, end},
        {"empty period",
         "T",
         0,
         0,
         0,
         {},
         rtl::DateTime::fromDate(2030, 1, 1),
         rtl::DateTime::fromDate(2030, 1, 31)},
    };
    for (const FilterSet& f : filters) {
        // runReport writes the group list in the session it is given, so each engine gets its own
        // copy of the list before its report.
        const data::ResultSet e = runReport(*embedded, f);
        const data::ResultSet p = runReport(*pg, f);
        expectSameResult(e, p, f.name);
        // The std::string makes this compare the text and not two pointers. The row count guards
        // against both engines agreeing on an empty or tiny report.
        if (f.name == std::string("whole year")) {
            EXPECT_GT(p.rows.size(), 1000u);
        }
    }
    // The block figures of every warehouse and material of a period.
    const FilterSet& march0 = filters[2];
    // A set, because a material and warehouse come up once per movement in the report and need
    // checking only once. The order here is material first, the reverse of the key in
    // expectSameResult.
    std::set<std::pair<int, int>> pairs;
    for (const auto& row : runReport(*pg, march0).rows)
        pairs.insert({static_cast<int>(row[1].toDouble()), static_cast<int>(row[8].toDouble())});
    ASSERT_FALSE(pairs.empty());
    const QString blocks[] = {saldoAnteriorStatement(), saldoAtualStatement(), entradasStatement(),
                              saidasStatement()};
    for (const auto& [mat, alm] : pairs) {
        // One list serves all four statements. DATA is the first day of the period, the date the
        // opening balance is asked for.
        const std::vector<data::BoundParam> binds = {
            {QStringLiteral("MATERIAL"), Variant::fromInteger(mat)},
            {QStringLiteral("ALMOXARIFADO"), Variant::fromInteger(alm)},
            {QStringLiteral("DATA"), Variant::fromDate(march)},
            {QStringLiteral("DATA_INICIAL"), Variant::fromDate(march)},
            {QStringLiteral("DATA_FINAL"), Variant::fromDate(marchEnd)},
            {QStringLiteral("CODIGO_EMPRESA"), Variant::fromInteger(1)}};
        for (const QString& block : blocks)
            expectSameResult(embedded->execute(block, binds), pg->execute(block, binds),
                             "block figures");
    }
}

// Both engines hold the figures as Oracle would, and the block sums are their decimal sums.
TEST_F(SuiteTest, StoredNumbersAreWhatOracleWouldHoldOnBothEngines) {
    auto embedded = openEmbedded();
    auto pg = openPg();
    korva::test::expectStoredNumbersAsOracleHoldsThem(*embedded);
    korva::test::expectStoredNumbersAsOracleHoldsThem(*pg);
    // Takes up to eight pairs with the most movements, where rounding errors would add up most.
    // Ties are broken by the two codes, so every run checks the same pairs.
    const auto pairs = pg->execute(
        QStringLiteral("select codigo_material, codigo_almoxarifado from "
                       "korva_mat.conta_corrente_estoque group by codigo_material, "
                       "codigo_almoxarifado order by count(*) desc, 1, 2 fetch first 8 rows only"),
        {});
    ASSERT_FALSE(pairs.rows.empty());
    const auto first = rtl::DateTime::fromDate(2024, 1, 1);
    const auto last = rtl::DateTime::fromDate(2024, 12, 31);
    for (const auto& p : pairs.rows) {
        const int material = static_cast<int>(p[0].toDouble());
        const int warehouse = static_cast<int>(p[1].toDouble());
        // The pairs are read from PostgreSQL alone and used on both engines, which works because
        // both hold the same demo data.
        korva::test::expectBlockSumsAreDecimalSums(*embedded, material, warehouse, first, last);
        korva::test::expectBlockSumsAreDecimalSums(*pg, material, warehouse, first, last);
    }
}

// Through 31/12/9999 the figures are the latest ones, not zero.
TEST_F(SuiteTest, TheLastRepresentableDayGivesTheLatestFiguresOnBothEngines) {
    auto embedded = openEmbedded();
    auto pg = openPg();
    // Picks the latest movement that leaves a positive balance. With a balance of zero the test
    // could not tell the latest figure from the wrong zero it looks for.
    const auto stocked = pg->execute(
        QStringLiteral("select codigo_material, codigo_almoxarifado from "
                       "korva_mat.conta_corrente_estoque where codigo_empresa = 1 and "
                       "saldo_almoxarifado > 0 order by sequencial_material desc fetch first 1 "
                       "rows only"),
        {});
    ASSERT_FALSE(stocked.rows.empty());
    const int material = static_cast<int>(stocked.rows[0][0].toDouble());
    const int warehouse = static_cast<int>(stocked.rows[0][1].toDouble());
    const auto afterAll = rtl::DateTime::fromDate(2025, 1, 1);
    // Both engines get the same pair and the same comparison date, the first day after 2024, so
    // one expectation covers them.
    korva::test::expectTheLastDayGivesTheLatestFigures(*embedded, material, warehouse, afterAll);
    korva::test::expectTheLastDayGivesTheLatestFigures(*pg, material, warehouse, afterAll);
}

// Calls the suite's functions on both engines as the login demo with the role enabled, and
// compares the answers. The owner's embedded session opened here takes no part in that; the calls
// go through user and pg.
TEST_F(SuiteTest, ServerObjectsAnswerAsOnTheEmbeddedEngine) {
    auto embedded = openEmbedded();
    auto pg = openPg(QStringLiteral("demo"), QStringLiteral("demo"));
    const char* statements[] = {
        "select korva.verifica_acesso('print', 'f_relatorio_movimentacao') v from dual",
        "select korva.verifica_acesso(' print\t', '\tf_relatorio_movimentacao ') v from dual",
        "select korva.pkg_erro.mensagem_erro('ORA-00001: unique constraint (X) violated') m from "
        "dual",
        "select korva.pkg_erro.mensagem_erro('ORA-20010: Empresa inexistente: 9\n"
        "ORA-06512: at line 1') m from dual",
        "select korva.pkg_korva.get_empresa e from dual",
    };
    // A row of the login's private table goes with it into the role's session.
    pg->execute(QStringLiteral("insert into korva.clausula_in (chave, numero) values (7, 1)"), {});
    // The row with key 7 must be inserted before this line: the last check of the test counts it
    // again after the change of role.
    pg->execute(QStringLiteral("set role korva_user identified by korva"), {});
    auto user =
        suitedb::ServerSession::open(embeddedPath_, QStringLiteral("demo"), QStringLiteral("demo"));
    user->execute(QStringLiteral("set role korva_user identified by korva"));
    // The second statement is the first with spaces and a tab around its arguments, so both
    // engines have to treat the padding alike.
    for (const char* s : statements)
        expectSameResult(user->execute(QString::fromUtf8(s)), pg->execute(QString::fromUtf8(s), {}),
                         s);
    // Every code with a sentence of its own gives the same sentence on both engines.
    const QString translate = QStringLiteral("select korva.pkg_erro.mensagem_erro(:1) m from dual");
    // The code is padded with zeros to five digits, as Oracle prints it: 1 becomes ORA-00001 and
    // 20010 stays ORA-20010. Only the number matters here, so the text after it is a plain x.
    for (const suitedb::KnownErrorText& known : suitedb::knownErrorTexts()) {
        const std::vector<korva::data::BoundParam> binds = {
            {QStringLiteral("1"),
             Variant::fromUString(
                 QStringLiteral("ORA-%1: x").arg(known.code, 5, 10, QChar(u'0')))}};
        expectSameResult(user->execute(translate, binds), pg->execute(translate, binds),
                         "mensagem_erro");
    }
    // Raw messages as other clients and platforms write them.
    const char* const rawMessages[] = {
        "ORA-20010: Empresa inexistente: 9\r\nORA-06512: at line 1",
        "\tORA-00001: unique constraint (X) violated\r",
        "ORA-06512: at line 3\nORA-20999: texto da aplicação \r\n",
        "ORA-20001:",
        "  falha sem código\r\n\r\n",
        "linha 1\nORA-06512: at line 1\n\tlinha 2\t",
    };
    // The messages vary what a client may send: Windows line ends, tabs, a call-stack line before
    // the error itself, a code with no text, and a text with no code. The engines must agree on
    // each, whatever the sentence is.
    for (const char* raw : rawMessages) {
        const std::vector<korva::data::BoundParam> binds = {
            {QStringLiteral("1"), Variant::fromUString(QString::fromUtf8(raw))}};
        expectSameResult(user->execute(translate, binds), pg->execute(translate, binds), raw);
    }
    pg->execute(QStringLiteral("begin korva.pkg_korva.set_empresa(:e); end;"),
                {{QStringLiteral("e"), Variant::fromInteger(1)}});
    // The company is set in one statement and read in another, so it must live in the session and
    // not just in the call that set it.
    EXPECT_EQ(pg->execute(QStringLiteral("select korva.pkg_korva.get_empresa e from dual"), {})
                  .rows[0][0]
                  .toDouble(),
              1.0);
    try {
        pg->execute(QStringLiteral("begin korva.pkg_korva.set_empresa(99); end;"), {});
        // ADD_FAILURE records and does not throw, so the handler below cannot swallow it. It is
        // reached only when the call wrongly succeeds.
        ADD_FAILURE() << "an unknown company was accepted";
    } catch (const korva::data::DatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("ORA-20010: Empresa inexistente: 99"));
    }
    // Counts the row inserted under key 7 before SET ROLE. One row means that it was carried over
    // once, neither lost nor doubled.
    EXPECT_EQ(
        pg->execute(QStringLiteral("select count(*) n from korva.clausula_in where chave = 7"), {})
            .rows[0][0]
            .toDouble(),
        1.0);
    (void)embedded;
}

// A reading login holds nothing of its own; the role's rights come only with the role's password,
// and even the role cannot change who may do what: the login cannot grant itself the report.
TEST_F(SuiteTest, ALoginActsOnlyThroughTheRoleEnabledByItsPassword) {
    auto login = openPg(QStringLiteral("consulta"), QStringLiteral("demo"));
    // failure gives 0 for a statement that succeeds, so comparing with a certain error code also
    // catches one that was wrongly allowed.
    const auto refusedCode = [&](const char* sql) {
        return failure([&] { login->execute(QString::fromUtf8(sql), {}); }).first;
    };
    const char* const roleOnly[] = {
        "select count(*) from korva_mat.material",
        "update korva_mat.conta_corrente_estoque set quantidade = 0",
        "insert into korva.direito_acesso (codigo_usuario, janela, tipo_acesso) values (2, "
        "'F_RELATORIO_MOVIMENTACAO', 'PRINT')",
        "select korva.verifica_acesso('print', 'f_relatorio_movimentacao') v from dual",
        "begin korva.pkg_korva.set_empresa(1); end;",
    };
    // These run before the role is enabled. They cover reading, updating, inserting, calling a
    // function and calling a procedure, since each right is granted separately.
    for (const char* sql : roleOnly)
        EXPECT_EQ(refusedCode(sql), OraError::InsufficientPrivileges) << sql;
    // The server's own SET ROLE does not reach the role: the login is no member of it.
    EXPECT_NE(failure([&] { login->executeNative(QStringLiteral("SET ROLE korva_user")); }).first,
              0);
    // A missing password and a wrong one give the same error, so the answer does not tell which it
    // was.
    EXPECT_EQ(refusedCode("set role korva_user"), OraError::RolePassword);
    EXPECT_EQ(refusedCode("set role korva_user identified by wrong"), OraError::RolePassword);
    EXPECT_EQ(refusedCode("grant korva_user to consulta"), OraError::InsufficientPrivileges);

    login->execute(QStringLiteral("set role korva_user identified by korva"), {});
    // Oracle's USER stays the login after a role is enabled, and the suite's functions go by it;
    // the database role's name must not show through here.
    EXPECT_EQ(login->execute(QStringLiteral("select user u from dual"), {}).rows[0][0].toString(),
              QStringLiteral("CONSULTA"));
    // The very query refused above now finds rows, which shows that the refusal came from missing
    // rights and not from an empty table.
    EXPECT_GT(login->execute(QStringLiteral("select count(*) n from korva_mat.material"), {})
                  .rows[0][0]
                  .toDouble(),
              0.0);
    EXPECT_EQ(login
                  ->execute(QStringLiteral("select korva.verifica_acesso('print', "
                                           "'f_relatorio_movimentacao') v from dual"),
                            {})
                  .rows[0][0]
                  .toDouble(),
              0.0)
        << "the rights are the login's (none), read through the role";
    // Run with the role enabled. The first statement would give the login the report's print right
    // and the last would make it a member of the role, so either one would undo the split that the
    // test checks.
    const char* const ownerOnly[] = {
        "insert into korva.direito_acesso (codigo_usuario, janela, tipo_acesso) values (2, "
        "'F_RELATORIO_MOVIMENTACAO', 'PRINT')",
        "delete korva.direito_acesso",
        "update korva.usuario set ativo = 1",
        "grant korva_user to consulta",
    };
    for (const char* sql : ownerOnly)
        EXPECT_EQ(refusedCode(sql), OraError::InsufficientPrivileges) << sql;

    // Giving the role up must take its rights away at once: the count that succeeded a few lines
    // above is refused again, while USER still names the login.
    login->execute(QStringLiteral("set role none"), {});
    EXPECT_EQ(refusedCode("select count(*) from korva_mat.material"),
              OraError::InsufficientPrivileges);
    EXPECT_EQ(login->execute(QStringLiteral("select user u from dual"), {}).rows[0][0].toString(),
              QStringLiteral("CONSULTA"));
}

// After the suite's NLS procedure both engines write numbers and dates as a Brazilian Oracle
// client has them: ',' decimals, '.' groups, "R$", Portuguese names.
TEST_F(SuiteTest, TheNlsProcedureGivesBothEnginesTheSuitesSession) {
    auto embedded = openEmbedded();
    auto pg = openPg();
    const QString nls = QStringLiteral("begin korva.set_nls_parameters; end;");
    // Tries in one row a date with names and quoted text, a currency amount, a number and a date
    // converted without a format, and a Portuguese month name read back. The two without a format
    // depend wholly on the session's settings.
    const QString sql = QStringLiteral(
        "select to_char(date '2024-03-05', 'FMDay, DD \"de\" Month \"de\" YYYY') d, "
        "to_char(1234.5, 'FML9G990D00') n, to_char(0.5) || '' t, to_char(date '2024-03-05') f, "
        "to_date('05-fev-2024', 'DD-MON-YYYY') - date '2024-02-01' x from dual");
    // The settings belong to a session, so the procedure runs in both before the query. The
    // comparison shows that the engines agree; the fixed texts after it show that they agree on
    // the right thing.
    embedded->execute(nls);
    pg->execute(nls, {});
    const data::ResultSet pgResult = pg->execute(sql, {});
    expectSameResult(embedded->execute(sql), pgResult, "after SET_NLS_PARAMETERS");
    ASSERT_EQ(pgResult.rows.size(), 1u);
    EXPECT_EQ(pgResult.rows[0][0].toString(), QStringLiteral("Terça-Feira, 5 de Março de 2024"));
    EXPECT_EQ(pgResult.rows[0][1].toString(), QStringLiteral("R$1.234,50"));
    // Oracle writes no zero before the decimal sign, so 0.5 becomes ",5" and not "0,5".
    EXPECT_EQ(pgResult.rows[0][2].toString(), QStringLiteral(",5"));
    EXPECT_EQ(pgResult.rows[0][3].toString(), QStringLiteral("05/03/2024"));
    // Subtracting dates gives days: 5 February less 1 February is 4. It comes out right only if
    // "fev" was read as February.
    EXPECT_EQ(pgResult.rows[0][4].toDouble(), 4.0);
}

TEST_F(SuiteTest, LedgerTriggerKeepsRunningFigures) {
    // The trigger keeps a balance for the warehouse and one for the company on each movement. The
    // test notes both on one movement, inserts an exit before it, checks both, then deletes the
    // exit and checks the warehouse balance again.
    auto pg = openPg();
    const auto before = pg->execute(
        QStringLiteral("select c.sequencial_material, c.codigo_material, c.codigo_almoxarifado, "
                       "c.codigo_empresa, c.saldo_almoxarifado, c.saldo_empresa from "
                       "korva_mat.conta_corrente_estoque c where c.data_saldo >= to_date("
                       "'01/12/2024', 'DD/MM/YYYY') order by c.data_saldo, c.sequencial_material "
                       "fetch first 1 rows only"),
        {});
    // The movement is dated 1 December 2024 or later, so the exit posted on 1 November comes
    // before it in the running balance.
    ASSERT_EQ(before.rows.size(), 1u);
    const auto& row = before.rows[0];
    // A back-dated exit of 5 lowers the balances of every later movement of the material.
    pg->execute(QStringLiteral(
                    "insert into korva_mat.conta_corrente_estoque (sequencial_material, "
                    "codigo_empresa, codigo_material, codigo_almoxarifado, data_saldo, operacao, "
                    "especie, quantidade, valor_unitario, valor_total) values (999999, :e, :m, :a, "
                    "to_date('01/11/2024', 'DD/MM/YYYY'), 'S', 'REQ', 5, 1, 5)"),
                {{QStringLiteral("e"), row[3]},
                 {QStringLiteral("m"), row[1]},
                 {QStringLiteral("a"), row[2]}});
    const auto after = pg->execute(
        QStringLiteral("select saldo_almoxarifado, saldo_empresa from "
                       "korva_mat.conta_corrente_estoque where sequencial_material = :s"),
        {{QStringLiteral("s"), row[0]}});
    // A warehouse balance of 120 must now read 115, and the company's balance drops by the same 5.
    EXPECT_EQ(after.rows[0][0].toDouble(), row[4].toDouble() - 5);
    EXPECT_EQ(after.rows[0][1].toDouble(), row[5].toDouble() - 5);
    // Deleting the exit must raise the later balances again, 115 back to 120. It also leaves the
    // shared test database as it was for the tests that follow.
    pg->execute(QStringLiteral("delete korva_mat.conta_corrente_estoque where sequencial_material "
                               "= 999999"),
                {});
    EXPECT_EQ(pg->execute(QStringLiteral("select saldo_almoxarifado from "
                                         "korva_mat.conta_corrente_estoque where "
                                         "sequencial_material = :s"),
                          {{QStringLiteral("s"), row[0]}})
                  .rows[0][0]
                  .toDouble(),
              row[4].toDouble());
}

// Eight sessions run the report, each with its own group list and company, while another posts
// transfers (two rows in one block). Every report sees both rows of a transfer or neither, no
// session sees another's list or company, and no statement fails.
TEST_F(SuiteTest, ConcurrentReportsWhileMovementsArePosted) {
    auto setup = openPg();
    // Read before the threads start, so that the readers can check a material's group without
    // another query.
    std::map<int, int> groupOf;
    for (const auto& r : setup
                             ->execute(QStringLiteral("select codigo_material, codigo_grupo from "
                                                      "korva_mat.material"),
                                       {})
                             .rows)
        groupOf[static_cast<int>(r[0].toDouble())] = static_cast<int>(r[1].toDouble());
    std::vector<int> groups;
    for (const auto& r : setup
                             ->execute(QStringLiteral("select codigo_grupo from korva_mat.grupo "
                                                      "order by 1"),
                                       {})
                             .rows)
        groups.push_back(static_cast<int>(r[0].toDouble()));
    // Both rows of a transfer use this one material and warehouse, an exit of 1 and an entry of 1,
    // so they always fall in the same group and period of a report.
    const auto pair =
        setup->execute(QStringLiteral("select codigo_material, codigo_almoxarifado from "
                                      "korva_mat.conta_corrente_estoque where codigo_empresa = 1 "
                                      "fetch first 1 rows only"),
                       {});

    // Set once the readers have ended; it tells the poster that it may stop.
    std::atomic<bool> done{false};
    std::atomic<int> posted{0};
    std::mutex mutex;
    std::vector<std::string> failures;
    // Threads only collect their failures here, under the mutex, and the test reports them after
    // the joins. The thread bodies catch exceptions for the same end: one that left a thread would
    // terminate the program.
    auto fail = [&](const std::string& what) {
        std::lock_guard lock(mutex);
        failures.push_back(what);
    };
    std::thread poster([&] {
        try {
            auto s = openPg();
            // Runs until the readers are done and three transfers are posted, whichever comes
            // later. If the readers finish after the first transfer, two more are still posted, so
            // the final count holds.
            for (int i = 0; !done || posted < 3; ++i) {
                // Each transfer takes two numbers: 900000 and 900001 for the first, 900002 and
                // 900003 for the next. Both rows share a document such as CONC0, by which the
                // readers recognise them.
                std::vector<data::BoundParam> b = {
                    {QStringLiteral("s"), Variant::fromInteger(900000 + 2 * i)},
                    {QStringLiteral("m"), pair.rows[0][0]},
                    {QStringLiteral("a"), pair.rows[0][1]},
                    {QStringLiteral("d"), Variant::fromUString(QStringLiteral("CONC%1").arg(i))}};
                // Both inserts stand in one block and so commit together. As two statements, a
                // report run between them could rightly see one row without the other.
                s->execute(
                    QStringLiteral(
                        "begin insert into korva_mat.conta_corrente_estoque (sequencial_material, "
                        "codigo_empresa, codigo_material, codigo_almoxarifado, data_saldo, "
                        "documento, operacao, especie, quantidade, valor_unitario, valor_total) "
                        "values (:s, 1, :m, :a, to_date('15/06/2024', 'DD/MM/YYYY'), :d, 'S', "
                        "'TRA', 1, 1, 1); insert into korva_mat.conta_corrente_estoque "
                        "(sequencial_material, codigo_empresa, codigo_material, "
                        "codigo_almoxarifado, data_saldo, documento, operacao, especie, "
                        "quantidade, valor_unitario, valor_total) values (:s + 1, 1, :m, :a, "
                        "to_date('15/06/2024', 'DD/MM/YYYY'), :d, 'E', 'TRM', 1, 1, 1); end;"),
                    b);
                ++posted;
            }
        } catch (const std::exception& e) {
            fail(std::string("poster: ") + e.what());
        }
    });
    std::vector<std::thread> readers;
    // The reader's number is captured by value because it changes with the loop; the rest is
    // captured by reference and lives until the joins below.
    for (int reader = 0; reader < 8; ++reader)
        readers.emplace_back([&, reader] {
            try {
                auto s = openPg();
                // Readers 0, 3 and 6 take company 1, readers 1, 4 and 7 company 2, and readers 2
                // and 5 company 3, so neighbouring sessions always differ.
                const int company = 1 + reader % 3;
                // The modulo lets eight readers share fewer groups: with three groups, reader 4
                // takes the one at index 1.
                FilterSet f{"reader",
                            "T",
                            0,
                            0,
                            0,
                            {groups[static_cast<std::size_t>(reader) % groups.size()]},
                            rtl::DateTime::fromDate(2024, 1, 1),
                            rtl::DateTime::fromDate(2024, 12, 31)};
                if (reader == 0)
                    f.grupos.clear(); // all groups: sees the poster's transfers
                // Set once, before the three runs, and checked after each of them, so the value
                // has to outlast the reports in between.
                s->execute(QStringLiteral("begin korva.pkg_korva.set_empresa(:e); end;"),
                           {{QStringLiteral("e"), Variant::fromInteger(company)}});
                for (int run = 0; run < 3; ++run) {
                    const data::ResultSet r = runReport(*s, f);
                    int out = 0, in = 0;
                    // By position, column 1 is the material, column 5 the document and column 7
                    // the kind of movement. A change in the report's column order would have to be
                    // followed here.
                    for (const auto& row : r.rows) {
                        const int mat = static_cast<int>(row[1].toDouble());
                        if (!f.grupos.empty() && groupOf[mat] != f.grupos[0])
                            fail("a reader saw another session's group list");
                        // TRA is the outgoing row of a transfer and the other is its entry. A
                        // report that catches only the first row of the newest transfer counts one
                        // more out than in.
                        if (row[5].toString().startsWith(QLatin1String("CONC")))
                            (row[7].toString() == QLatin1String("TRA") ? out : in) += 1;
                    }
                    if (out != in)
                        fail("a report saw half of a transfer");
                    const auto e = s->execute(
                        QStringLiteral("select korva.pkg_korva.get_empresa e from dual"), {});
                    if (e.rows[0][0].toDouble() != company)
                        fail("a reader saw another session's company");
                }
            } catch (const std::exception& e) {
                fail(std::string("reader: ") + e.what());
            }
        });
    // The order matters: the poster goes on until done is set, so joining it before that would
    // wait for ever, and setting done before the readers end could leave their last runs without
    // postings beside them.
    for (auto& t : readers)
        t.join();
    done = true;
    poster.join();
    for (const std::string& f : failures)
        ADD_FAILURE() << f;
    // Shows that the reports did run against a posting session and not against a database at rest.
    EXPECT_GE(posted.load(), 3);
}

// The module's statements around the online accounting (host/contabilizacao.cpp, errors/erro.cpp).
const QString postStock = QStringLiteral(
    "BEGIN\n  KORVA_FIS.CONTABILIZA_ESTOQUE(:empresa, :data_inicial, :data_final);\nEND;");
// Writes the session's pending inconsistencies to the table that the window reads. A failed
// posting only leaves them pending; without this call the table stays as it was.
const QString recordPending =
    QStringLiteral("BEGIN  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;");
// Clears both places: the pending list kept for the session and the rows already recorded.
// Deleting the rows alone would let the next recording bring the list back.
const QString resetPending =
    QStringLiteral("BEGIN  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;"
                   "  DELETE KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;");
const QString inconsistencyWindowQuery =
    QStringLiteral("select i.*,\n       substr(i.descricao_erro, 1, 250) descricao\n"
                   "  from korva_fis.inconsistencia_contabilizacao i\norder by i.data,\n"
                   "         i.especie");
// Every recorded column, in an order both engines agree on.
const QString recordedRows =
    QStringLiteral("select codigo_empresa, data, chave, especie, documento, descricao_erro from "
                   "korva_fis.inconsistencia_contabilizacao order by data, chave, descricao_erro");

// The whole text expected from a posting that found count inconsistencies: for 3 it reads
// "ORA-20900: CTB_ONLINE: 3 inconsistência(s)" and so on. The tests pass the number of recorded
// rows, which ties the message to the list.
QString ctbOnlineMessage(std::size_t count) {
    return QStringLiteral("ORA-20900: CTB_ONLINE: %1 inconsistência(s) na contabilização online "
                          "do estoque")
        .arg(count);
}

// Posts a company's period on an engine's session; the error's message, empty when posted.
template <class Session>
QString post(Session& s, int empresa, const rtl::DateTime& first, const rtl::DateTime& last) {
    // A template because the engines' sessions are of different types with the same execute call.
    // Only database errors become a message; anything else fails the test.
    try {
        s.execute(postStock, {{QStringLiteral("empresa"), Variant::fromInteger(empresa)},
                              {QStringLiteral("data_inicial"), Variant::fromDate(first)},
                              {QStringLiteral("data_final"), Variant::fromDate(last)}});
    } catch (const data::DatabaseError& e) {
        return e.message();
    }
    return {};
}

rtl::DateTime at(int year, int month, int day, int hour = 0) {
    return rtl::DateTime::fromDays(rtl::DateTime::fromDate(year, month, day).days() + hour / 24.0);
}

// Posts seven periods on both engines and compares the error, then the recorded list. Failing and
// clean periods are mixed, so a list left over from one would show in the next.
TEST_F(SuiteTest, AccountingLeavesTheSameInconsistenciesOnBothEngines) {
    auto embedded = openEmbedded();
    auto pg = openPg();
    // A day of company 1 whose movements all post.
    const auto clean = pg->execute(
        QStringLiteral(
            "select min(c.data_saldo) d from korva_mat.conta_corrente_estoque c where "
            "c.codigo_empresa = 1 and not exists (select 1 from korva_mat.conta_corrente_estoque "
            "x, korva_mat.material m, korva_mat.familia f where m.codigo_material = "
            "x.codigo_material and f.codigo_familia = m.codigo_familia and x.codigo_empresa = 1 "
            "and x.data_saldo = c.data_saldo and (f.conta_estoque is null or (x.operacao = 'S' "
            "and x.especie not in ('TRA', 'TRM') and x.codigo_objeto_custo is null and "
            "x.codigo_tipo_movimentacao is null)))"),
        {});
    // min over no rows still gives one row with a NULL in it, so the check is for NULL and not for
    // a missing row.
    ASSERT_FALSE(clean.rows[0][0].isNull()) << "the demo data has no clean day";
    // The query leaves out days with a family that has no stock account, or with an exit, other
    // than a transfer, that names neither a cost object nor a movement type.
    const rtl::DateTime cleanDay = clean.rows[0][0].toDateTime();
    // A day of company 1 with a movement of a family without a stock account.
    const auto unpostable = pg->execute(
        QStringLiteral("select min(c.data_saldo) d from korva_mat.conta_corrente_estoque c, "
                       "korva_mat.material m, korva_mat.familia f where m.codigo_material = "
                       "c.codigo_material and f.codigo_familia = m.codigo_familia and "
                       "c.codigo_empresa = 1 and f.conta_estoque is null"),
        {});
    ASSERT_FALSE(unpostable.rows[0][0].isNull());
    // Only the date is kept, because one of the periods below puts its own hours on this day.
    const QDate day = unpostable.rows[0][0].toDateTime().date();
    // The one-day period begins at 18:00 and ends at 6:00 of the same day. Compared with their
    // hours, those limits would hold nothing; since a failure is expected, the posting must go by
    // whole days. An empty period and an unknown company have nothing to post and so succeed.
    const struct {
        const char* what;
        int empresa;
        rtl::DateTime first, last;
        bool fails;
    } periods[] = {
        {"company 1, March", 1, at(2024, 3, 1), at(2024, 3, 31), true},
        {"company 2, the year", 2, at(2024, 1, 1), at(2024, 12, 31), true},
        {"company 3, the first half of June", 3, at(2024, 6, 1), at(2024, 6, 15), true},
        {"one day, whatever the times of day", 1, at(day.year(), day.month(), day.day(), 18),
         at(day.year(), day.month(), day.day(), 6), true},
        {"a day whose movements all post", 1, cleanDay, cleanDay, false},
        {"an empty period", 1, at(2030, 1, 1), at(2030, 1, 31), false},
        {"an unknown company", 99, at(2024, 1, 1), at(2024, 12, 31), false},
    };
    for (const auto& p : periods) {
        SCOPED_TRACE(p.what);
        // Both engines start from an empty list and an empty table, so the rows compared below
        // come from this period alone.
        embedded->execute(resetPending);
        pg->execute(resetPending, {});
        const QString failure = post(*pg, p.empresa, p.first, p.last);
        EXPECT_EQ(failure, post(*embedded, p.empresa, p.first, p.last));
        // Recording is a call of its own after the failed posting. That it finds the list at all
        // shows that the list outlived the undoing of the failed statement.
        embedded->execute(recordPending);
        pg->execute(recordPending, {});
        const data::ResultSet recorded = pg->execute(recordedRows, {});
        expectSameResult(embedded->execute(recordedRows), recorded, p.what);
        if (p.fails) {
            // The number in the message must be the number of rows recorded, so an entry lost or
            // doubled on the way fails here.
            EXPECT_EQ(failure, ctbOnlineMessage(recorded.rows.size()));
            EXPECT_FALSE(recorded.rows.empty());
        } else {
            EXPECT_EQ(failure, QString());
            EXPECT_TRUE(recorded.rows.empty());
        }
        // The inconsistency window's own query reads them.
        EXPECT_EQ(pg->execute(inconsistencyWindowQuery, {}).rows.size(), recorded.rows.size());
    }
    // Later tests use the same databases, so the last period's rows and list are cleared too.
    embedded->execute(resetPending);
    pg->execute(resetPending, {});
}

// As the module meets it: its user's session fails a posting, records, reads and clears the
// inconsistencies; another session sees none of them.
TEST_F(SuiteTest, AccountingInconsistenciesBelongToTheFailingSession) {
    auto pg = openPg(QStringLiteral("demo"), QStringLiteral("demo"));
    pg->execute(QStringLiteral("set role korva_user identified by korva"), {});
    auto other = openPg();
    // March of company 1 holds inconsistencies in the demo data, as the test before this one
    // expects, and the period in 2030 has nothing to post. The two serve here as a sure failure
    // and a sure success.
    const QString failure = post(*pg, 1, at(2024, 3, 1), at(2024, 3, 31));
    ASSERT_TRUE(failure.startsWith(QStringLiteral("ORA-20900: CTB_ONLINE: ")))
        << failure.toStdString();
    // Another session's clean posting and its own recording leave this session's list alone.
    EXPECT_EQ(post(*other, 1, at(2030, 1, 1), at(2030, 1, 31)), QString());
    // The other session's own posting was clean, so recording there must add nothing, even though
    // the first session has a list pending at that moment.
    other->execute(recordPending, {});
    EXPECT_TRUE(other->execute(inconsistencyWindowQuery, {}).rows.empty());

    pg->execute(recordPending, {});
    const auto rows = pg->execute(inconsistencyWindowQuery, {}).rows;
    EXPECT_EQ(failure, ctbOnlineMessage(rows.size()));
    // The first session has recorded its rows by now, yet the other still sees none: the rows are
    // kept apart, and not just the pending list.
    EXPECT_TRUE(other->execute(inconsistencyWindowQuery, {}).rows.empty());
    // Recording again adds the same list again: it stays pending until reset.
    pg->execute(recordPending, {});
    // If the first recording gave 12 rows, the second makes them 24.
    EXPECT_EQ(pg->execute(inconsistencyWindowQuery, {}).rows.size(), 2 * rows.size());

    pg->execute(resetPending, {});
    EXPECT_TRUE(pg->execute(inconsistencyWindowQuery, {}).rows.empty());
    // The table is empty already, so recording once more and still finding nothing shows that the
    // reset cleared the pending list too.
    pg->execute(recordPending, {});
    EXPECT_TRUE(pg->execute(inconsistencyWindowQuery, {}).rows.empty());

    // A later posting that succeeds empties the list as well.
    ASSERT_FALSE(post(*pg, 1, at(2024, 3, 1), at(2024, 3, 31)).isEmpty());
    // The clean posting must replace the list that the failed one left. The table was emptied
    // before, so a row found at the end could only come from that older list.
    EXPECT_EQ(post(*pg, 1, at(2030, 1, 1), at(2030, 1, 31)), QString());
    pg->execute(recordPending, {});
    EXPECT_TRUE(pg->execute(inconsistencyWindowQuery, {}).rows.empty());
}

// The failed block's writes are undone, while the list keeps what the posting saw, the block's
// own unpostable movement included.
TEST_F(SuiteTest, AFailedPostingKeepsItsSnapshotWhileTheBlocksWritesAreUndone) {
    auto embedded = openEmbedded();
    auto pg = openPg();
    const auto pair =
        pg->execute(QStringLiteral("select codigo_material, codigo_almoxarifado from "
                                   "korva_mat.conta_corrente_estoque where codigo_empresa = 1 "
                                   "order by sequencial_material fetch first 1 rows only"),
                    {});
    // The block inserts a client and an exit on day :d, then posts that same day. The exit names
    // neither a cost object nor a movement type, so the posting cannot place it and fails with
    // both inserts still uncommitted.
    const QString block = QStringLiteral(
        "BEGIN\n"
        "  INSERT INTO KORVA_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL) VALUES (990001, "
        "'Cliente do bloco');\n"
        "  INSERT INTO KORVA_MAT.CONTA_CORRENTE_ESTOQUE (SEQUENCIAL_MATERIAL, CODIGO_EMPRESA, "
        "CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, DATA_SALDO, DOCUMENTO, OPERACAO, ESPECIE, "
        "QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL) VALUES (990001, 1, :m, :a, :d, 'NS990001', "
        "'S', 'NFS', 1, 1, 1);\n"
        "  KORVA_FIS.CONTABILIZA_ESTOQUE(1, :d, :d);\n"
        "END;");
    const std::vector<data::BoundParam> binds = {
        {QStringLiteral("m"), pair.rows[0][0]},
        {QStringLiteral("a"), pair.rows[0][1]},
        {QStringLiteral("d"), Variant::fromDate(at(2024, 3, 15))}};
    const QString written = QStringLiteral(
        "select (select count(*) from korva_fin.cliente where codigo_cliente = 990001) + (select "
        "count(*) from korva_mat.conta_corrente_estoque where sequencial_material = 990001) n "
        "from dual");
    // A generic lambda, since the engines' sessions differ in type. An empty result means that the
    // block went through, which the check of the message's start then catches.
    auto fails = [&](auto& session) {
        try {
            session.execute(block, binds);
        } catch (const data::DatabaseError& e) {
            return e.message();
        }
        return QString();
    };
    embedded->execute(resetPending);
    pg->execute(resetPending, {});
    const QString failure = fails(*pg);
    EXPECT_TRUE(failure.startsWith(QStringLiteral("ORA-20900: CTB_ONLINE: ")))
        << failure.toStdString();
    EXPECT_EQ(failure, fails(*embedded));
    // The query adds the counts of both inserted rows, so 0 means that neither the client nor the
    // movement is left; 1 would mean that half of the block survived.
    EXPECT_EQ(pg->execute(written, {}).rows[0][0].toDouble(), 0.0);
    EXPECT_EQ(embedded->execute(written).rows[0][0].toDouble(), 0.0);

    embedded->execute(recordPending);
    pg->execute(recordPending, {});
    const data::ResultSet recorded = pg->execute(recordedRows, {});
    expectSameResult(embedded->execute(recordedRows), recorded, "the block's snapshot");
    // Column 2 is the inconsistency's key, which for this entry is the number the block gave its
    // movement. The movement itself has been undone, so the list must hold a copy taken while the
    // posting ran.
    const auto own = std::find_if(recorded.rows.begin(), recorded.rows.end(),
                                  [](const auto& row) { return row[2].toDouble() == 990001.0; });
    ASSERT_NE(own, recorded.rows.end()) << "the block's own movement is not in the list";
    EXPECT_EQ((*own)[3].toString(), QStringLiteral("NFS"));
    EXPECT_EQ((*own)[4].toString(), QStringLiteral("NS990001"));
    // Clears the list and the rows on both engines, so that the tests after this one start without
    // them.
    embedded->execute(resetPending);
    pg->execute(resetPending, {});
}

// The module itself, loaded by korva-host on the PostgreSQL database: the accounting failure
// goes to its error handler, which lists the inconsistencies and clears them; no error dialog.
TEST_F(SuiteTest, TheModuleListsAndClearsTheInconsistenciesOnPostgres) {
    QProcess host;
    // The program gets the test's whole environment with three additions: a Qt platform that needs
    // no display, and the two passwords, which this way stay off the command line.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KORVA_HOST_PASSWORD"), QStringLiteral("demo"));
    env.insert(QStringLiteral("KORVA_ROLE_PASSWORD"), QStringLiteral("korva"));
    host.setProcessEnvironment(env);
    host.start(QStringLiteral(KORVA_HOST_PROGRAM),
               {QStringLiteral("--database"), clusterConnection(database_),
                QStringLiteral("--accounting-check"), QStringLiteral("--autoclose")});
    // False when the program could not be started or is still running after two minutes. The
    // assertion ends the test there, since the output read below would be missing or cut short.
    ASSERT_TRUE(host.waitForFinished(120000));
    const QString out = QString::fromUtf8(host.readAllStandardOutput());
    const QString err = QString::fromUtf8(host.readAllStandardError());
    // The program's error output goes into the message, as the exit code alone says little about
    // what went wrong.
    EXPECT_EQ(host.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("stock accounting failed: ORA-20900: CTB_ONLINE")))
        << out.toStdString();
    // These lines follow the path of the failure: the posting fails, the inconsistency window
    // opens and closes, and none are left.
    EXPECT_TRUE(out.contains(
        QStringLiteral("modal window F_ProcessarContabilizacaoInconsistencia shown and closed")))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("inconsistencies left: 0"))) << out.toStdString();
    // The general error window must stay away. The names of the two windows differ after "F_", so
    // the line for the inconsistency window does not match this text.
    EXPECT_FALSE(out.contains(QStringLiteral("modal window F_Erro"))) << "no error dialog";
    EXPECT_TRUE(out.contains(QStringLiteral("closed cleanly"))) << out.toStdString();
}

} // namespace
} // namespace korva::test
