// The PostgreSQL driver: login, binds as parameters, server errors as Oracle's, roles, engine
// choice.
#include "tests/postgres/pg_fixture.h"

#include "platform/data/database.h"
#include "platform/data/query.h"
#include "suitedb/postgres/pg_error.h"
#include "suitedb/postgres/postgres_driver.h"

namespace korva::test {
namespace {

using namespace suitedb::postgres;
namespace OraError = suitedb::OraError;

// Exercises the PostgreSQL driver from login to the data layer, on connections that are expected
// to behave like Oracle ones. The tests work through db, the fixture's session, and open further
// connections where a lock, a lost session or another user is needed. Failing statements run
// inside failure, whose code and message are compared with Oracle's. Roles belong to the whole
// cluster, so the tests that create them first drop any left by an earlier run.
class DriverTest : public PgTest {};

TEST_F(DriverTest, ConnectsWithKeyValueAndUri) {
    const auto r = db->execute(QStringLiteral("select 'ok' x from dual"), {});
    ASSERT_EQ(r.rows.size(), 1u);
    // The alias is written in small letters and reported in capitals, as Oracle does with unquoted
    // names.
    EXPECT_EQ(r.columns[0].name, QStringLiteral("X"));
    EXPECT_EQ(r.rows[0][0].toString(), QStringLiteral("ok"));
    // The same database as a URI: host and port as query parameters.
    const QString c = connection();
    // Takes the text between "host=" and the next blank, so the order of the keys in the
    // connection string does not matter.
    const QString host = c.section(QStringLiteral("host="), 1).section(u' ', 0, 0);
    const QString port = c.section(QStringLiteral("port="), 1).section(u' ', 0, 0);
    const QString db2 = c.section(QStringLiteral("dbname="), 1).section(u' ', 0, 0);
    auto viaUri = PgConnection::open(
        QStringLiteral("postgresql:///%1?host=%2&port=%3&user=korva").arg(db2, host, port));
    EXPECT_EQ(viaUri->execute(QStringLiteral("select 2 x from dual"), {}).rows[0][0].toDouble(),
              2.0);
}

TEST_F(DriverTest, LoginFailuresNeverShowThePassword) {
    // Roles belong to the cluster, not to the test's database.
    db->executeNative(QStringLiteral("DROP ROLE IF EXISTS login_test"));
    db->execute(QStringLiteral("create user login_test identified by \"Segr3do!\""), {});
    auto ok =
        PgConnection::open(connection(), QStringLiteral("LOGIN_TEST"), QStringLiteral("Segr3do!"));
    // The name was given in capitals and comes back in small letters, which is how the server
    // holds the role.
    EXPECT_EQ(ok->user(), QStringLiteral("login_test"));

    // The password sits in a different place each time: an argument, a key-value string, a
    // misspelt key and a URI. A wrong password and an unknown user share one code, so the answer
    // does not reveal which names exist.
    const struct {
        QString connection, user, password;
        int code;
    } cases[] = {
        {connection(), QStringLiteral("login_test"), QStringLiteral("errada-xyz"),
         OraError::LogonDenied},
        {connection(), QStringLiteral("nao_existe"), QStringLiteral("errada-xyz"),
         OraError::LogonDenied},
        {QStringLiteral("host=/nonexistent/socket dbname=x password=errada-xyz"),
         {},
         {},
         OraError::CannotResolveIdentifier},
        {QStringLiteral("host=x passwrd=errada-xyz"), {}, {}, OraError::CannotResolveIdentifier},
        {QStringLiteral("postgresql://u:errada-xyz@/db?host=/nonexistent"),
         {},
         {},
         OraError::CannotResolveIdentifier},
    };
    for (const auto& c : cases) {
        const auto [code, message] =
            failure([&] { PgConnection::open(c.connection, c.user, c.password); });
        EXPECT_EQ(code, c.code) << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("errada-xyz"))) << message.toStdString();
    }
}

