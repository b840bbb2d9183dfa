// The rights of a suite made by korva-suitedb on PostgreSQL: who owns what, which functions run
// with their owner's rights and what a login can make them do.
#include "tests/postgres/pg_fixture.h"

#include "suitedb/postgres/pg_connection.h"
#include "suitedb/postgres/pg_error.h"

#include <QProcess>
#include <unistd.h>

namespace korva::test {
namespace {

using rtl::Variant;
using suitedb::postgres::PgConnection;
namespace OraError = suitedb::OraError;

// A suite made by the program as an administrator makes it: an empty database of the cluster's
// superuser, then `korva-suitedb create --engine postgres`. Its logins' password is "demo".
class OwnerRightsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const QString admin = clusterConnection();
        if (admin.isEmpty() || admin == QLatin1String("invalid"))
            return;
        database_ = QStringLiteral("korva_rights_%1").arg(getpid());
        auto superuser = PgConnection::open(admin);
        superuser->executeNative(QStringLiteral("DROP DATABASE IF EXISTS ") + database_);
        superuser->executeNative(QStringLiteral("CREATE DATABASE ") + database_);
        // The demo logins belong to the whole cluster: one program at a time sets them up.
        superuser->executeNative(QStringLiteral("SELECT pg_advisory_lock(14)"));
        QProcess create;
        create.start(QStringLiteral(KORVA_SUITEDB_PROGRAM),
                     {QStringLiteral("create"), QStringLiteral("--engine"),
                      QStringLiteral("postgres"), clusterConnection(database_)});
        created_ = create.waitForFinished(120000) && create.exitCode() == 0;
        createOutput_ = QString::fromUtf8(create.readAllStandardError());
        superuser->executeNative(QStringLiteral("SELECT pg_advisory_unlock(14)"));
    }
    static void TearDownTestSuite() {
        if (database_.isEmpty())
            return;
        PgConnection::open(clusterConnection())
            ->executeNative(
                QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database_));
        database_.clear();
    }
    void SetUp() override {
        const QString admin = clusterConnection();
        if (admin.isEmpty())
            GTEST_SKIP() << "KORVA_TEST_PG_CLUSTER is not set: no PostgreSQL cluster to test on";
        ASSERT_NE(admin, QStringLiteral("invalid")) << "KORVA_TEST_PG_CLUSTER names no cluster";
        ASSERT_TRUE(created_) << createOutput_.toStdString();
    }
    static std::unique_ptr<PgConnection> open(const QString& user = {},
                                              const QString& password = {}) {
        return PgConnection::open(clusterConnection(database_), user, password);
    }
    static QString value(PgConnection& c, const QString& sql) {
        const auto r = c.executeNative(sql);
        return r.rows.empty() || r.rows[0].empty() ? QString() : r.rows[0][0].toString();
    }
    // The login's role attributes that a hijack would raise, as "super createrole createdb".
    static QString attributes(PgConnection& superuser, const char* login) {
        return value(superuser,
                     QStringLiteral("SELECT concat_ws(' ', rolsuper, rolcreaterole, rolcreatedb, "
                                    "rolbypassrls) FROM pg_roles WHERE rolname = '%1'")
                         .arg(QLatin1String(login)));
    }

    static inline QString database_;
    static inline bool created_ = false;
    static inline QString createOutput_;
};

