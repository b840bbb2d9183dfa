// The Oracle dialect on the embedded engine: functions, binds, blocks, dates, errors.
#include "tests/engine/engine_fixture.h"

#include "platform/rtl/datetime.h"
#include "suitedb/engine/native_statement.h"

namespace korva::suitedb::test {
namespace {

using rtl::DateTime;
using rtl::Variant;

const Variant N = Variant::null();
Variant num(double d) {
    return Variant::fromDouble(d);
}
Variant txt(const char* s) {
    return Variant::fromUString(QString::fromUtf8(s));
}

TEST_F(EngineTest, SysdateIsTheServerClockToTheSecond) {
    const DateTime fixed = DateTime::fromParts(2024, 3, 5, 14, 15, 16);
    session_->setClockFixed(fixed);
    const auto rs =
        session_->execute(QStringLiteral("SELECT SYSDATE \"Data\", SYSDATE - 1 ONTEM FROM DUAL"));
    ASSERT_EQ(rs.columns.size(), 2u);
    EXPECT_EQ(rs.columns[0].name, QStringLiteral("Data"));
    EXPECT_EQ(rs.columns[0].type, data::FieldType::DateTime);
    EXPECT_EQ(rs.rows[0][0].toDateTime(), fixed);
    EXPECT_EQ(rs.rows[0][1].toDateTime(), DateTime::fromParts(2024, 3, 4, 14, 15, 16));
    session_->setClockFixed(std::nullopt);
    session_->setClockOffsetSeconds(3 * 3600);
    const double diffHours =
        (scalar(QStringLiteral("SELECT SYSDATE FROM DUAL")).toDateTime().days() -
         DateTime::now().days()) *
        24;
    EXPECT_NEAR(diffHours, 3.0, 0.01);
}

// '+' and '-' on columns, binds and expressions that hold dates: Oracle's DATE arithmetic,
// whatever the translator can tell about the operands' types.
TEST_F(EngineTest, ArithmeticOnDatesOfAnyOriginIsOracles) {
    session_->executeScript(QStringLiteral(R"(
        INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO, DATA) VALUES (1, 5, TO_DATE('2024-01-31 10:00:00', 'YYYY-MM-DD HH24:MI:SS'));
        INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO, DATA) VALUES (2, 2, TO_DATE('2024-01-01', 'YYYY-MM-DD'));
    )"));
    session_->setClockFixed(DateTime::fromParts(2024, 3, 5, 12, 0, 0));
    const char* const dateText = "YYYY.MM.DD HH24:MI:SS"; // not read back as a date
    const struct {
        const char* expression; // over C (CHAVE 1) and D (CHAVE 2)
        Variant expected;       // a date as TO_CHAR(..., dateText), or a number
    } cases[] = {
        {"C.DATA + 1", txt("2024.02.01 10:00:00")},
        {"1 + C.DATA", txt("2024.02.01 10:00:00")},
        {"C.DATA - 31", txt("2023.12.31 10:00:00")},
        {"C.DATA + 1/24", txt("2024.01.31 11:00:00")},
        {"C.DATA + C.NUMERO * 2 - D.NUMERO", txt("2024.02.08 10:00:00")},
        {"(C.DATA - 1) + D.NUMERO", txt("2024.02.01 10:00:00")},
        {"NVL(C.DATA, SYSDATE) + 1", txt("2024.02.01 10:00:00")},
        {"CASE WHEN C.NUMERO > 1 THEN C.DATA END - 1", txt("2024.01.30 10:00:00")},
        {"TRUNC(C.DATA) + 0.5", txt("2024.01.31 12:00:00")},
        {"SYSDATE - 1 * 2", txt("2024.03.03 12:00:00")},
        {":d + 1", txt("2024.03.01 00:00:00")},
        {"C.DATA - D.DATA", num(30 + 10.0 / 24)},
        {"TRUNC(C.DATA) - D.DATA", num(30)},
        {"C.NUMERO - D.NUMERO - 1", num(2)},
        {"C.NUMERO + 0.1 + 0.2", num(5.3)},
        {"-C.NUMERO + 2 * 3", num(1)},
        {"SUM(C.NUMERO) OVER () - 1", num(4)},
        {"NULL + C.DATA", N},
    };
    for (const auto& c : cases) {
        const bool isDate = c.expected.isText();
        const QString select =
            isDate ? QStringLiteral("TO_CHAR(%1, '%2')")
                         .arg(QString::fromUtf8(c.expression), QLatin1String(dateText))
                   : QString::fromUtf8(c.expression);
        const Variant got =
            scalar(QStringLiteral("SELECT %1 R FROM KORVA.CLAUSULA_IN C, KORVA.CLAUSULA_IN D "
                                  "WHERE C.CHAVE = 1 AND D.CHAVE = 2")
                       .arg(select),
                   {{QStringLiteral("d"), Variant::fromDate(DateTime::fromDate(2024, 2, 29))}});
        if (c.expected.isNull())
            EXPECT_TRUE(got.isNull()) << c.expression;
        else if (isDate)
            EXPECT_EQ(got.toString(), c.expected.toString()) << c.expression;
        else
            EXPECT_NEAR(got.toDouble(), c.expected.toDouble(), 1e-9) << c.expression;
    }
    const struct {
        const char* sql;
        const char* message;
    } errors[] = {
        {"SELECT DATA + DATA FROM KORVA.CLAUSULA_IN", "ORA-00975: date + date not allowed"},
        {"SELECT 1 - DATA FROM KORVA.CLAUSULA_IN",
         "ORA-00932: inconsistent datatypes: expected NUMBER got DATE"},
        {"SELECT DATA + INTERVAL '1' DAY FROM KORVA.CLAUSULA_IN",
         "ORA-03001: unimplemented feature: INTERVAL"},
        {"SELECT DATA + CARACTER FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1",
         "ORA-01722: invalid number"},
    };
    session_->execute(QStringLiteral("UPDATE KORVA.CLAUSULA_IN SET CARACTER = 'x'"));
    for (const auto& e : errors)
        EXPECT_EQ(errorOf(QString::fromUtf8(e.sql)), QString::fromUtf8(e.message)) << e.sql;
    // Dates written back by an UPDATE stay dates.
    session_->execute(
        QStringLiteral("UPDATE KORVA.CLAUSULA_IN SET DATA = DATA + 1 WHERE CHAVE = 2"));
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT DATA FROM KORVA.CLAUSULA_IN WHERE CHAVE = 2")).toDateTime(),
        DateTime::fromDate(2024, 1, 2));
}

