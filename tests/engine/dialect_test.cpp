// The embedded engine's own side of the dialect: its clock, statement caches, native statements,
// session data and the server objects of its catalog.
#include "tests/engine/engine_fixture.h"

#include "platform/rtl/datetime.h"
#include "suitedb/engine/native_statement.h"

namespace korva::suitedb::test {
namespace {

using rtl::DateTime;
using rtl::Variant;

TEST_F(EngineTest, SysdateIsTheServerClockToTheSecond) {
    const DateTime fixed = DateTime::fromParts(2024, 3, 5, 14, 15, 16);
    // A fixed clock allows exact comparison; with a running one the second could change between
    // the query and the check.
    session_->setClockFixed(fixed);
    const auto rs =
        session_->execute(QStringLiteral("SELECT SYSDATE \"Data\", SYSDATE - 1 ONTEM FROM DUAL"));
    // This must be an ASSERT, because the lines below index both columns and would read out of
    // range if one were missing.
    ASSERT_EQ(rs.columns.size(), 2u);
    EXPECT_EQ(rs.columns[0].name, QStringLiteral("Data"));
    EXPECT_EQ(rs.columns[0].type, data::FieldType::DateTime);
    EXPECT_EQ(rs.rows[0][0].toDateTime(), fixed);
    EXPECT_EQ(rs.rows[0][1].toDateTime(), DateTime::fromParts(2024, 3, 4, 14, 15, 16));
    // The fixed time is released first, so that the offset is measured against the running clock.
    session_->setClockFixed(std::nullopt);
    session_->setClockOffsetSeconds(3 * 3600);
    // days() counts in days, so the difference times 24 is in hours: an offset of 10800 seconds
    // gives 3.0. The tolerance of 0.01 hour, 36 seconds, covers the time between the two clock
    // readings and SYSDATE's lost fraction of a second.
    const double diffHours =
        (scalar(QStringLiteral("SELECT SYSDATE FROM DUAL")).toDateTime().days() -
         DateTime::now().days()) *
        24;
    EXPECT_NEAR(diffHours, 3.0, 0.01);
}

TEST_F(EngineTest, EachTextIsTranslatedOnceAndReused) {
    const QString sql =
        QStringLiteral("SELECT NOME FROM KORVA_MAT.ALMOXARIFADO WHERE CODIGO_ALMOXARIFADO = :1");
    // Counts are compared as a difference, since the fixture's own statements may already have
    // been translated. Three runs that differ only in the bound value may add just one.
    const int before = session_->translatedStatementCount();
    for (int code : {1, 2, 3})
        EXPECT_FALSE(scalar(sql, {{QStringLiteral("1"), Variant::fromInteger(code)}}).isNull());
    EXPECT_EQ(session_->translatedStatementCount(), before + 1);
}

TEST_F(EngineTest, NativeStatementsArePreparedOncePerTextAndMayNest) {
    const QString sql = QStringLiteral(
        "SELECT NOME FROM KORVA_MAT__ALMOXARIFADO WHERE CODIGO_ALMOXARIFADO >= :C ORDER BY 1");
    const int before = session_->cachedNativeStatementCount();
    // The codes 1, 2 and 3 must return 3, 2 and 1 rows. A reused statement that kept its old
    // binding or position would break that sequence.
    for (int code : {1, 2, 3})
        EXPECT_EQ(session_->executeNative(sql, {{QStringLiteral("c"), Variant::fromInteger(code)}})
                      .rows.size(),
                  static_cast<std::size_t>(4 - code));
    EXPECT_EQ(session_->cachedNativeStatementCount(), before + 1);
    // A run of the same text inside a running one gets a statement of its own.
    const QByteArray utf8 = sql.toUtf8();
    // Parameters are numbered from 1 but result columns from 0, hence bind(1, ...) and text(0).
    NativeStatement outer(*session_, utf8.toStdString());
    outer.bind(1, 1LL);
    QStringList seen;
    while (outer.next()) {
        seen.push_back(outer.text(0));
        // Run while the outer statement is between rows. Sharing that statement would rebind it to
        // 3 and reset it, and the outer loop would no longer see its three names.
        EXPECT_EQ(session_->executeNative(sql, {{QStringLiteral("C"), Variant::fromInteger(3)}})
                      .rows.size(),
                  1u);
    }
    EXPECT_EQ(seen.size(), 3);
    // The nested runs needed a second statement for the same text, yet the cache still counts one
    // entry for it.
    EXPECT_EQ(session_->cachedNativeStatementCount(), before + 1);
    try {
        // The constructor alone must throw: preparing happens there, before any bind or next().
        NativeStatement missing(*session_, "SELECT * FROM NAO_EXISTE");
        ADD_FAILURE();
    } catch (const ServerError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("ORA-00942: table or view does not exist"));
    }
}

// Counts its living instances, so a test can see when a session creates and destroys its data.
// Copying is deleted because a copy would be destroyed without having been counted, leaving the
// total too low.
struct Tracked {
    static inline int live = 0;
    Tracked() { ++live; }
    ~Tracked() { --live; }
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;
    int value = 0;
};

TEST_F(EngineTest, SessionDataIsPerSessionAndEndsWithIt) {
    auto other = ServerSession::openAsOwner(path_, &catalog_);
    // The first access under a key creates the object, and later ones return the same object. The
    // 7 is therefore read back here, while the other session gets a fresh object holding 0.
    session_->sessionData<Tracked>("TESTE.ESTADO").value = 7;
    EXPECT_EQ(session_->sessionData<Tracked>("TESTE.ESTADO").value, 7);
    EXPECT_EQ(other->sessionData<Tracked>("TESTE.ESTADO").value, 0);
    EXPECT_EQ(Tracked::live, 2);
    // A key keeps the type it was created with; asking for another raises an error instead of
    // reading the object's memory as something else.
    EXPECT_THROW(session_->sessionData<int>("TESTE.ESTADO"), ServerError);
    other.reset();
    EXPECT_EQ(Tracked::live, 1);
    // This empties the fixture's own session, so nothing after it in this test may use session_.
    session_.reset();
    EXPECT_EQ(Tracked::live, 0);
}

TEST_F(EngineTest, ProceduresRunInBlocksWithAndWithoutParentheses) {
    session_->execute(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;"),
                      {{QStringLiteral("empresa"), Variant::fromDouble(7)}});
    EXPECT_EQ(session_->currentCompany(), 7);
    // A package function without parentheses in a SELECT list, also without its schema.
    EXPECT_DOUBLE_EQ(
        scalar(QStringLiteral("select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual")).toDouble(),
        7);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select pkg_korva.get_empresa() from dual")).toDouble(),
                     7);
    session_->execute(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"));
    session_->execute(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS(); NULL; END;"));
    EXPECT_EQ(nlsCalls_, 2);
    // The block the error dialog sends: no blank before END.
    session_->execute(QStringLiteral("INSERT INTO KORVA.CLAUSULA_IN (CHAVE) VALUES (5)"));
    // The row inserted just before makes the final count meaningful: 0 proves that the DELETE,
    // written without FROM, ran after the procedure.
    session_->execute(
        QStringLiteral("BEGIN  KORVA.SET_NLS_PARAMETERS;  DELETE KORVA.CLAUSULA_IN;END;"));
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN")).toDouble(),
                     0);
}

TEST_F(EngineTest, AFailingBlockUndoesItsEarlierStatements) {
    // The INSERT succeeds before SET_EMPRESA(-1) raises its error, so a count of 0 afterwards can
    // only come from undoing the whole block.
    const QString msg = errorOf(QStringLiteral("BEGIN INSERT INTO KORVA.CLAUSULA_IN (CHAVE) VALUES "
                                               "(9); KORVA.PKG_KORVA.SET_EMPRESA(-1); END;"));
    EXPECT_EQ(msg, QStringLiteral("ORA-20010: Empresa inexistente"));
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN")).toDouble(),
                     0);
}

