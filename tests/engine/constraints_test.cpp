// Constraint failures as Oracle names them, and sequences.
#include "tests/engine/engine_fixture.h"

#include "suitedb/engine/oracle_errors.h"

namespace korva::suitedb::test {
namespace {

using rtl::Variant;

class Constraints : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        session_->executeScript(QStringLiteral(R"(
            CREATE UNIQUE INDEX KORVA_MAT.UK_ALMOX_NOME ON KORVA_MAT.ALMOXARIFADO (NOME);
            CREATE TABLE KORVA_MAT.SALDO (
              CODIGO_ALMOXARIFADO NUMBER(4) NOT NULL, MES NUMBER(6) NOT NULL, VALOR NUMBER,
              CONSTRAINT PK_SALDO PRIMARY KEY (CODIGO_ALMOXARIFADO, MES));
            INSERT INTO KORVA_MAT.SALDO VALUES (1, 202401, 10);
        )"));
        // The dialect has no REFERENCES to a schema's table: the foreign key is SQLite's own.
        session_->executeNativeScript(
            QStringLiteral("CREATE TABLE KORVA_MAT__MOVIMENTO (CODIGO_ALMOXARIFADO INTEGER "
                           "REFERENCES KORVA_MAT__ALMOXARIFADO (CODIGO_ALMOXARIFADO))"));
    }
};

TEST_F(Constraints, FailuresNameTheOracleObject) {
    const struct {
        const char* sql;
        const char* message;
    } cases[] = {
        {"INSERT INTO KORVA_MAT.ALMOXARIFADO (NOME) VALUES ('Sem codigo')",
         R"(ORA-01400: cannot insert NULL into ("KORVA_MAT"."ALMOXARIFADO"."CODIGO_ALMOXARIFADO"))"},
        {"UPDATE KORVA_MAT.SALDO SET MES = NULL",
         R"(ORA-01400: cannot insert NULL into ("KORVA_MAT"."SALDO"."MES"))"},
        {"INSERT INTO KORVA_MAT.ALMOXARIFADO VALUES (1, 'Outro', 1)",
         "ORA-00001: unique constraint (KORVA_MAT.PK_ALMOX) violated"},
        {"UPDATE KORVA_MAT.ALMOXARIFADO SET NOME = 'Central' WHERE CODIGO_ALMOXARIFADO = 2",
         "ORA-00001: unique constraint (KORVA_MAT.UK_ALMOX_NOME) violated"},
        {"INSERT INTO KORVA_MAT.SALDO VALUES (1, 202401, 5)",
         "ORA-00001: unique constraint (KORVA_MAT.PK_SALDO) violated"},
        {"INSERT INTO KORVA_MAT.MOVIMENTO VALUES (9)",
         "ORA-02291: integrity constraint violated - parent key not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(errorOf(QString::fromUtf8(c.sql)), QString::fromUtf8(c.message));
    }
    // Nothing of a refused statement stays.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM KORVA_MAT.SALDO")).toDouble(), 1.0);
}

TEST_F(Constraints, NativeStatementsMapTheSameWay) {
    try {
        session_->executeNative(
            QStringLiteral("INSERT INTO KORVA_MAT__SALDO VALUES (:A, :M, NULL)"),
            {{QStringLiteral(":a"), Variant::fromInteger(1)},
             {QStringLiteral("m"), Variant::fromInteger(202401)}});
        ADD_FAILURE();
    } catch (const ServerError& e) {
        EXPECT_EQ(e.code(), OraError::UniqueViolated);
        EXPECT_EQ(e.text(), QStringLiteral("unique constraint (KORVA_MAT.PK_SALDO) violated"));
    }
    try {
        session_->executeNative(QStringLiteral("SELECT :FALTA FROM DUAL"));
        ADD_FAILURE();
    } catch (const ServerError& e) {
        EXPECT_EQ(e.code(), OraError::NotAllBound);
    }
}

class Sequences : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        session_->executeNative(
            QStringLiteral("INSERT INTO KORVA_ENGINE_SEQUENCES VALUES ('KORVA.SQ_NOTA', 10, 5)"));
    }
    long long call(ServerSession& s, const char* function, const char* sequence = "KORVA.SQ_NOTA") {
        return s
            .executeNative(QStringLiteral("SELECT %1(:S)").arg(QLatin1String(function)),
                           {{QStringLiteral("S"), Variant::fromUString(QLatin1String(sequence))}})
            .rows.front()
            .front()
            .toInt64();
    }
    int errorCode(ServerSession& s, const char* function, const char* sequence) {
        try {
            call(s, function, sequence);
        } catch (const ServerError& e) {
            return e.code();
        }
        return 0;
    }
};