TEST_F(EngineTest, NamedBindsIgnoreCaseAndShareOneValue) {
    const auto rs = session_->execute(
        QStringLiteral("SELECT :Valor + :VALOR S, :1 T FROM DUAL WHERE :valor = 2"),
        {{QStringLiteral("valor"), Variant::fromInteger(2)},
         {QStringLiteral("1"), Variant::fromUString(QStringLiteral("um"))}});
    ASSERT_EQ(rs.rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rs.rows[0][0].toDouble(), 4.0);
    EXPECT_EQ(rs.rows[0][1].toString(), QStringLiteral("um"));
    EXPECT_EQ(errorOf(QStringLiteral("SELECT :falta FROM DUAL")),
              QStringLiteral("ORA-01008: not all variables bound"));
}

TEST_F(EngineTest, EachTextIsTranslatedOnceAndReused) {
    const QString sql =
        QStringLiteral("SELECT NOME FROM KORVA_MAT.ALMOXARIFADO WHERE CODIGO_ALMOXARIFADO = :1");
    const int before = session_->translatedStatementCount();
    for (int code : {1, 2, 3})
        EXPECT_FALSE(scalar(sql, {{QStringLiteral("1"), Variant::fromInteger(code)}}).isNull());
    EXPECT_EQ(session_->translatedStatementCount(), before + 1);
}