TEST_F(DriverTest, BindsTravelAsParameters) {
    db->execute(QStringLiteral("create table binds (n number(10,2), t varchar2(60), d date)"), {});
    // Pasted into the statement, this text would close the literal and drop the table. Getting it
    // back unchanged shows that it travelled apart from the SQL.
    const QString hostile = QStringLiteral("x'); drop table binds; --");
    const auto dt = rtl::DateTime::fromParts(2024, 2, 29, 13, 45, 10);
    // The bind named "T" fills :t, so bind names match without regard to case.
    db->execute(QStringLiteral("insert into binds (n, t, d) values (:n, :t, :d)"),
                {{QStringLiteral("n"), rtl::Variant::fromDouble(12.35)},
                 {QStringLiteral("T"), rtl::Variant::fromUString(hostile)},
                 {QStringLiteral("d"), rtl::Variant::fromDate(dt)}});
    db->execute(QStringLiteral("insert into binds (n, t) values (:n, :t)"),
                {{QStringLiteral("n"), rtl::Variant::fromInteger(7)},
                 {QStringLiteral("t"), rtl::Variant::fromUString(QString())}});
    // Descending order puts 12.35 first, so row 0 is the one with the hostile text and the date,
    // and row 1 the one with the empty text.
    const auto r = db->execute(QStringLiteral("select n, t, d from binds order by n desc"), {});
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0][0].toDouble(), 12.35);
    EXPECT_EQ(r.rows[0][1].toString(), hostile);
    EXPECT_EQ(r.rows[0][2].toDateTime(), dt);
    // An Oracle date carries a time of day, so the column is a DateTime and 13:45:10 must survive
    // the trip.
    EXPECT_EQ(r.columns[2].type, data::FieldType::DateTime);
    EXPECT_TRUE(r.rows[1][1].isNull()) << "an empty text is bound as NULL";
    // A placeholder without a value is refused with Oracle's "not all variables bound".
    EXPECT_EQ(failure([&] { db->execute(QStringLiteral("select :missing from dual"), {}); }).first,
              1008);
}

TEST_F(DriverTest, RepeatedStatementsArePlannedForTheirValues) {
    // PostgreSQL would switch a prepared statement to one plan for every value after five runs;
    // a report's plan depends on its period and filters, so each run is planned for its binds.
    const QString sql = QStringLiteral("select count(*) from dual where :n = 0 or 1 = :n");
    // Eight runs go past the five after which the server could change its plan, and the value
    // alternates between 0 and 1.
    for (int i = 0; i < 8; ++i)
        db->execute(sql, {{QStringLiteral("n"), rtl::Variant::fromInteger(i % 2)}});
    const auto plans = db->executeNative(
        QStringLiteral("SELECT generic_plans, custom_plans FROM pg_catalog.pg_prepared_statements "
                       "WHERE statement LIKE '%count(*)%'"));
    // A single row means that all the runs shared one prepared statement. The counts below then
    // show that each of them got a plan of its own.
    ASSERT_EQ(plans.rows.size(), 1u);
    EXPECT_EQ(plans.rows[0][0].toInt64(), 0);
    EXPECT_EQ(plans.rows[0][1].toInt64(), 8);
}

TEST_F(DriverTest, SimpleFunctionsAreInlinedIntoTheStatement) {
    // A support function that PostgreSQL cannot inline costs a function call per row (ROUND in
    // the report's totals was one); STRICT plus a non-strict construct in its body is the trap.
    db->executeNative(QStringLiteral("CREATE TEMP TABLE inlined (n numeric, t text, d timestamp)"));
    // The arguments are columns rather than constants; a call on constants could be computed in
    // advance and would prove nothing.
    const char* calls[] = {"round(n, 2)",
                           "round(n)",
                           "trunc(n, 1)",
                           "mod(n, 3)",
                           "translate(t, 'a', 'b')",
                           "lpad(t, n, '0')",
                           "rpad(t, 3)",
                           "months_between(d, d)",
                           "last_day(d)",
                           "replace(t, 'a', 'b')"};
    for (const char* call : calls) {
        const QString name = QString::fromLatin1(call).section(u'(', 0, 0);
        // EXPLAIN VERBOSE prints the output expressions with schema-qualified function names. An
        // inlined function is replaced by its body, so for "round(n, 2)" the text
        // "korva_sql.round(" must not appear. The table can stay empty, as the query is planned
        // but not run.
        const auto plan = db->executeNative(
            QStringLiteral("EXPLAIN VERBOSE SELECT korva_sql.%1 FROM inlined").arg(call));
        for (const auto& line : plan.rows)
            EXPECT_FALSE(line[0].toString().contains(QStringLiteral("korva_sql.") + name + u'('))
                << call << ": " << qPrintable(line[0].toString());
    }
}