TEST_F(Sequences, NextvalStepsAndCurrvalRepeatsPerSession) {
    EXPECT_EQ(errorCode(*session_, "KORVA_CURRVAL", "KORVA.SQ_NOTA"), OraError::CurrvalNotDefined);
    EXPECT_EQ(call(*session_, "KORVA_NEXTVAL"), 10);
    EXPECT_EQ(call(*session_, "KORVA_NEXTVAL"), 15);
    EXPECT_EQ(call(*session_, "KORVA_CURRVAL"), 15);

    auto other = ServerSession::openAsOwner(path_, &catalog_);
    EXPECT_EQ(errorCode(*other, "KORVA_CURRVAL", "KORVA.SQ_NOTA"), OraError::CurrvalNotDefined);
    EXPECT_EQ(call(*other, "KORVA_NEXTVAL"), 20);
    EXPECT_EQ(call(*session_, "KORVA_CURRVAL"), 15) << "CURRVAL is the session's own";

    // Every row takes a value of its own.
    const auto rs = session_->executeNative(QStringLiteral(
        "SELECT KORVA_NEXTVAL('KORVA.SQ_NOTA') FROM (SELECT 1 UNION ALL SELECT 2) ORDER BY 1"));
    ASSERT_EQ(rs.rows.size(), 2u);
    EXPECT_EQ(rs.rows[0][0].toInt64(), 25);
    EXPECT_EQ(rs.rows[1][0].toInt64(), 30);
}

TEST_F(Sequences, UnknownOrDroppedSequencesDoNotExistAndNamesAreUnique) {
    for (const char* function : {"KORVA_NEXTVAL", "KORVA_CURRVAL"})
        EXPECT_EQ(errorCode(*session_, function, "KORVA.NAO_HA"), OraError::SequenceNotFound)
            << function;
    try {
        session_->executeNative(
            QStringLiteral("INSERT INTO KORVA_ENGINE_SEQUENCES VALUES ('KORVA.SQ_NOTA', 1, 1)"));
        ADD_FAILURE() << "a second sequence of one name";
    } catch (const ServerError& e) {
        EXPECT_EQ(e.code(), OraError::NameInUse);
    }
    call(*session_, "KORVA_NEXTVAL");
    session_->executeNative(
        QStringLiteral("DELETE FROM KORVA_ENGINE_SEQUENCES WHERE NAME = 'KORVA.SQ_NOTA'"));
    EXPECT_EQ(errorCode(*session_, "KORVA_CURRVAL", "KORVA.SQ_NOTA"), OraError::SequenceNotFound);
    EXPECT_EQ(errorCode(*session_, "KORVA_NEXTVAL", "KORVA.SQ_NOTA"), OraError::SequenceNotFound);
}

TEST_F(Sequences, AFileMadeBeforeSequencesGetsTheirTableWhenOpened) {
    session_->executeNativeScript(QStringLiteral("DROP TABLE KORVA_ENGINE_SEQUENCES"));
    session_ = ServerSession::openAsOwner(path_, &catalog_);
    EXPECT_EQ(errorCode(*session_, "KORVA_NEXTVAL", "KORVA.SQ_NOTA"), OraError::SequenceNotFound);
}

} // namespace
} // namespace korva::suitedb::test