TEST_F(EngineTest, NativeStatementsArePreparedOncePerTextAndMayNest) {
    const QString sql = QStringLiteral(
        "SELECT NOME FROM KORVA_MAT__ALMOXARIFADO WHERE CODIGO_ALMOXARIFADO >= :C ORDER BY 1");
    const int before = session_->cachedNativeStatementCount();
    for (int code : {1, 2, 3})
        EXPECT_EQ(session_->executeNative(sql, {{QStringLiteral("c"), Variant::fromInteger(code)}})
                      .rows.size(),
                  static_cast<std::size_t>(4 - code));
    EXPECT_EQ(session_->cachedNativeStatementCount(), before + 1);
    // A run of the same text inside a running one gets a statement of its own.
    const QByteArray utf8 = sql.toUtf8();
    NativeStatement outer(*session_, utf8.toStdString());
    outer.bind(1, 1LL);
    QStringList seen;
    while (outer.next()) {
        seen.push_back(outer.text(0));
        EXPECT_EQ(session_->executeNative(sql, {{QStringLiteral("C"), Variant::fromInteger(3)}})
                      .rows.size(),
                  1u);
    }
    EXPECT_EQ(seen.size(), 3);
    EXPECT_EQ(session_->cachedNativeStatementCount(), before + 1);
    try {
        NativeStatement missing(*session_, "SELECT * FROM NAO_EXISTE");
        ADD_FAILURE();
    } catch (const ServerError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("ORA-00942: table or view does not exist"));
    }
}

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
    session_->sessionData<Tracked>("TESTE.ESTADO").value = 7;
    EXPECT_EQ(session_->sessionData<Tracked>("TESTE.ESTADO").value, 7);
    EXPECT_EQ(other->sessionData<Tracked>("TESTE.ESTADO").value, 0);
    EXPECT_EQ(Tracked::live, 2);
    EXPECT_THROW(session_->sessionData<int>("TESTE.ESTADO"), ServerError);
    other.reset();
    EXPECT_EQ(Tracked::live, 1);
    session_.reset();
    EXPECT_EQ(Tracked::live, 0);
}