TEST_F(DriverTest, ServerErrorsAreOracleErrors) {
    db->executeScript(QStringLiteral("create table errs (k number(4) not null, v varchar2(3), "
                                     "constraint pk_errs primary key (k));"
                                     "insert into errs (k) values (1);"));
    // The message itself begins with an Oracle code, which the driver must report as the error's
    // number, 20010, instead of a general one.
    db->executeNative(QStringLiteral(
        "CREATE FUNCTION public.raise_ora() RETURNS void LANGUAGE plpgsql AS $$ BEGIN RAISE "
        "EXCEPTION 'ORA-20010: Empresa inexistente'; END $$"));
    // Each statement breaks one rule. Key 2 is free, so 'abcd' fails on its four characters in
    // varchar2(3), and 12345 has one digit more than number(4) allows. The insert without k leaves
    // the key null.
    const struct {
        const char* statement;
        int code;
    } cases[] = {
        {"insert into errs (k) values (1)", OraError::UniqueViolated},
        {"insert into errs (v) values ('a')", OraError::CannotInsertNull},
        {"select 1 / 0 x from dual", OraError::DivisorIsZero},
        {"select to_number('abc') x from dual", OraError::InvalidNumber},
        {"insert into errs (k, v) values (2, 'abcd')", OraError::ValueTooLarge},
        {"insert into errs (k) values (12345)", OraError::PrecisionExceeded},
        {"select * from nao_existe", OraError::TableNotFound},
        {"select nao_existe from errs", OraError::InvalidIdentifier},
        {"select raise_ora() x from dual", 20010},
        {"select from", 936},
    };
    for (const auto& c : cases) {
        const auto [code, message] =
            failure([&] { db->execute(QString::fromUtf8(c.statement), {}); });
        EXPECT_EQ(code, c.code) << c.statement << ": " << message.toStdString();
        EXPECT_TRUE(message.startsWith(QStringLiteral("ORA-"))) << message.toStdString();
    }
    // The text is compared whole: nothing may be added before or after what the function raised.
    EXPECT_EQ(
        failure([&] { db->execute(QStringLiteral("select raise_ora() x from dual"), {}); }).second,
        QStringLiteral("ORA-20010: Empresa inexistente"));
}

TEST_F(DriverTest, LockHeldElsewhereIsResourceBusy) {
    db->executeScript(
        QStringLiteral("create table locked (k number); insert into locked values (1);"));
    auto other = connectOwner();
    // The transaction stays open after this call and holds the lock until the ROLLBACK at the end.
    // Native SQL has to name the table in quoted capitals.
    other->executeNative(QStringLiteral("BEGIN; LOCK TABLE \"LOCKED\" IN ACCESS EXCLUSIVE MODE"));
    // Without a limit the update would wait for a lock that this same thread is to release later,
    // and the test would hang.
    db->executeNative(QStringLiteral("SET lock_timeout = '20ms'"));
    EXPECT_EQ(failure([&] { db->execute(QStringLiteral("update locked set k = 2"), {}); }).first,
              OraError::ResourceBusy);
    other->executeNative(QStringLiteral("ROLLBACK"));
}