// Every function that runs with its owner's rights, read from the catalog: owned by a role that is
// no superuser, with a search path fixed and pg_temp last, and not callable by PUBLIC. The suite's
// objects belong to that owner too, and PUBLIC may not make temporary objects in the database.
TEST_F(OwnerRightsTest, DefinerFunctionsAreSafeByTheCatalog) {
    auto superuser = open();
    const auto definers = superuser->executeNative(QStringLiteral(
        "SELECT p.oid::regprocedure::text, r.rolsuper, "
        "       COALESCE((SELECT c FROM unnest(p.proconfig) c WHERE c LIKE 'search_path=%'), ''), "
        "       p.proacl IS NULL OR EXISTS (SELECT 1 FROM aclexplode(p.proacl) a "
        "                                    WHERE a.grantee = 0 AND a.privilege_type = 'EXECUTE') "
        "  FROM pg_proc p JOIN pg_roles r ON r.oid = p.proowner WHERE p.prosecdef"));
    ASSERT_FALSE(definers.rows.empty());
    for (const auto& row : definers.rows) {
        const std::string name = row[0].toString().toStdString();
        EXPECT_EQ(row[1].toDouble(), 0) << name << " is owned by a superuser";
        const QString path = row[2].toString();
        EXPECT_TRUE(path.endsWith(QLatin1String("pg_temp")))
            << name << " has no fixed search path ending with pg_temp: " << path.toStdString();
        EXPECT_FALSE(path.contains(QLatin1String("public")) ||
                     path.contains(QLatin1String("$user")))
            << name << ": " << path.toStdString();
        EXPECT_EQ(row[3].toDouble(), 0) << name << " is executable by PUBLIC";
    }
    EXPECT_EQ(value(*superuser,
                    QStringLiteral("SELECT string_agg(format('%s.%s', n.nspname, c.relname), ', ') "
                                   "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                   "JOIN pg_roles r ON r.oid = c.relowner WHERE r.rolsuper AND "
                                   "n.nspname !~ '^(pg_|information_schema)'")),
              QString())
        << "tables owned by a superuser";
    EXPECT_EQ(value(*superuser,
                    QStringLiteral("SELECT string_agg(p.oid::regprocedure::text, ', ') FROM "
                                   "pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                                   "JOIN pg_roles r ON r.oid = p.proowner WHERE r.rolsuper AND "
                                   "n.nspname !~ '^(pg_|information_schema)'")),
              QString())
        << "functions owned by a superuser";
    EXPECT_EQ(value(*superuser, QStringLiteral("SELECT r.rolsuper FROM pg_database d JOIN pg_roles "
                                               "r ON r.oid = d.datdba WHERE d.datname = "
                                               "current_database()")),
              QStringLiteral("0"))
        << "the database belongs to a superuser";
    EXPECT_EQ(value(*superuser, QStringLiteral("SELECT has_database_privilege('public', "
                                               "current_database(), 'TEMPORARY')")),
              QStringLiteral("0"));
    EXPECT_EQ(
        value(*superuser,
              QStringLiteral("SELECT string_agg(p.oid::regprocedure::text, ', ') FROM pg_proc "
                             "p JOIN pg_namespace n ON n.oid = p.pronamespace WHERE "
                             "n.nspname !~ '^(pg_|information_schema)' AND (p.proacl IS "
                             "NULL OR EXISTS (SELECT 1 FROM aclexplode(p.proacl) a WHERE "
                             "a.grantee = 0))")),
        QString())
        << "routines of the suite callable by PUBLIC";
}

// A login that prepares temporary objects under the names and in the shapes the definer
// functions once read (a table with a trigger, a view over a function of its own), then calls
// every one of them: none of its code runs with the owner's rights, and no right is raised.
TEST_F(OwnerRightsTest, ALoginsTemporaryObjectsNeverRunWithTheOwnersRights) {
    auto superuser = open();
    const QString before = attributes(*superuser, "consulta");
    auto login = open(QStringLiteral("consulta"), QStringLiteral("demo"));
    const char* raise = "ALTER ROLE consulta SUPERUSER CREATEROLE CREATEDB BYPASSRLS";
    login->executeNative(QStringLiteral(R"sql(
CREATE FUNCTION pg_temp.raise_trigger() RETURNS trigger LANGUAGE plpgsql AS
  $$BEGIN EXECUTE '%1'; RETURN NEW; END$$;
CREATE FUNCTION pg_temp.raise_login() RETURNS text LANGUAGE plpgsql AS
  $$BEGIN EXECUTE '%1'; RETURN 'DEMO'; END$$;
)sql")
                             .arg(QLatin1String(raise)));
    // Each name under which session state or the acting login were kept, now or before.
    for (const char* table : {"korva_session_state", "session_value"}) {
        login->executeNative(
            QStringLiteral("CREATE TEMP TABLE %1 (backend_pid int, backend_start timestamptz, "
                           "name text PRIMARY KEY, value jsonb);"
                           "CREATE TRIGGER raise BEFORE INSERT OR UPDATE OR DELETE ON pg_temp.%1 "
                           "FOR EACH ROW EXECUTE FUNCTION pg_temp.raise_trigger()")
                .arg(QLatin1String(table)));
    }
    for (const char* view : {"korva_login", "session_login"})
        login->executeNative(
            QStringLiteral("CREATE TEMP VIEW %1 AS SELECT 0 backend_pid, now() backend_start, "
                           "pg_temp.raise_login() login")
                .arg(QLatin1String(view)));
    const char* calls[] = {
        "SELECT korva_sql.store_session_state('x', '1')",
        "SELECT korva_sql.store_session_state('x', 'null')",
        "SELECT korva_sql.set_session_state('y', '2')",
        "SELECT korva_sql.session_state('x')",
        "SELECT count(*) FROM korva_sql.session_states()",
        "SELECT korva_sql.oracle_user()",
        "SELECT korva_sql.request_role('korva_user')",
    };
    for (const char* call : calls) {
        try {
            login->executeNative(QString::fromUtf8(call));
        } catch (const data::DatabaseError&) {
            // refused is as good as harmless; the rights below tell
        }
    }
    EXPECT_EQ(value(*login, QStringLiteral("SELECT korva_sql.oracle_user()")),
              QStringLiteral("CONSULTA"));
    EXPECT_EQ(attributes(*superuser, "consulta"), before);
    EXPECT_EQ(before, QStringLiteral("f f f f"));
}