TEST_F(EngineTest, DeleteWithoutFromAndInsertOfTextsConvertUnderNls) {
    session_->execute(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"));
    const QString insert = QStringLiteral(
        "INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , \nNUMERO ) \nVALUES ( :CHAVE , :DADOS )");
    session_->execute(insert,
                      {{QStringLiteral("CHAVE"), Variant::fromInteger(1)},
                       {QStringLiteral("DADOS"), Variant::fromUString(QStringLiteral("12,5"))}});
    session_->execute(
        QStringLiteral(
            "INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , \nDATA )\nVALUES ( :CHAVE , :DADOS )"),
        {{QStringLiteral("CHAVE"), Variant::fromInteger(1)},
         {QStringLiteral("DADOS"), Variant::fromUString(QStringLiteral("31/01/2024"))}});
    EXPECT_DOUBLE_EQ(
        scalar(QStringLiteral("SELECT SUM(NUMERO) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1"))
            .toDouble(),
        12.5);
    EXPECT_EQ(scalar(QStringLiteral("SELECT MAX(DATA) FROM KORVA.CLAUSULA_IN")).toDateTime(),
              DateTime::fromDate(2024, 1, 31));
    EXPECT_EQ(
        errorOf(insert, {{QStringLiteral("CHAVE"), Variant::fromInteger(1)},
                         {QStringLiteral("DADOS"), Variant::fromUString(QStringLiteral("12.5"))}}),
        QStringLiteral("ORA-01722: invalid number"));
    const auto del =
        session_->execute(QStringLiteral("DELETE KORVA.CLAUSULA_IN WHERE CHAVE = :Chave"),
                          {{QStringLiteral("Chave"), Variant::fromInteger(1)}});
    EXPECT_EQ(del.rowsAffected, 2);
}

TEST_F(EngineTest, BetweenDatesExcludesALaterTimeOnTheLastDay) {
    session_->executeScript(QStringLiteral(R"(
        INSERT INTO KORVA.CLAUSULA_IN (CHAVE, DATA) VALUES (1, TO_DATE('2024-01-31 00:00:00', 'YYYY-MM-DD HH24:MI:SS'));
        INSERT INTO KORVA.CLAUSULA_IN (CHAVE, DATA) VALUES (2, TO_DATE('2024-01-31 10:30:00', 'YYYY-MM-DD HH24:MI:SS'));
        INSERT INTO KORVA.CLAUSULA_IN (CHAVE, DATA) VALUES (3, TO_DATE('2024-01-01 00:00:00', 'YYYY-MM-DD HH24:MI:SS'));
    )"));
    const auto rs = session_->execute(
        QStringLiteral("SELECT CHAVE, DATA FROM KORVA.CLAUSULA_IN WHERE DATA BETWEEN :DATA_INICIAL "
                       "AND :DATA_FINAL ORDER BY CHAVE"),
        {{QStringLiteral("DATA_INICIAL"), Variant::fromDate(DateTime::fromDate(2024, 1, 1))},
         {QStringLiteral("DATA_FINAL"), Variant::fromDate(DateTime::fromDate(2024, 1, 31))}});
    ASSERT_EQ(rs.rows.size(), 2u);
    EXPECT_DOUBLE_EQ(rs.rows[0][0].toDouble(), 1);
    EXPECT_DOUBLE_EQ(rs.rows[1][0].toDouble(), 3);
    EXPECT_EQ(rs.columns[1].type, data::FieldType::DateTime);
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
    session_->execute(
        QStringLiteral("BEGIN  KORVA.SET_NLS_PARAMETERS;  DELETE KORVA.CLAUSULA_IN;END;"));
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN")).toDouble(),
                     0);
}

TEST_F(EngineTest, AFailingBlockUndoesItsEarlierStatements) {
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
void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.sql;
}
class ErrorTest : public EngineTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ErrorTest, FailsWithAnOracleStyleMessage) {
    const QString msg = errorOf(QString::fromUtf8(GetParam().sql));
    QString expected = QString::fromUtf8(GetParam().message);
    if (expected.endsWith(u'*')) {
        expected.chop(1);
        EXPECT_TRUE(msg.startsWith(expected)) << msg.toStdString();
    } else {
        EXPECT_EQ(msg, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Errors, ErrorTest,
    ::testing::Values(
        ErrorCase{"SELECT * FROM KORVA_MAT.NAO_EXISTE", "ORA-00942: table or view does not exist"},
        ErrorCase{"SELECT * FROM NAO_EXISTE", "ORA-00942: table or view does not exist"},
        ErrorCase{"SELECT NADA FROM DUAL", "ORA-00904: \"NADA\": invalid identifier"},
        ErrorCase{"SELECT KORVA_MAT.FALHA FROM DUAL", "ORA-20001: Falha proposital"},
        ErrorCase{"SELECT KORVA_MAT.NAO_HA(1) FROM DUAL", "ORA-00904: *"},
        ErrorCase{"BEGIN KORVA.NAO_HA; END;",
                  "ORA-06550: PLS-00201: identifier 'KORVA.NAO_HA' must be declared"},
        ErrorCase{"SELECT KORVA.PKG_ERRO.MENSAGEM_ERRO FROM DUAL", "ORA-06553: PLS-306: *"},
        ErrorCase{"INSERT INTO KORVA_MAT.ALMOXARIFADO VALUES (1, 'Dup', 1)",
                  "ORA-00001: unique constraint *"},
        ErrorCase{"SELECT 1 FROM DUAL WHERE ROWNUM > 1",
                  "ORA-03001: unimplemented feature: ROWNUM"},
        ErrorCase{"SELECT 1 FROM DUAL CONNECT BY 1 = 1",
                  "ORA-03001: unimplemented feature: CONNECT BY"},
        ErrorCase{"SELECT * FROM KORVA_MAT.ALMOXARIFADO FOR UPDATE",
                  "ORA-03001: unimplemented feature: FOR UPDATE"},
        ErrorCase{"MERGE INTO X USING Y ON (1=1)", "ORA-03001: unimplemented feature: MERGE"},
        ErrorCase{"BEGIN IF 1 = 1 THEN NULL; END IF; END;",
                  "ORA-03001: unimplemented feature: PL/SQL IF"},
        ErrorCase{"SELECT 'aberto FROM DUAL", "ORA-01756: quoted string not properly terminated"}));

} // namespace
} // namespace korva::suitedb::test