TEST_F(DriverTest, StatementTimeoutIsUserRequestedCancel) {
    // The limit of 20 ms is far below the sleep of five seconds, so the server cancels the
    // statement itself.
    db->executeNative(QStringLiteral("SET statement_timeout = '20ms'"));
    const auto [code, message] =
        failure([&] { db->executeNative(QStringLiteral("SELECT pg_sleep(5)")); });
    EXPECT_EQ(code, OraError::UserCancel) << message.toStdString();
    EXPECT_EQ(message, QStringLiteral("ORA-01013: user requested cancel of current operation"));
    // A cancelled statement must leave the session usable, which the plain query after the reset
    // confirms.
    db->executeNative(QStringLiteral("RESET statement_timeout"));
    EXPECT_EQ(db->executeNative(QStringLiteral("SELECT 1")).rows.size(), 1u);
}

TEST_F(DriverTest, LostConnectionIsEndOfCommunication) {
    // The process number is kept as a variant and passed on as the bind for $1.
    const auto pid = db->executeNative(QStringLiteral("SELECT pg_backend_pid()")).rows[0][0];
    // A session of its own ends the one behind db. The driver meets the loss at its next statement
    // and must report it as Oracle's end of communication.
    connectOwner()->executeNative(QStringLiteral("SELECT pg_terminate_backend($1::int)"), {pid});
    EXPECT_EQ(failure([&] { db->execute(QStringLiteral("select 1 x from dual"), {}); }).first,
              OraError::EndOfCommunication);
}

TEST_F(DriverTest, SetRoleChecksPasswordAndGrantWithTheServer) {
    db->executeNative(QStringLiteral("DROP ROLE IF EXISTS role_user, role_ok, role_other, "
                                     "somebody_else"));
    // Sets up one role that role_user holds and one that it does not. Both have passwords, and
    // that of role_ok contains a blank.
    db->executeScript(QStringLiteral("create user role_user identified by u1;"
                                     "create user somebody_else identified by x;"
                                     "create role role_ok identified by \"r0le pw\";"
                                     "create role role_other identified by other;"
                                     "grant role_ok to role_user;"
                                     "grant role_other to somebody_else;"));
    auto user = PgConnection::open(connection(), QStringLiteral("role_user"), QStringLiteral("u1"));
    // A wrong and an absent password give the same code. For role_other the password is right but
    // the grant is lacking, so knowing a password is not enough. A role that does not exist is
    // answered in the same way as one not granted.
    const struct {
        const char* statement;
        int code;
    } refused[] = {
        {"set role role_ok identified by wrong-secret", OraError::RolePassword},
        {"set role role_ok", OraError::RolePassword},
        {"set role role_other identified by other", OraError::RoleNotGranted},
        {"set role no_such_role identified by wrong-secret", OraError::RoleNotGranted},
    };
    for (const auto& c : refused) {
        const auto [code, message] =
            failure([&] { user->execute(QString::fromUtf8(c.statement), {}); });
        EXPECT_EQ(code, c.code) << c.statement << ": " << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("wrong-secret")));
    }
    // The password is accepted without quotes even though it contains a blank.
    user->execute(QStringLiteral("set role role_ok identified by r0le pw"), {});
    EXPECT_EQ(user->executeNative(QStringLiteral("SELECT current_user")).rows[0][0].toString(),
              QStringLiteral("role_ok"));
    // Gives up the role and returns to the login user, as the next query shows.
    user->execute(QStringLiteral("set role none"), {});
    EXPECT_EQ(user->executeNative(QStringLiteral("SELECT current_user")).rows[0][0].toString(),
              QStringLiteral("role_user"));
    // The server keeps only a verifier.
    const auto stored = db->executeNative(
        QStringLiteral("SELECT rolpassword FROM pg_authid WHERE rolname = 'role_ok'"));
    EXPECT_TRUE(stored.rows[0][0].toString().startsWith(QStringLiteral("SCRAM-SHA-256$")));
}