TEST_F(EngineTest, ServerObjectsQueryTheirOwnSession) {
    session_->execute(
        QStringLiteral("INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (4, 1)"));
    session_->execute(
        QStringLiteral("INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (4, 2)"));
    // NUMERO = 1 picks a single outer row, whose CHAVE is 4, and the function then counts both
    // rows with that key, giving 2. It reads the table while the outer query is still reading it,
    // and must do so in the caller's session, as a temporary table's rows are visible to no other.
    EXPECT_DOUBLE_EQ(
        scalar(QStringLiteral(
                   "SELECT KORVA_MAT.CONTA_LISTA(CHAVE) FROM KORVA.CLAUSULA_IN WHERE NUMERO = 1"))
            .toDouble(),
        2);
    EXPECT_EQ(scalar(QStringLiteral("select korva.pkg_erro.mensagem_erro(:1) mensagem from dual"),
                     {{QStringLiteral("1"), Variant::fromUString(QStringLiteral("ORA-00001"))}})
                  .toString(),
              QStringLiteral("Traduzido: ORA-00001"));
}

struct ErrorCase {
    const char* sql;
    const char* message; // the whole message, or its start when it ends with '*'
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ErrorCase. A failing case is then reported by its SQL instead of the struct's raw bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.sql;
}
class ErrorTest : public EngineTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ErrorTest, FailsWithAnOracleStyleMessage) {
    const QString msg = errorOf(QString::fromUtf8(GetParam().sql));
    QString expected = QString::fromUtf8(GetParam().message);
    // The star is cut off before comparing: "ORA-06553: PLS-306: *" accepts any message that
    // starts with "ORA-06553: PLS-306: ". Without a star the whole text must match.
    if (expected.endsWith(u'*')) {
        expected.chop(1);
        EXPECT_TRUE(msg.startsWith(expected)) << msg.toStdString();
    } else {
        EXPECT_EQ(msg, expected);
    }
}

// Errors of the server objects the fixture registers; the dialect's own errors are tested on
// both engines (tests/dialect).
INSTANTIATE_TEST_SUITE_P(
    Errors, ErrorTest,
    ::testing::Values(ErrorCase{"SELECT KORVA_MAT.FALHA FROM DUAL", "ORA-20001: Falha proposital"},
                      ErrorCase{"BEGIN KORVA.NAO_HA; END;",
                                "ORA-06550: PLS-00201: identifier 'KORVA.NAO_HA' must be declared"},
                      ErrorCase{"SELECT KORVA.PKG_ERRO.MENSAGEM_ERRO FROM DUAL",
                                "ORA-06553: PLS-306: *"}));

} // namespace
} // namespace korva::suitedb::test
