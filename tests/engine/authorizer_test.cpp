// Privileges decided where SQLite resolves names: whatever way a statement names a suite object,
// the session needs the privilege on it; SQLite's own tables, pragmas and functions are nobody's.
#include "tests/engine/engine_fixture.h"

namespace korva::suitedb::test {
namespace {

constexpr int kNotFound = 942;
constexpr int kInsufficient = 1031;

class Authorizer : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        createUser(*session_, QStringLiteral("consulta"), QStringLiteral("senha"));
        // A grant makes the file keep privileges; PUBLIC's on another object changes nothing here.
        session_->executeScript(QStringLiteral(R"(
            CREATE TABLE KORVA_MAT.AUDITORIA (CODIGO NUMBER);
            CREATE VIEW KORVA_MAT.V_ATIVOS AS
              SELECT CODIGO_ALMOXARIFADO, NOME FROM KORVA_MAT.ALMOXARIFADO WHERE ATIVO = 1;
            CREATE VIEW KORVA_MAT.V_PRAGMA AS SELECT COUNT(*) N FROM PRAGMA_TABLE_LIST;
            CREATE SEQUENCE KORVA_MAT.NUMERO;
            GRANT SELECT ON KORVA_MAT.AUDITORIA TO PUBLIC;
        )"));
        // The suite's own trigger: it writes a table the login holds nothing on.
        session_->executeNativeScript(QStringLiteral(
            "CREATE TRIGGER KORVA_MAT__TG_AUDITA AFTER UPDATE ON KORVA_MAT__ALMOXARIFADO BEGIN "
            "INSERT INTO KORVA_MAT__AUDITORIA (CODIGO) VALUES (NEW.CODIGO_ALMOXARIFADO); END"));
        login_ = ServerSession::open(path_, QStringLiteral("consulta"), QStringLiteral("senha"),
                                     &catalog_);
        // The login's view over the suite's table, made while it could read the table.
        owner(QStringLiteral("GRANT SELECT ON KORVA_MAT.ALMOXARIFADO TO CONSULTA"));
        login_->executeScript(QStringLiteral(R"(
            CREATE TABLE CONSULTA.COPIA (X NUMBER);
            CREATE TABLE CONSULTA.LOG (X NUMBER);
            CREATE TABLE CONSULTA.LOG_TEMP (X NUMBER);
            CREATE VIEW CONSULTA.ESPELHO AS SELECT * FROM KORVA_MAT__ALMOXARIFADO;
        )"));
        owner(QStringLiteral("REVOKE SELECT ON KORVA_MAT.ALMOXARIFADO FROM CONSULTA"));
        // A trigger of the login's schema and a TEMP one of its session (SQLite's dialect: the
        // Oracle one makes neither), both reading the suite's table.
        session_->executeNativeScript(
            QStringLiteral("CREATE TRIGGER CONSULTA__TG_COPIA AFTER INSERT ON CONSULTA__LOG BEGIN "
                           "INSERT INTO CONSULTA__COPIA (X) SELECT CODIGO_ALMOXARIFADO FROM "
                           "KORVA_MAT__ALMOXARIFADO; END"));
        login_->executeNativeScript(QStringLiteral(
            "CREATE TEMP TRIGGER ESPIA AFTER INSERT ON main.CONSULTA__LOG_TEMP BEGIN "
            "INSERT INTO CONSULTA__COPIA (X) SELECT CODIGO_ALMOXARIFADO FROM "
            "main.KORVA_MAT__ALMOXARIFADO; END"));
    }

    // The Oracle number of the error `sql` raises on `session`; 0 when it runs.
    static int refusal(ServerSession& session, const QString& sql) {
        try {
            session.execute(sql);
        } catch (const ServerError& e) {
            EXPECT_FALSE(e.message().contains(QLatin1String("not authorized")))
                << qPrintable(e.message());
            return e.code();
        }
        return 0;
    }
    static long long value(ServerSession& session, const char* sql) {
        return session.execute(QString::fromLatin1(sql)).rows.front().front().toInt64();
    }
    void owner(const QString& sql) { session_->execute(sql); }

    std::unique_ptr<ServerSession> login_;
};

TEST_F(Authorizer, EveryWayToNameASuiteTableNeedsThePrivilege) {
    const struct {
        const char* way;
        const char* sql;
        const char* privilege;
    } cases[] = {
        {"two-part name", "SELECT COUNT(*) FROM KORVA_MAT.ALMOXARIFADO", "SELECT"},
        {"storage name", "SELECT COUNT(*) FROM KORVA_MAT__ALMOXARIFADO", "SELECT"},
        {"quoted storage name", "SELECT COUNT(*) FROM \"KORVA_MAT__ALMOXARIFADO\"", "SELECT"},
        {"mixed case", "SELECT COUNT(*) FROM Korva_Mat__Almoxarifado", "SELECT"},
        {"a view of the login's own", "SELECT COUNT(*) FROM CONSULTA.ESPELHO", "SELECT"},
        {"a trigger of the login's own", "INSERT INTO CONSULTA.LOG (X) VALUES (1)", "SELECT"},
        {"a TEMP trigger, main. names", "INSERT INTO CONSULTA.LOG_TEMP (X) VALUES (1)", "SELECT"},
        {"WITH", "WITH A AS (SELECT * FROM KORVA_MAT__ALMOXARIFADO) SELECT COUNT(*) FROM A",
         "SELECT"},
        {"recursive WITH",
         "WITH N (X) AS (SELECT 1 FROM DUAL UNION ALL SELECT X + 1 FROM N WHERE X < (SELECT "
         "COUNT(*) FROM KORVA_MAT__ALMOXARIFADO)) SELECT COUNT(*) FROM N",
         "SELECT"},
        {"scalar sub-query", "SELECT (SELECT MAX(NOME) FROM KORVA_MAT__ALMOXARIFADO) FROM DUAL",
         "SELECT"},
        {"IN sub-query",
         "SELECT COUNT(*) FROM DUAL WHERE 1 IN (SELECT ATIVO FROM KORVA_MAT__ALMOXARIFADO)",
         "SELECT"},
        {"INSERT ... SELECT",
         "INSERT INTO CONSULTA.COPIA (X) SELECT CODIGO_ALMOXARIFADO FROM KORVA_MAT__ALMOXARIFADO",
         "SELECT"},
        {"a global temporary table", "SELECT COUNT(*) FROM KORVA__CLAUSULA_IN", "SELECT"},
        {"INSERT", "INSERT INTO KORVA_MAT__ALMOXARIFADO (CODIGO_ALMOXARIFADO) VALUES (9)",
         "INSERT"},
        {"UPDATE", "UPDATE korva_mat__almoxarifado SET NOME = 'X' WHERE 1 = 0", "UPDATE"},
        {"DELETE", "DELETE FROM \"KORVA_MAT__ALMOXARIFADO\" WHERE 1 = 0", "DELETE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        const QString sql = QString::fromUtf8(c.sql);
        const QString object = sql.contains(QLatin1String("CLAUSULA_IN"))
                                   ? QStringLiteral("KORVA.CLAUSULA_IN")
                                   : QStringLiteral("KORVA_MAT.ALMOXARIFADO");
        EXPECT_EQ(refusal(*login_, sql), kNotFound) << "without a privilege";
        owner(QStringLiteral("GRANT %1 ON %2 TO CONSULTA").arg(QLatin1String(c.privilege), object));
        EXPECT_EQ(refusal(*login_, sql), 0) << "with it";
        owner(QStringLiteral("REVOKE %1 ON %2 FROM CONSULTA")
                  .arg(QLatin1String(c.privilege), object));
    }
    // Holding one privilege on a table, the session knows it exists.
    owner(QStringLiteral("GRANT SELECT ON KORVA_MAT.ALMOXARIFADO TO CONSULTA"));
    EXPECT_EQ(refusal(*login_, QStringLiteral("DELETE FROM KORVA_MAT__ALMOXARIFADO")),
              kInsufficient);
    // Another schema is changed by its owner alone, with every privilege on it or not.
    owner(QStringLiteral("GRANT ALL ON KORVA_MAT.ALMOXARIFADO TO CONSULTA"));
    for (const char* sql : {"DROP TABLE KORVA_MAT__ALMOXARIFADO", "DROP VIEW KORVA_MAT__V_ATIVOS",
                            "CREATE TABLE KORVA_MAT__NOVA (X NUMBER)",
                            "CREATE INDEX KORVA_MAT__IX ON KORVA_MAT__ALMOXARIFADO (NOME)",
                            "DROP SEQUENCE \"KORVA_MAT.NUMERO\""})
        EXPECT_EQ(refusal(*login_, QString::fromLatin1(sql)), kInsufficient) << sql;
    EXPECT_EQ(refusal(*login_, QStringLiteral("DROP TABLE CONSULTA__COPIA")), 0) << "its own";
    EXPECT_EQ(refusal(*session_, QStringLiteral("DROP TABLE KORVA_MAT__AUDITORIA")), 0);
}

// SQLite's tables, pragmas, page counts and build are no session's, the owner's included; a
// suite view does not lend them either.
TEST_F(Authorizer, SqlitesOwnObjectsAreRefusedToEverySession) {
    const struct {
        const char* sql;
        int error;
    } cases[] = {
        {"SELECT COUNT(*) FROM PRAGMA_TABLE_LIST", kNotFound},
        {"SELECT NAME FROM PRAGMA_DATABASE_LIST", kNotFound},
        {"SELECT COUNT(*) FROM PRAGMA_COMPILE_OPTIONS", kNotFound},
        {"SELECT COUNT(*) FROM DBSTAT", kNotFound},
        {"SELECT NAME FROM SQLITE_MASTER", kNotFound},
        {"SELECT COUNT(*) FROM \"sqlite_temp_master\"", kNotFound},
        {"SELECT N FROM KORVA_MAT.V_PRAGMA", kNotFound},
        {"SELECT SQLITE_COMPILEOPTION_GET(1) FROM DUAL", kInsufficient},
        {"SELECT SQLITE_VERSION() FROM DUAL", kInsufficient},
        {"SELECT LOAD_EXTENSION('x') FROM DUAL", kInsufficient},
        {"SELECT KORVA_SEQUENCE_EXISTS('KORVA_MAT.NUMERO') FROM DUAL", kInsufficient},
    };
    owner(QStringLiteral("GRANT SELECT ON KORVA_MAT.V_PRAGMA TO CONSULTA"));
    for (ServerSession* s : {login_.get(), session_.get()})
        for (const auto& c : cases)
            EXPECT_EQ(refusal(*s, QString::fromLatin1(c.sql)), c.error)
                << c.sql << " as " << s->userName().toStdString();
    // Nor does SQL reach ATTACH or PRAGMA statements at all.
    for (const char* sql : {"ATTACH DATABASE '/tmp/outro.db' AS OUTRO", "PRAGMA writable_schema"})
        EXPECT_NE(refusal(*session_, QString::fromLatin1(sql)), 0) << sql;
    // A WITH name shaped like a schema object's SQLite name would read with its rights.
    EXPECT_EQ(refusal(*session_, QStringLiteral("WITH KORVA_MAT__V_ATIVOS AS (SELECT 1 X FROM "
                                                "DUAL) SELECT X FROM KORVA_MAT__V_ATIVOS")),
              3001);
}

// A suite view is read by a session that may read the view, and reads with the owner's rights;
// a suite trigger writes with them.
TEST_F(Authorizer, SuiteViewsAndTriggersActWithTheOwnersRights) {
    for (const char* sql :
         {"SELECT COUNT(*) FROM KORVA_MAT.V_ATIVOS", "SELECT COUNT(*) FROM KORVA_MAT__V_ATIVOS",
          "SELECT (SELECT 1 FROM DUAL) FROM KORVA_MAT__V_ATIVOS"})
        EXPECT_EQ(refusal(*login_, QString::fromLatin1(sql)), kNotFound) << sql;
    owner(QStringLiteral("GRANT SELECT ON KORVA_MAT.V_ATIVOS TO CONSULTA"));
    EXPECT_EQ(value(*login_, "SELECT COUNT(*) FROM KORVA_MAT__V_ATIVOS"), 2);
    EXPECT_EQ(refusal(*login_, QStringLiteral("SELECT COUNT(*) FROM KORVA_MAT__ALMOXARIFADO")),
              kNotFound)
        << "the view, not its table";

    // An UPDATE that reads the table's columns needs SELECT on it too, as in Oracle.
    owner(QStringLiteral("GRANT SELECT, UPDATE ON KORVA_MAT.ALMOXARIFADO TO CONSULTA"));
    EXPECT_EQ(refusal(*login_, QStringLiteral("UPDATE KORVA_MAT__ALMOXARIFADO SET NOME = 'Sede' "
                                              "WHERE CODIGO_ALMOXARIFADO = 1")),
              0);
    EXPECT_EQ(value(*session_, "SELECT COUNT(*) FROM KORVA_MAT.AUDITORIA WHERE CODIGO = 1"), 1);
}

// Server objects need EXECUTE, by any name; inside, they act with the owner's rights.
TEST_F(Authorizer, ServerObjectsNeedExecuteAndRunWithTheOwnersRights) {
    for (const char* sql : {"SELECT KORVA.PKG_KORVA.GET_EMPRESA FROM DUAL",
                            "SELECT KORVA__PKG_KORVA__GET_EMPRESA() "
                            "FROM DUAL",
                            "SELECT korva_mat__conta_lista(1) FROM DUAL"})
        EXPECT_EQ(refusal(*login_, QString::fromLatin1(sql)), kInsufficient) << sql;
    owner(QStringLiteral("GRANT EXECUTE ON KORVA.PKG_KORVA TO CONSULTA"));
    owner(QStringLiteral("GRANT EXECUTE ON KORVA_MAT.CONTA_LISTA TO CONSULTA"));
    EXPECT_EQ(refusal(*login_, QStringLiteral("SELECT KORVA__PKG_KORVA__GET_EMPRESA() FROM DUAL")),
              0);
    // CONTA_LISTA reads KORVA.CLAUSULA_IN, on which the login holds nothing.
    EXPECT_EQ(refusal(*login_, QStringLiteral("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN")),
              kNotFound);
    EXPECT_EQ(value(*login_, "SELECT KORVA_MAT.CONTA_LISTA(1) N FROM DUAL"), 0);
}

// A sequence is a value in the statement's text, yet it is another schema's all the same.
TEST_F(Authorizer, SequencesOfAnotherSchemaNeedThePrivilege) {
    for (const char* sql : {"SELECT KORVA_MAT.NUMERO.NEXTVAL FROM DUAL",
                            "SELECT KORVA_NEXTVAL('KORVA_MAT.NUMERO') FROM DUAL",
                            "SELECT korva_nextval('korva_mat.numero') FROM DUAL"})
        EXPECT_EQ(refusal(*login_, QString::fromLatin1(sql)), kNotFound) << sql;
    EXPECT_EQ(refusal(*login_, QStringLiteral("CREATE SEQUENCE \"KORVA_MAT.OUTRA\"")),
              kInsufficient);
    owner(QStringLiteral("GRANT SELECT ON KORVA_MAT.NUMERO TO CONSULTA"));
    EXPECT_EQ(value(*login_, "SELECT KORVA_MAT.NUMERO.NEXTVAL FROM DUAL"), 1);
    // The login's own schema needs no grant; the engine's tables stay out of its statements.
    EXPECT_EQ(refusal(*login_, QStringLiteral("CREATE SEQUENCE CONSULTA.PROPRIA")), 0);
    EXPECT_EQ(value(*login_, "SELECT CONSULTA.PROPRIA.NEXTVAL FROM DUAL"), 1);
    EXPECT_EQ(refusal(*login_, QStringLiteral("DROP SEQUENCE CONSULTA.PROPRIA")), 0);
}

// What a table's definition runs (a DEFAULT, a CHECK, an index key) runs later for whoever writes
// the row, and SQLite asks no authorizer then: there only the dialect's built-in functions, and a
// key of another's table only for its owner. Granted rights change nothing here.
TEST_F(Authorizer, ATablesDefinitionCallsNoFunctionAndReferencesNoOnesTable) {
    owner(QStringLiteral("GRANT EXECUTE ON KORVA_MAT.CONTA_LISTA TO CONSULTA"));
    owner(QStringLiteral("GRANT SELECT ON KORVA_MAT.ALMOXARIFADO TO CONSULTA"));
    const struct {
        const char* way;
        const char* sql;
        int error;
    } refused[] = {
        {"DEFAULT, a server function",
         "CREATE TABLE CONSULTA.A (X NUMBER DEFAULT "
         "KORVA_MAT.CONTA_LISTA(1))",
         4044},
        {"DEFAULT, by its SQLite name",
         "CREATE TABLE CONSULTA.A (X NUMBER DEFAULT "
         "KORVA_MAT__CONTA_LISTA(1))",
         904},
        {"DEFAULT, a package function",
         "CREATE TABLE CONSULTA.A (X NUMBER DEFAULT "
         "KORVA__PKG_KORVA__GET_EMPRESA())",
         904},
        {"DEFAULT, SQLite's own",
         "CREATE TABLE CONSULTA.A (X VARCHAR2(99) DEFAULT "
         "sqlite_version())",
         904},
        {"DEFAULT, the engine's own",
         "CREATE TABLE CONSULTA.A (X NUMBER DEFAULT "
         "KORVA_SEQUENCE_NAME_FREE('X'))",
         904},
        {"CHECK", "CREATE TABLE CONSULTA.A (X NUMBER CHECK (KORVA_MAT.CONTA_LISTA(X) = 0))", 4044},
        {"table CHECK", "CREATE TABLE CONSULTA.A (X NUMBER, CHECK (KORVA_MAT__CONTA_LISTA(X) = 0))",
         904},
        {"index key", "CREATE INDEX CONSULTA.I ON CONSULTA.COPIA (KORVA_MAT__CONTA_LISTA(X))", 904},
        {"REFERENCES", "CREATE TABLE CONSULTA.A (X NUMBER REFERENCES KORVA_MAT.ALMOXARIFADO)",
         kInsufficient},
        {"REFERENCES by its SQLite name",
         "CREATE TABLE CONSULTA.A (X NUMBER REFERENCES KORVA_MAT__ALMOXARIFADO)", kInsufficient},
        {"FOREIGN KEY",
         "CREATE TABLE CONSULTA.A (X NUMBER, FOREIGN KEY (X) REFERENCES "
         "korva_mat__almoxarifado (CODIGO_ALMOXARIFADO))",
         kInsufficient},
        {"a sequence in a DEFAULT",
         "CREATE TABLE CONSULTA.A (X NUMBER DEFAULT KORVA_MAT.NUMERO.NEXTVAL)", 2287},
    };
    for (const auto& c : refused)
        EXPECT_EQ(refusal(*login_, QString::fromLatin1(c.sql)), c.error) << c.way;
    // The dialect's own functions, and keys between the login's own tables, are its to use.
    EXPECT_EQ(refusal(*login_, QStringLiteral("CREATE TABLE CONSULTA.P (X NUMBER PRIMARY KEY, D "
                                              "DATE DEFAULT SYSDATE, N NUMBER DEFAULT ROUND(2.5) "
                                              "+ NVL(NULL, 1) CHECK (ABS(N) > 0))")),
              0);
    EXPECT_EQ(refusal(*login_, QStringLiteral("CREATE TABLE CONSULTA.F (X NUMBER REFERENCES "
                                              "CONSULTA.P)")),
              0);
    EXPECT_EQ(refusal(*login_, QStringLiteral("INSERT INTO CONSULTA.P (X) VALUES (1)")), 0);
    EXPECT_EQ(value(*login_, "SELECT N FROM CONSULTA.P"), 4);
}

// A table the session may do nothing with does not exist for it: not by a column's name, nor by
// the number of values it takes, by whichever name.
TEST_F(Authorizer, ATableOutOfReachShowsNoColumns) {
    for (const char* sql : {"SELECT NAO_EXISTE FROM KORVA_MAT.ALMOXARIFADO",
                            "SELECT NOME FROM KORVA_MAT.ALMOXARIFADO",
                            "SELECT NAO_EXISTE FROM KORVA_MAT__ALMOXARIFADO",
                            "INSERT INTO KORVA_MAT.ALMOXARIFADO VALUES (1)",
                            "UPDATE KORVA_MAT.ALMOXARIFADO SET NAO_EXISTE = 1",
                            "SELECT 1 FROM KORVA_MAT.ALMOXARIFADO A WHERE A.NAO_EXISTE = 1"})
        EXPECT_EQ(refusal(*login_, QString::fromLatin1(sql)), kNotFound) << sql;
    owner(QStringLiteral("GRANT SELECT ON KORVA_MAT.ALMOXARIFADO TO CONSULTA"));
    EXPECT_EQ(refusal(*login_, QStringLiteral("SELECT NAO_EXISTE FROM KORVA_MAT.ALMOXARIFADO")),
              904);
}

// Objects of no schema (DUAL above all) are the owner's: every session reads them, none but the
// owner's writes, makes or hides them, or every session's answers would change with it.
TEST_F(Authorizer, ObjectsOfNoSchemaAreTheOwnersAndReadByAll) {
    EXPECT_EQ(value(*login_, "SELECT COUNT(*) FROM DUAL"), 1);
    for (const char* sql :
         {"DELETE FROM DUAL", "TRUNCATE TABLE DUAL", "INSERT INTO DUAL VALUES ('Y')",
          "UPDATE DUAL SET DUMMY = 'Y'", "CREATE TABLE TRABALHO (X NUMBER)",
          "CREATE GLOBAL TEMPORARY TABLE DUAL (DUMMY VARCHAR2(1)) ON COMMIT "
          "PRESERVE ROWS",
          "CREATE VIEW ESPIA AS SELECT 1 X FROM DUAL"})
        EXPECT_EQ(refusal(*login_, QString::fromLatin1(sql)), kInsufficient) << sql;
    auto later = ServerSession::openAsOwner(path_, &catalog_);
    EXPECT_EQ(value(*later, "SELECT COUNT(*) FROM DUAL"), 1);
}

// A global temporary table is one object whichever way its name is written: dropped by one
// spelling and made again by another, it is kept once, and every session still opens.
TEST_F(Authorizer, AGlobalTemporaryTableIsOneObjectByEverySpelling) {
    login_->execute(QStringLiteral(
        "CREATE GLOBAL TEMPORARY TABLE CONSULTA.G (A NUMBER) ON COMMIT PRESERVE ROWS"));
    login_->execute(QStringLiteral("DROP TABLE \"CONSULTA\".\"G\""));
    login_->execute(QStringLiteral(
        "CREATE GLOBAL TEMPORARY TABLE \"CONSULTA\".\"G\" (A NUMBER) ON COMMIT PRESERVE ROWS"));
    auto owner = ServerSession::openAsOwner(path_, &catalog_);
    EXPECT_EQ(value(*owner, "SELECT COUNT(*) FROM DUAL"), 1);
    auto again =
        ServerSession::open(path_, QStringLiteral("consulta"), QStringLiteral("senha"), &catalog_);
    EXPECT_EQ(value(*again, "SELECT COUNT(*) FROM CONSULTA.G"), 0);
    again->execute(QStringLiteral("DROP TABLE consulta.g"));
    auto last =
        ServerSession::open(path_, QStringLiteral("consulta"), QStringLiteral("senha"), &catalog_);
    EXPECT_EQ(refusal(*last, QStringLiteral("SELECT COUNT(*) FROM CONSULTA.G")), kNotFound);
}

// What the owner made without a schema stays the owner's to change: a login keys no table of its
// to it and advances none of its sequences.
TEST_F(Authorizer, ALoginChangesNothingOfTheOwnersObjectsOfNoSchema) {
    owner(QStringLiteral("CREATE TABLE TRABALHO (ID NUMBER PRIMARY KEY)"));
    owner(QStringLiteral("CREATE SEQUENCE S_TRABALHO"));
    for (const char* sql : {"CREATE TABLE CONSULTA.F (X NUMBER REFERENCES TRABALHO (ID))",
                            "CREATE TABLE CONSULTA.F (X VARCHAR2(1) REFERENCES DUAL (DUMMY))",
                            "SELECT S_TRABALHO.NEXTVAL FROM DUAL"})
        EXPECT_EQ(refusal(*login_, QString::fromLatin1(sql)), kInsufficient) << sql;
    EXPECT_EQ(value(*session_, "SELECT S_TRABALHO.NEXTVAL FROM DUAL"), 1);
}

// Another login's view lends its maker's rights to no one: a grant on it reads only as far as
// the reader may read what it reads.
TEST_F(Authorizer, AnotherLoginsViewLendsNoRights) {
    createUser(*session_, QStringLiteral("demo"), QStringLiteral("senha"));
    owner(QStringLiteral("GRANT SELECT ON KORVA_MAT.ALMOXARIFADO TO DEMO"));
    auto demo =
        ServerSession::open(path_, QStringLiteral("demo"), QStringLiteral("senha"), &catalog_);
    demo->execute(QStringLiteral("CREATE VIEW DEMO.V AS SELECT NOME FROM KORVA_MAT.ALMOXARIFADO"));
    owner(QStringLiteral("GRANT SELECT ON DEMO.V TO CONSULTA"));
    EXPECT_EQ(refusal(*login_, QStringLiteral("SELECT COUNT(*) FROM DEMO.V")), kNotFound);
    owner(QStringLiteral("GRANT SELECT ON KORVA_MAT.ALMOXARIFADO TO CONSULTA"));
    EXPECT_EQ(refusal(*login_, QStringLiteral("SELECT COUNT(*) FROM DEMO.V")), 0);
}

// A user or role is a grantee too: none may be named as the owner, PUBLIC or another.
TEST_F(Authorizer, NoAccountTakesAGranteesName) {
    createRole(*session_, QStringLiteral("LEITOR"), QStringLiteral("papel"));
    for (const char* sql :
         {"CREATE USER OWNER IDENTIFIED BY x", "CREATE USER PUBLIC IDENTIFIED BY x",
          "CREATE USER LEITOR IDENTIFIED BY x", "CREATE ROLE CONSULTA IDENTIFIED BY x"})
        EXPECT_NE(refusal(*session_, QString::fromLatin1(sql)), 0) << sql;
}

// A DROP the session may make takes SQLite's statistics of the object with it.
TEST_F(Authorizer, ADropTakesItsStatisticsAlong) {
    login_->execute(QStringLiteral("CREATE TABLE CONSULTA.T (ID NUMBER)"));
    login_->execute(QStringLiteral("CREATE INDEX CONSULTA.TI ON CONSULTA.T (ID)"));
    login_->execute(QStringLiteral("INSERT INTO CONSULTA.T (ID) VALUES (1)"));
    session_->executeNativeScript(QStringLiteral("ANALYZE"));
    EXPECT_EQ(refusal(*login_, QStringLiteral("DROP INDEX CONSULTA.TI")), 0);
    EXPECT_EQ(refusal(*login_, QStringLiteral("DROP TABLE CONSULTA.T")), 0);
    EXPECT_EQ(refusal(*login_, QStringLiteral("DELETE FROM SQLITE_STAT1")), kNotFound);
}

// What another session changes, or the session's role, reaches statements already prepared.
TEST_F(Authorizer, ARevokeReachesAStatementAlreadyCached) {
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM KORVA_MAT__ALMOXARIFADO");
    owner(QStringLiteral("GRANT SELECT ON KORVA_MAT.ALMOXARIFADO TO CONSULTA"));
    EXPECT_EQ(refusal(*login_, sql), 0);
    const int cached = login_->translatedStatementCount();
    owner(QStringLiteral("REVOKE SELECT ON KORVA_MAT.ALMOXARIFADO FROM CONSULTA"));
    EXPECT_EQ(refusal(*login_, sql), kNotFound);
    EXPECT_EQ(login_->translatedStatementCount(), cached) << "the same statement, refused";

    createRole(*session_, QStringLiteral("LEITOR"), QStringLiteral("papel"));
    owner(QStringLiteral("GRANT SELECT ON KORVA_MAT.ALMOXARIFADO TO LEITOR"));
    login_->execute(QStringLiteral("SET ROLE LEITOR IDENTIFIED BY papel"));
    EXPECT_EQ(refusal(*login_, sql), 0);
    login_->execute(QStringLiteral("SET ROLE NONE"));
    EXPECT_EQ(refusal(*login_, sql), kNotFound);
}

} // namespace
} // namespace korva::suitedb::test