// A query read forward comes in batches from a server-side cursor: every row once, in order,
// with its binds, while other statements run on the same session between fetches.
TEST_F(DriverTest, ACursorReadsForwardInBatchesBesideOtherStatements) {
    db->executeNative(QStringLiteral("DROP TABLE IF EXISTS \"CURSOR_ROWS\"; CREATE TABLE "
                                     "\"CURSOR_ROWS\" (\"N\" numeric, \"D\" timestamp); "
                                     "INSERT INTO \"CURSOR_ROWS\" SELECT n, timestamp "
                                     "'2024-01-01' + n * interval '1 day' FROM "
                                     "generate_series(1, 2500) n"));
    // The table was made with native SQL, so the catalog is refreshed before a dialect query names
    // it.
    db->refreshCatalog();
    auto cursor =
        db->openCursor(QStringLiteral("select n, d from cursor_rows where n > :desde order by n"),
                       {{QStringLiteral("desde"), rtl::Variant::fromInteger(10)}});
    ASSERT_EQ(cursor->columns().size(), 2u);
    EXPECT_EQ(cursor->columns()[1].type, data::FieldType::DateTime);
    std::vector<rtl::Variant> row;
    // The bind of 10 skips the first ten rows. The loop should see 11 to 2500, which leaves this
    // counter at 2501.
    int expected = 11;
    while (cursor->fetch(row)) {
        // ASSERT stops at the first gap or repeat; with EXPECT one slip would be reported for each
        // row that follows.
        ASSERT_EQ(row[0].toDouble(), expected) << "in order, each once";
        if (expected == 1500) { // between two fetches
            EXPECT_EQ(db->execute(QStringLiteral("select count(*) c from cursor_rows"), {})
                          .rows[0][0]
                          .toDouble(),
                      2500);
        }
        ++expected;
    }
    EXPECT_EQ(expected, 2501);
    EXPECT_FALSE(cursor->fetch(row)) << "the end stays the end";
    // Closes the cursor now, so that the count of open cursors at the end can be zero.
    cursor.reset();
    // A statement that is not a query runs whole behind the same interface.
    EXPECT_THROW(db->openCursor(QStringLiteral("delete cursor_rows"), {}), data::DatabaseError);
    EXPECT_EQ(
        db->executeNative(QStringLiteral("SELECT count(*) FROM pg_cursors")).rows[0][0].toDouble(),
        0)
        << "no cursor left open";
}

TEST_F(DriverTest, DataLayerChoosesTheEngineByServerName) {
    // A URI or key=value pairs mark a PostgreSQL server. An equals sign alone is not enough, since
    // a file path may contain one, as in suite=1.db.
    EXPECT_TRUE(isConnectionString(QStringLiteral("postgresql://h/db")));
    EXPECT_TRUE(isConnectionString(QStringLiteral("host=/tmp dbname=x")));
    EXPECT_FALSE(isConnectionString(QStringLiteral("/data/suite.db")));
    EXPECT_FALSE(isConnectionString(QStringLiteral("C:\\dados\\suite=1.db")));
    // The driver must be registered before the database is opened.
    registerPostgresDriver();
    data::Database database;
    database.setDatabaseName(QStringLiteral("PgDriverTest"));
    // The driver name stays ORACLE; the server name below is what selects PostgreSQL.
    database.setDriverName(QStringLiteral("ORACLE"));
    // The value is itself a list of key=value pairs, so the parameter has to be split at its first
    // equals sign and the rest kept whole.
    database.setParams({QStringLiteral("SERVER NAME=") + connection()});
    database.open();
    data::Query q;
    // The query finds its database by this name, not by a pointer, so it must equal the name set
    // above.
    q.setDatabaseName(QStringLiteral("PgDriverTest"));
    q.setSql({QStringLiteral("select :a + 1 soma from dual")});
    // The bind of 41 gives 42, which shows the value passing from the data layer through the
    // driver and back.
    q.paramByName(QStringLiteral("a")).setAsFloat(41);
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("soma")).asFloat(), 42.0);
}

} // namespace
} // namespace korva::test