namespace korva::suitedb::test {
namespace {

// Where SQLite would answer quietly and Oracle refuses, the engine refuses: a quiet answer there
// is a wrong figure. Writes are fitted to the column's declared size and scale.
TEST_F(EngineTest, RefusesWhatOracleRefusesAndFitsWrites) {
    const struct {
        const char* sql;
        const char* message;
    } cases[] = {
        {"SELECT NOME, COUNT(*) FROM KORVA_MAT.ALMOXARIFADO GROUP BY ATIVO",
         "ORA-00979: not a GROUP BY expression"},
        {"SELECT NOME, COUNT(*) FROM KORVA_MAT.ALMOXARIFADO",
         "ORA-00937: not a single-group group function"},
        {"SELECT (SELECT NOME FROM KORVA_MAT.ALMOXARIFADO WHERE ATIVO = 1) FROM DUAL",
         "ORA-01427: single-row subquery returns more than one row"},
        {"SELECT 1 / (ATIVO - 1) FROM KORVA_MAT.ALMOXARIFADO",
         "ORA-01476: divisor is equal to zero"},
        {"UPDATE KORVA_MAT.ALMOXARIFADO SET NOME = '"
         "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
         "xxxxxxxxxxxxxxxxxxxxx' WHERE CODIGO_ALMOXARIFADO = "
         "1",
         "ORA-12899: value too large for column \"KORVA_MAT\".\"ALMOXARIFADO\".\"NOME\" (actual: "
         "61, maximum: 60)"},
        {"INSERT INTO KORVA_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO) VALUES (10000)",
         "ORA-01438: value larger than specified precision allowed for this column"},
        {"INSERT INTO KORVA_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO) SELECT 12345 FROM DUAL",
         "ORA-01438: value larger than specified precision allowed for this column"},
        // A text compared with a NUMBER is converted, not quietly unequal.
        {"SELECT COUNT(*) FROM KORVA_MAT.ALMOXARIFADO WHERE CODIGO_ALMOXARIFADO = 'um'",
         "ORA-01722: invalid number"},
        {"SELECT COUNT(*) FROM KORVA_MAT.ALMOXARIFADO WHERE NOME > 0", "ORA-01722: invalid number"},
        {"SELECT COUNT(*) FROM KORVA_MAT.ALMOXARIFADO WHERE CODIGO_ALMOXARIFADO BETWEEN 'a' AND 2",
         "ORA-01722: invalid number"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(QString::fromUtf8(c.sql)), QString::fromUtf8(c.message)) << c.sql;
    // The same shapes that Oracle answers.
    EXPECT_EQ(scalar(QStringLiteral("SELECT (SELECT NOME FROM KORVA_MAT.ALMOXARIFADO WHERE ATIVO "
                                    "= 0) FROM DUAL"))
                  .toString(),
              QStringLiteral("Obra Norte"));
    EXPECT_TRUE(scalar(QStringLiteral("SELECT (SELECT NOME FROM KORVA_MAT.ALMOXARIFADO WHERE 1 = "
                                      "0) FROM DUAL"))
                    .isNull());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM KORVA_MAT.ALMOXARIFADO WHERE "
                                    "CODIGO_ALMOXARIFADO = ' 1' OR CODIGO_ALMOXARIFADO = '02'"))
                  .toInt64(),
              2);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT CASE WHEN 1 = 1 THEN 'a' END || 'b' FROM DUAL")).toString(),
        QStringLiteral("ab"));
    session_->execute(QStringLiteral(
        "INSERT INTO KORVA_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, ATIVO) VALUES (9999.4, 0.6)"));
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT ATIVO FROM KORVA_MAT.ALMOXARIFADO WHERE "
                                           "CODIGO_ALMOXARIFADO = 9999"))
                         .toDouble(),
                     1);
}

} // namespace
} // namespace korva::suitedb::test