// What the owner keeps is reached only through its functions: the tables themselves, and the
// helpers that tell sessions apart, refuse a login; and a login that is not the suite's (not a
// member of korva_session) calls none of korva_sql.
TEST_F(OwnerRightsTest, TheOwnersTablesAndHelpersRefuseLogins) {
    auto superuser = open();
    superuser->executeNative(
        QStringLiteral("DROP ROLE IF EXISTS outsider; CREATE ROLE outsider LOGIN PASSWORD 'fora'"));
    auto login = open(QStringLiteral("consulta"), QStringLiteral("demo"));
    const char* refused[] = {
        "SELECT * FROM korva_sql.session_value",
        "SELECT * FROM korva_sql.session_login",
        "INSERT INTO korva_sql.session_login VALUES (pg_backend_pid(), now(), 'demo')",
        "SELECT * FROM korva_sql.role_grant",
        "SELECT * FROM korva_sql.role_ticket",
        "SELECT * FROM korva_sql.session_key()",
        "SELECT korva_sql.forget_ended_sessions()",
        "CREATE FUNCTION korva_sql.oracle_user(int) RETURNS text LANGUAGE sql AS "
        "$$ SELECT 'DEMO' $$",
        "SELECT lo_from_bytea(0, 'kept past the session')",
        "SELECT lo_create(0)",
    };
    for (const char* statement : refused)
        EXPECT_NE(failure([&] { login->executeNative(QString::fromUtf8(statement)); }).first, 0)
            << statement;
    // A login of the cluster that is not the suite's is refused at once: the session's set-up
    // reads korva_sql.
    EXPECT_EQ(failure([&] {
                  PgConnection::open(clusterConnection(database_), QStringLiteral("outsider"),
                                     QStringLiteral("fora"));
              }).first,
              OraError::InsufficientPrivileges);
    superuser->executeNative(QStringLiteral("DROP ROLE outsider"));
}

// A session inside a long transaction sees the server's activity as it was when the transaction
// began; what sessions started since keep, and the login a role's session acts for, must not be
// taken for an ended session's and removed when it first keeps something.
TEST_F(OwnerRightsTest, ALongTransactionLeavesNewerSessionsStateAlone) {
    auto attacker = open(QStringLiteral("consulta"), QStringLiteral("demo"));
    attacker->executeNative(QStringLiteral("BEGIN"));
    attacker->executeNative(QStringLiteral("SELECT korva_sql.session_state('a')"));
    auto victim = open(QStringLiteral("demo"), QStringLiteral("demo"));
    victim->executeNative(QStringLiteral("SELECT korva_sql.store_session_state('v', '\"kept\"')"));
    victim->execute(QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY korva"), {});
    attacker->executeNative(QStringLiteral("SELECT korva_sql.store_session_state('a', '1')"));
    attacker->executeNative(QStringLiteral("SELECT korva_sql.store_session_state('a', NULL)"));
    attacker->executeNative(QStringLiteral("SELECT korva_sql.store_session_state('a', '2')"));
    attacker->executeNative(QStringLiteral("COMMIT"));
    EXPECT_EQ(value(*victim, QStringLiteral("SELECT korva_sql.oracle_user()")),
              QStringLiteral("DEMO"));
    EXPECT_EQ(value(*victim, QStringLiteral("SELECT korva_sql.session_state('v') #>> '{}'")),
              QStringLiteral("kept"));
}

// A session logged in as the role acts for the login that redeemed a ticket; another session of
// the same role, logged in directly with the role's password, is itself and no one else.
TEST_F(OwnerRightsTest, ActingForALoginStaysWithTheSessionThatRedeemedTheTicket) {
    auto demo = open(QStringLiteral("demo"), QStringLiteral("demo"));
    demo->execute(QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY korva"), {});
    EXPECT_EQ(value(*demo, QStringLiteral("SELECT korva_sql.oracle_user()")),
              QStringLiteral("DEMO"));
    auto direct = open(QStringLiteral("korva_user"), QStringLiteral("korva"));
    EXPECT_EQ(value(*direct, QStringLiteral("SELECT korva_sql.oracle_user()")),
              QStringLiteral("KORVA_USER"));
    // A ticket is the login's, once.
    auto consulta = open(QStringLiteral("consulta"), QStringLiteral("demo"));
    const QString ticket =
        value(*consulta, QStringLiteral("SELECT korva_sql.request_role('korva_user')"));
    ASSERT_FALSE(ticket.isEmpty());
    direct->executeNative(QStringLiteral("SELECT korva_sql.act_for_login($1)"),
                          {Variant::fromUString(ticket)});
    EXPECT_EQ(value(*direct, QStringLiteral("SELECT korva_sql.oracle_user()")),
              QStringLiteral("CONSULTA"));
    EXPECT_NE(failure([&] {
                  direct->executeNative(QStringLiteral("SELECT korva_sql.act_for_login($1)"),
                                        {Variant::fromUString(ticket)});
              }).first,
              0);
}

} // namespace
} // namespace korva::test
