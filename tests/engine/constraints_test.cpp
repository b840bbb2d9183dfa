// Constraint failures of native statements as Oracle names them, and the sequences' table.
#include "tests/engine/engine_fixture.h"

#include "suitedb/sql/oracle_errors.h"

namespace korva::suitedb::test {
namespace {

using rtl::Variant;

// The table has a two-column primary key with a name of its own, so a duplicate row can be checked
// against the constraint's name and not just its error number.
class Constraints : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // These statements are in Oracle's dialect with two-part names, while the test below
        // writes to the same table by its storage name, KORVA_MAT__SALDO. The row (1, 202401, 10)
        // takes the key that the test inserts again.
        session_->executeScript(QStringLiteral(R"(
            CREATE UNIQUE INDEX KORVA_MAT.UK_ALMOX_NOME ON KORVA_MAT.ALMOXARIFADO (NOME);
            CREATE TABLE KORVA_MAT.SALDO (
              CODIGO_ALMOXARIFADO NUMBER(4) NOT NULL, MES NUMBER(6) NOT NULL, VALOR NUMBER,
              CONSTRAINT PK_SALDO PRIMARY KEY (CODIGO_ALMOXARIFADO, MES));
            INSERT INTO KORVA_MAT.SALDO VALUES (1, 202401, 10);
        )"));
    }
};

TEST_F(Constraints, NativeStatementsMapTheSameWay) {
    try {
        // The binds are named ":a" and "m" for the placeholders :A and :M, so neither the case nor
        // a leading colon may matter. If either were left unmatched, the failure would not be the
        // duplicate key (1, 202401) expected here.
        session_->executeNative(
            QStringLiteral("INSERT INTO KORVA_MAT__SALDO VALUES (:A, :M, NULL)"),
            {{QStringLiteral(":a"), Variant::fromInteger(1)},
             {QStringLiteral("m"), Variant::fromInteger(202401)}});
        ADD_FAILURE();
    } catch (const ServerError& e) {
        EXPECT_EQ(e.code(), OraError::UniqueViolated);
        // The message has to give the constraint as schema and name, although the failing
        // statement knew the table only by its storage name.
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
        // The row goes straight into the engine's table rather than through CREATE SEQUENCE. With
        // no column list, it depends on the table having exactly three columns in this order.
        session_->executeNative(
            QStringLiteral("INSERT INTO KORVA_ENGINE_SEQUENCES VALUES ('KORVA.SQ_NOTA', 10, 5)"));
    }
    // Only the sequence's name can be bound; the function's name has to be pasted into the text. A
    // ServerError passes through to the caller, which errorCode relies on.
    long long call(ServerSession& s, const char* function, const char* sequence = "KORVA.SQ_NOTA") {
        return s
            .executeNative(QStringLiteral("SELECT %1(:S)").arg(QLatin1String(function)),
                           {{QStringLiteral("S"), Variant::fromUString(QLatin1String(sequence))}})
            .rows.front()
            .front()
            .toInt64();
    }
    // Gives 0 when the call succeeds, so a sequence that unexpectedly works fails the comparison
    // with an error number.
    int errorCode(ServerSession& s, const char* function, const char* sequence) {
        try {
            call(s, function, sequence);
        } catch (const ServerError& e) {
            return e.code();
        }
        return 0;
    }
};

TEST_F(Sequences, UnknownOrDroppedSequencesDoNotExistAndNamesAreUnique) {
    for (const char* function : {"KORVA_NEXTVAL", "KORVA_CURRVAL"})
        EXPECT_EQ(errorCode(*session_, function, "KORVA.NAO_HA"), OraError::SequenceNotFound)
            << function;
    try {
        // Only the name repeats here, since the numbers differ from the row of SetUp. The error
        // must be the one for a name in use, not the general unique violation that an ordinary
        // table gives.
        session_->executeNative(
            QStringLiteral("INSERT INTO KORVA_ENGINE_SEQUENCES VALUES ('KORVA.SQ_NOTA', 1, 1)"));
        ADD_FAILURE() << "a second sequence of one name";
    } catch (const ServerError& e) {
        EXPECT_EQ(e.code(), OraError::NameInUse);
    }
    // Taking a value first gives the session a current one. CURRVAL must still fail once the row
    // is deleted, so a remembered value may not outlive its sequence.
    call(*session_, "KORVA_NEXTVAL");
    session_->executeNative(
        QStringLiteral("DELETE FROM KORVA_ENGINE_SEQUENCES WHERE NAME = 'KORVA.SQ_NOTA'"));
    EXPECT_EQ(errorCode(*session_, "KORVA_CURRVAL", "KORVA.SQ_NOTA"), OraError::SequenceNotFound);
    EXPECT_EQ(errorCode(*session_, "KORVA_NEXTVAL", "KORVA.SQ_NOTA"), OraError::SequenceNotFound);
}

TEST_F(Sequences, AFileMadeBeforeSequencesGetsTheirTableWhenOpened) {
    // Dropping the table also loses the row that SetUp added. After reopening, the error for an
    // unknown sequence shows that the table is back and empty.
    session_->executeNativeScript(QStringLiteral("DROP TABLE KORVA_ENGINE_SEQUENCES"));
    session_ = ServerSession::openAsOwner(path_, &catalog_);
    EXPECT_EQ(errorCode(*session_, "KORVA_NEXTVAL", "KORVA.SQ_NOTA"), OraError::SequenceNotFound);
}

} // namespace
} // namespace korva::suitedb::test
