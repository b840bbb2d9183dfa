// Session state of server objects: kept past the rollback of a failed statement or block.
#include "tests/postgres/pg_fixture.h"

#include "platform/data/database_error.h"

namespace korva::test {
namespace {

using rtl::Variant;
using suitedb::postgres::PgConnection;

// KORVA_TESTE.GUARDA(value, fail) keeps a jsonb value as the session's state "KORVA_TESTE" and
// then fails with ORA-20001 when asked; GERA(n, fail) keeps an array of n rows the same way.
class SessionStateTest : public PgTest {
protected:
    void SetUp() override {
        PgTest::SetUp();
        // A skip or a failed assertion in PgTest::SetUp returns from that function only. Without
        // this check the code below would run on and dereference a db that was never opened.
        if (IsSkipped() || HasFatalFailure())
            return;
        // ESCRITA is made anew for each test with the single key 1. Inserting 2 therefore succeeds
        // and inserting 1 breaks the primary key, which is how the cases below fail a block at a
        // chosen point.
        db->executeNative(QStringLiteral(R"sql(
CREATE SCHEMA IF NOT EXISTS "KORVA_TESTE";
GRANT USAGE ON SCHEMA "KORVA_TESTE" TO PUBLIC;
CREATE OR REPLACE FUNCTION "KORVA_TESTE"."GUARDA"(p_valor text, p_falha numeric) RETURNS void
  LANGUAGE plpgsql AS $$
BEGIN
  PERFORM korva_sql.set_session_state('KORVA_TESTE', p_valor::jsonb);
  IF p_falha = 1 THEN RAISE EXCEPTION 'ORA-20001: falhou'; END IF;
END $$;
CREATE OR REPLACE FUNCTION "KORVA_TESTE"."GERA"(p_linhas numeric, p_falha numeric) RETURNS void
  LANGUAGE plpgsql AS $$
BEGIN
  PERFORM korva_sql.set_session_state('KORVA_TESTE',
    (SELECT jsonb_agg(jsonb_build_object('linha', g, 'texto', repeat('x', 100)) ORDER BY g)
       FROM generate_series(1, p_linhas::int) g));
  IF p_falha = 1 THEN RAISE EXCEPTION 'ORA-20001: falhou'; END IF;
END $$;
DROP TABLE IF EXISTS "KORVA_TESTE"."ESCRITA";
CREATE TABLE "KORVA_TESTE"."ESCRITA" ("K" numeric PRIMARY KEY);
INSERT INTO "KORVA_TESTE"."ESCRITA" VALUES (1);
)sql"));
        db->refreshCatalog();
    }

    // The session's state as text (a JSON string's value unquoted); "<none>" when there is none.
    static QString state(PgConnection& session) {
        const auto r = session.executeNative(QStringLiteral(
            "SELECT COALESCE(korva_sql.session_state('KORVA_TESTE') #>> '{}', '<none>')"));
        return r.rows.at(0).at(0).toString();
    }

    // Runs an Oracle statement; the error's message, empty when it succeeded.
    static QString run(PgConnection& session, const QString& sql,
                       const std::vector<data::BoundParam>& binds = {}) {
        // Only database errors become a message; another exception leaves the function and fails
        // the test.
        try {
            session.execute(sql, binds);
        } catch (const data::DatabaseError& e) {
            return e.message();
        }
        return {};
    }
};

// Each case starts from the state "antes" and one row in ESCRITA, runs one statement and checks
// three things: the error, the state and the row count. A state announced before the failure must
// survive it, while the rows inserted by the same block must not.
TEST_F(SessionStateTest, WhatAFailedTransactionAnnouncedStaysWhileItsWritesGo) {
    const struct {
        const char* what;
        const char* statement;
        const char* value; // bound as :v; null: none
        const char* error; // empty: succeeds
        const char* state; // after it
    } cases[] = {
        {"a failing call in a block",
         "begin insert into korva_teste.escrita (k) values (2); korva_teste.guarda(:v, 1); end;",
         "\"depois\"", "ORA-20001: falhou", "depois"},
        {"a failing call alone", "select korva_teste.guarda(:v, 1) x from dual", "\"depois\"",
         "ORA-20001: falhou", "depois"},
        {"a call that succeeded before the block failed",
         "begin korva_teste.guarda(:v, 0); insert into korva_teste.escrita (k) values (1); end;",
         "\"depois\"", "ORA-00001", "depois"},
        {"a reset before the block failed",
         "begin korva_teste.guarda(:v, 0); insert into korva_teste.escrita (k) values (1); end;",
         nullptr, "ORA-00001", "<none>"},
        {"the last of two announcements",
         "begin korva_teste.guarda('\"primeiro\"', 0); insert into korva_teste.escrita (k) "
         "values (2); korva_teste.guarda(:v, 1); end;",
         "\"depois\"", "ORA-20001: falhou", "depois"},
        {"a block that succeeds", "begin korva_teste.guarda(:v, 0); end;", "\"depois\"", "",
         "depois"},
        {"a failure that announced nothing",
         "begin insert into korva_teste.escrita (k) values (2); insert into korva_teste.escrita "
         "(k) values (1); end;",
         "\"depois\"", "ORA-00001", "antes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Sets a known state so that no case can pass on the value left by the one before. The
        // last case announces nothing and expects to find exactly this "antes".
        ASSERT_EQ(run(*db, QStringLiteral("begin korva_teste.guarda('\"antes\"', 0); end;")),
                  QString());
        const QString error =
            run(*db, QString::fromUtf8(c.statement),
                {{QStringLiteral("v"),
                  c.value ? Variant::fromUString(QString::fromUtf8(c.value)) : Variant::null()}});
        if (*c.error == 0) {
            EXPECT_EQ(error, QString());
        } else {
            // Only the start is compared, since the table gives just the code for the broken
            // primary key and not the text after it.
            EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.error))) << error.toStdString();
        }
        EXPECT_EQ(state(*db), QString::fromUtf8(c.state));
        // The failed block's own writes are gone.
        EXPECT_EQ(
            db->executeNative(QStringLiteral("SELECT count(*) FROM \"KORVA_TESTE\".\"ESCRITA\""))
                .rows[0][0]
                .toDouble(),
            1.0);
    }
}

// Transactions that a tool opens and ends with the server's own commands.
TEST_F(SessionStateTest, ATransactionTheClientEndsItselfKeepsTheStateHoweverItEnds) {
    // The state is set to "antes" before the transaction and to "depois" inside it. If ROLLBACK or
    // ABORT undid the change, the check would read "antes" instead.
    for (const char* end : {"COMMIT", "ROLLBACK", "ABORT"}) {
        SCOPED_TRACE(end);
        run(*db, QStringLiteral("begin korva_teste.guarda('\"antes\"', 0); end;"));
        db->executeNative(QStringLiteral("BEGIN"));
        db->executeNative(QStringLiteral("SELECT \"KORVA_TESTE\".\"GUARDA\"('\"depois\"', 0)"));
        db->executeNative(QString::fromUtf8(end));
        EXPECT_EQ(state(*db), QStringLiteral("depois"));
    }
    // The COMMIT of a transaction that failed is its rollback.
    run(*db, QStringLiteral("begin korva_teste.guarda('\"antes\"', 0); end;"));
    db->executeNative(QStringLiteral("BEGIN"));
    db->executeNative(QStringLiteral("SELECT \"KORVA_TESTE\".\"GUARDA\"('\"depois\"', 0)"));
    // The division by zero aborts the transaction, and PostgreSQL answers the COMMIT that follows
    // with a rollback. The state announced before the error must still be there afterwards.
    EXPECT_THROW(db->executeNative(QStringLiteral("SELECT 1 / 0")), data::DatabaseError);
    db->executeNative(QStringLiteral("COMMIT"));
    EXPECT_EQ(state(*db), QStringLiteral("depois"));
}

TEST_F(SessionStateTest, AHugeStateSurvivesAndStaysOutOfTheErrorText) {
    // 20000 rows with a text of 100 characters each make a state of more than two million
    // characters. The message is compared whole, so any piece of that state in it fails the test.
    const QString error = run(*db, QStringLiteral("begin korva_teste.gera(:n, 1); end;"),
                              {{QStringLiteral("n"), Variant::fromInteger(20000)}});
    EXPECT_EQ(error, QStringLiteral("ORA-20001: falhou"));
    // JSON arrays count from zero, so element 19999 is the last row and its linha is 20000. Count,
    // last row and text length together show that nothing was cut off.
    const auto kept = db->executeNative(QStringLiteral(
        "SELECT jsonb_array_length(s), s -> 19999 ->> 'linha', length(s -> 0 ->> 'texto') "
        "FROM korva_sql.session_state('KORVA_TESTE') s"));
    EXPECT_EQ(kept.rows[0][0].toDouble(), 20000.0);
    EXPECT_EQ(kept.rows[0][1].toString(), QStringLiteral("20000"));
    EXPECT_EQ(kept.rows[0][2].toDouble(), 100.0);
}

TEST_F(SessionStateTest, StateIsTheSessionsOwnUnderEveryRoleItTakesOn) {
    // Roles belong to the cluster and outlive the test database, so those of an earlier run must
    // be dropped before they can be created again.
    db->executeNative(QStringLiteral("DROP ROLE IF EXISTS state_user, state_role"));
    db->executeScript(QStringLiteral("create user state_user identified by u1;"
                                     "create role state_role identified by r1;"
                                     "grant state_role to state_user;"));
    auto user =
        PgConnection::open(connection(), QStringLiteral("state_user"), QStringLiteral("u1"));
    // The user's value is kept through a failing call and the owner's through a successful one, so
    // both ways are tried under the same state name.
    EXPECT_EQ(run(*user, QStringLiteral("begin korva_teste.guarda('\"do usuario\"', 1); end;")),
              QStringLiteral("ORA-20001: falhou"));
    run(*db, QStringLiteral("begin korva_teste.guarda('\"do dono\"', 0); end;"));
    EXPECT_EQ(state(*user), QStringLiteral("do usuario"));
    EXPECT_EQ(state(*db), QStringLiteral("do dono"));
    // A third session, opened only for this line, finds nothing under the name although two others
    // hold a value.
    EXPECT_EQ(state(*connectOwner()), QStringLiteral("<none>"));
    // The role taken on reads, and changes, what the login kept.
    user->execute(QStringLiteral("set role state_role identified by r1"), {});
    EXPECT_EQ(state(*user), QStringLiteral("do usuario"));
    // This call fails as well, so the state must survive a failed statement after the change of
    // role too.
    EXPECT_EQ(run(*user, QStringLiteral("begin korva_teste.guarda('\"do papel\"', 1); end;")),
              QStringLiteral("ORA-20001: falhou"));
    EXPECT_EQ(state(*user), QStringLiteral("do papel"));
}

// A state that cannot be put back is the failure reported, never a quiet loss.
TEST_F(SessionStateTest, AStateThatCannotBeKeptFailsTheStatement) {
    // ESTRAGA raises by hand a KS000 notice with the state's name as its message and a detail that
    // is no valid JSON, then fails as GUARDA does.
    db->executeNative(QStringLiteral(R"sql(
CREATE OR REPLACE FUNCTION "KORVA_TESTE"."ESTRAGA"() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  RAISE NOTICE USING ERRCODE = 'KS000', MESSAGE = 'KORVA_TESTE', DETAIL = '{not json';
  RAISE EXCEPTION 'ORA-20001: falhou';
END $$;
)sql"));
    db->refreshCatalog();
    const QString error = run(*db, QStringLiteral("begin korva_teste.estraga; end;"));
    EXPECT_FALSE(error.isEmpty());
    // The block's own ORA-20001 must give way to the error of keeping the state, and that error
    // must not quote the broken value.
    EXPECT_FALSE(error.contains(QStringLiteral("ORA-20001"))) << error.toStdString();
    EXPECT_FALSE(error.contains(QStringLiteral("not json"))) << error.toStdString();
    // The session goes on.
    EXPECT_EQ(run(*db, QStringLiteral("begin korva_teste.guarda('\"ok\"', 0); end;")), QString());
    // The session can still keep and read a state, so the broken one left nothing behind that
    // blocks the next.
    EXPECT_EQ(state(*db), QStringLiteral("ok"));
}

} // namespace
} // namespace korva::test
