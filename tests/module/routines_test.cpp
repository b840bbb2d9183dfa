// The shared database routines on a real suite database, through Data_Base on a host connection.
#include "platform/data/database_error.h"
#include "platform/rtl/errors.h"
#include "platform/rtl/format_settings.h"
#include "session/routines.h"
#include "tests/module/suite_fixture.h"

#include <QtEndian>
#include <gtest/gtest.h>

namespace korva::test {
namespace {

using rtl::Variant;

// Runs the shared routines against the suite database and checks both their results and the SQL
// they send. SetUp opens a host connection with company 1 current and lends its handle to
// dataBase, so the routines and the test act in one server session. What the routines send passes
// the recording driver, while host->run goes around it; a test can therefore prepare or inspect
// data without disturbing recordedStatements(). The IN-list tests reuse this fixture with one
// parameter per kind of value.
class RoutinesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The format settings are global to the process, so the old ones are kept here and put
        // back in TearDown; otherwise the comma and the day-first date would leak into later
        // tests.
        saved = rtl::formatSettings();
        rtl::FormatSettings settings = saved;
        settings.decimalSeparator = u',';
        settings.shortDateFormat = QStringLiteral("dd/mm/yyyy");
        rtl::setFormatSettings(settings);
        host = std::make_unique<HostConnection>();
        host->run(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"));
        host->run(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;"));
        // The routines take no connection argument and depend on this name and handle; two tests
        // below make them fail by clearing the handle and changing the name.
        dataBase.setDatabaseName(QString::fromLatin1(databaseAlias));
        dataBase.setHandle(host->handle());
        recordedStatements().clear();
    }
    void TearDown() override { rtl::setFormatSettings(saved); }

    rtl::FormatSettings saved;
    // Declared before dataBase, so it is destroyed after it: the borrowed handle must not outlive
    // the connection that owns it.
    std::unique_ptr<HostConnection> host;
    data::Database dataBase;
};

// The stored name "Indústria Ltda" must come back as "INDúSTRIA LTDA": a to z are raised, the
// accented letter stays as it is. Codes 0 and -1 give the fixed text without a query, while the
// unknown code 99 does query and gives an empty string.
TEST_F(RoutinesTest, NomeEmpresaRaisesOnlyUnaccentedLetters) {
    struct Case {
        double code;
        const char* name;
        bool queries;
    };
    const Case cases[] = {{0, "<Todas>", false},
                          {-1, "<Todas>", false},
                          {1, "INDúSTRIA LTDA", true},
                          {7, "COMéRCIO SETE", true},
                          {99, "", true}};
    for (const Case& c : cases) {
        // Cleared for each case, so that an empty record means this very call sent nothing.
        recordedStatements().clear();
        EXPECT_EQ(NomeEmpresa(c.code), QString::fromUtf8(c.name)) << c.code;
        EXPECT_EQ(!recordedStatements().empty(), c.queries) << c.code;
    }
}

// Puts eight little-endian bytes before the bitmap: 1 and 256 as 16-bit numbers, then the length
// in 32 bits. The length is a separate argument so that a test can state a false one; 3 gives 01
// 00 00 01 03 00 00 00.
QByteArray withGraphicHeader(const QByteArray& bitmap, quint32 length) {
    QByteArray header(8, '\0');
    auto* bytes = reinterpret_cast<uchar*>(header.data());
    qToLittleEndian<quint16>(1, bytes);
    qToLittleEndian<quint16>(256, bytes + 2);
    qToLittleEndian<quint32>(length, bytes + 4);
    return header + bitmap;
}

TEST_F(RoutinesTest, LogotipoEmpresaLoadsABitmapWithOrWithoutTheGraphicHeader) {
    const QByteArray bitmap = smallBitmap();
    struct Case {
        const char* name;
        std::optional<QByteArray> content;
        bool image;
    };
    // The length in the header has to match the bytes behind it, and the letters BM alone do not
    // make an image: both faulty cases must end without a logo and without an exception.
    const Case cases[] = {
        {"plain bitmap", bitmap, true},
        {"behind the header", withGraphicHeader(bitmap, static_cast<quint32>(bitmap.size())), true},
        {"header with a wrong length", withGraphicHeader(bitmap, 3), false},
        {"no logo", std::nullopt, false},
        {"not a bitmap", QByteArray("\x89PNG\r\n\x1a\nrest", 12), false},
        {"bitmap signature, broken body", QByteArray("BM1234"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setLogo(1, c.content);
        const auto logo = LogotipoEmpresa();
        ASSERT_EQ(logo.has_value(), c.image);
        if (logo) {
            // The size of the picture from smallBitmap(), which shows that the content was really
            // decoded.
            EXPECT_EQ(logo->size(), QSize(2, 2));
        }
    }
    // A valid logo is stored again first, so the empty result below can only come from company 0
    // having no row.
    setLogo(1, bitmap);
    host->run(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(0); END;"));
    EXPECT_FALSE(LogotipoEmpresa().has_value()) << "no current company: no row";
    // The database is shared by the whole test process, so the column goes back to NULL.
    setLogo(1, std::nullopt);
}

TEST_F(RoutinesTest, LogotipoEmpresaSwallowsAServerError) {
    // With neither the handle nor the expected name the query cannot be carried out. The routine
    // must answer with no logo; an exception leaving it would fail the test.
    dataBase.setHandle(nullptr);
    dataBase.setDatabaseName(QStringLiteral("Outro_Nome"));
    EXPECT_FALSE(LogotipoEmpresa().has_value());
}

// The arguments are table, wanted column, key column, extra condition and key value. The key is
// bound as :1 and never written into the SQL, and the integer 7 is bound as the text "7".
TEST_F(RoutinesTest, BuscaCampoBuildsItsStatementAndKeepsTheColumnsType) {
    EXPECT_EQ(BuscaCampo(QStringLiteral("KORVA_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                         QStringLiteral("CODIGO_EMPRESA"), QString(), Variant::fromInteger(7)),
              Variant::fromUString(QStringLiteral("Comércio Sete")));
    ASSERT_EQ(recordedStatements().size(), 1u);
    EXPECT_EQ(
        recordedStatements()[0].sql,
        QStringLiteral("SELECT RAZAO_SOCIAL FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :1"));
    EXPECT_EQ(recordedStatements()[0].params.at(0).value,
              Variant::fromUString(QStringLiteral("7")));

    recordedStatements().clear();
    // The extra condition goes on a line of its own, in parentheses, so an OR inside it could not
    // widen the match on the key.
    const Variant code =
        BuscaCampo(QStringLiteral("KORVA_FIS.EMPRESA"), QStringLiteral("CODIGO_EMPRESA"),
                   QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CODIGO_EMPRESA > 1"),
                   Variant::fromUString(QStringLiteral("Comércio Sete")));
    // The result takes its type from the column read, not from the key: a text key still yields a
    // Double for CODIGO_EMPRESA.
    EXPECT_EQ(code.type(), rtl::VarType::Double);
    EXPECT_EQ(code.toDouble(), 7.0);
    EXPECT_EQ(
        recordedStatements()[0].sql,
        QStringLiteral("SELECT CODIGO_EMPRESA FROM KORVA_FIS.EMPRESA WHERE RAZAO_SOCIAL = :1\n"
                       "AND (CODIGO_EMPRESA > 1)"));

    // No matching row and a NULL column look the same to the caller: company 99 does not exist,
    // company 7 exists without a logo, and both give a null Variant. Only a failing statement, as
    // for the unknown table below, throws.
    EXPECT_TRUE(BuscaCampo(QStringLiteral("KORVA_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                           QStringLiteral("CODIGO_EMPRESA"), QString(), Variant::fromInteger(99))
                    .isNull());
    EXPECT_TRUE(BuscaCampo(QStringLiteral("KORVA_FIS.EMPRESA"), QStringLiteral("LOGOTIPO"),
                           QStringLiteral("CODIGO_EMPRESA"), QString(), Variant::fromInteger(7))
                    .isNull());
    EXPECT_THROW(BuscaCampo(QStringLiteral("KORVA_FIS.NADA"), QStringLiteral("X"),
                            QStringLiteral("Y"), QString(), Variant::fromInteger(1)),
                 data::DatabaseError);
}

TEST_F(RoutinesTest, EmpresaAtualAndDataServidor) {
    EXPECT_EQ(EmpresaAtual(), Variant::fromInteger(1));
    // Changed on the server behind the routine's back: the second answer must be 0, so a value
    // remembered from the first call would fail.
    host->run(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(0); END;"));
    EXPECT_EQ(EmpresaAtual(), Variant::fromInteger(0));

    // A leap day just before midnight, with seconds: dropping the time or reading the local clock
    // would break the equality.
    const auto clock = rtl::DateTime::fromParts(2024, 2, 29, 23, 59, 58);
    host->session().setClockFixed(clock);
    EXPECT_EQ(DataServidor(), clock);
}

struct InListCase {
    const char* name;
    Variant value;
    const char* secondLine; // null: refused
    const char* column;
    // The value as it is read back, which may differ in type from the one passed: Byte 200 returns
    // as Double 200.
    Variant stored;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const InListCase& c, std::ostream* os) {
    *os << c.name;
}

class InListTest : public RoutinesTest, public ::testing::WithParamInterface<InListCase> {};

TEST_P(InListTest, GravaClausulaInNamesTheColumnOfTheValuesKind) {
    const InListCase& c = GetParam();
    // List 5 is emptied before the record is cleared, so that the only statement left to see is
    // the insert.
    LimpaClausulaIn(5);
    recordedStatements().clear();
    const auto rows = [&] {
        return host
            ->run(QStringLiteral(
                "SELECT NUMERO, DATA, CARACTER FROM KORVA.CLAUSULA_IN WHERE CHAVE = 5"))
            .rows;
    };
    if (!c.secondLine) {
        try {
            GravaClausulaIn(5, c.value);
            FAIL() << "accepted";
        } catch (const rtl::Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Tipo de dado inválido!"));
        }
        // The refusal must come before anything is sent, not as an error from the server.
        EXPECT_TRUE(recordedStatements().empty());
        EXPECT_TRUE(rows().empty());
        return;
    }
    GravaClausulaIn(5, c.value);
    ASSERT_EQ(recordedStatements().size(), 1u);
    // The text is compared to the last blank: the NUMERO and CARACTER lines end in a space, the
    // DATA line does not.
    EXPECT_EQ(recordedStatements()[0].sql,
              QStringLiteral("INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , \n") +
                  QString::fromLatin1(c.secondLine) +
                  QStringLiteral("\nVALUES ( :CHAVE , :DADOS )"));
    const auto stored = rows();
    ASSERT_EQ(stored.size(), 1u);
    // Turns the column name into its position in the SELECT above, e.g. CARACTER into 2; both
    // lists must keep the same order.
    const int column =
        QStringLiteral("NUMERO DATA CARACTER").split(u' ').indexOf(QString::fromLatin1(c.column));
    // Exactly one of the three columns is filled, the other two stay NULL.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(stored[0][static_cast<std::size_t>(i)].isNull(), i != column) << i;
    EXPECT_EQ(stored[0][static_cast<std::size_t>(column)], c.stored);
}

Variant byReference() {
    // Static because the Variant only points to it, and the parameters are built long before the
    // tests use them.
    static Variant target = Variant::fromInteger(1);
    return Variant::byReference(&target);
}

// Being numeric is not enough to be accepted: Byte, SmallInt and Integer pass, while ShortInt,
// Word, LongWord and the 64-bit kinds are refused like Null and Boolean. The names become part of
// the test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Kinds, InListTest,
    ::testing::Values(
        InListCase{"SmallInt", Variant::fromSmallInt(-3), "NUMERO ) ", "NUMERO",
                   Variant::fromDouble(-3)},
        InListCase{"Integer", Variant::fromInteger(42), "NUMERO ) ", "NUMERO",
                   Variant::fromDouble(42)},
        InListCase{"Single", Variant::fromSingle(2.5f), "NUMERO ) ", "NUMERO",
                   Variant::fromDouble(2.5)},
        InListCase{"Double", Variant::fromDouble(12.75), "NUMERO ) ", "NUMERO",
                   Variant::fromDouble(12.75)},
        InListCase{"Currency", Variant::fromCurrency(rtl::Currency::fromDouble(1.2345)),
                   "NUMERO ) ", "NUMERO", Variant::fromDouble(1.2345)},
        InListCase{"Byte", Variant::fromByte(200), "NUMERO ) ", "NUMERO", Variant::fromDouble(200)},
        InListCase{"Date", Variant::fromDate(rtl::DateTime::fromDate(2024, 1, 31)), "DATA )",
                   "DATA", Variant::fromDate(rtl::DateTime::fromDate(2024, 1, 31))},
        InListCase{"String", Variant::fromString(QByteArray("ABC")), "CARACTER ) ", "CARACTER",
                   Variant::fromUString(QStringLiteral("ABC"))},
        InListCase{"UString", Variant::fromUString(QStringLiteral("Órgão")), "CARACTER ) ",
                   "CARACTER", Variant::fromUString(QStringLiteral("Órgão"))},
        InListCase{"Empty", Variant(), nullptr, nullptr, {}},
        InListCase{"Null", Variant::null(), nullptr, nullptr, {}},
        InListCase{"Boolean", Variant::fromBoolean(true), nullptr, nullptr, {}},
        InListCase{"OleStr", Variant::fromOleStr(QStringLiteral("x")), nullptr, nullptr, {}},
        InListCase{"ShortInt", Variant::fromShortInt(1), nullptr, nullptr, {}},
        InListCase{"Word", Variant::fromWord(1), nullptr, nullptr, {}},
        InListCase{"LongWord", Variant::fromLongWord(1), nullptr, nullptr, {}},
        InListCase{"Int64", Variant::fromInt64(1), nullptr, nullptr, {}},
        InListCase{"UInt64", Variant::fromUInt64(1), nullptr, nullptr, {}},
        InListCase{"ByReference", byReference(), nullptr, nullptr, {}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(RoutinesTest, LimpaClausulaInEmptiesOnlyItsList) {
    LimpaClausulaIn(1);
    LimpaClausulaIn(2);
    GravaClausulaIn(1, Variant::fromInteger(10));
    GravaClausulaIn(1, Variant::fromInteger(11));
    GravaClausulaIn(2, Variant::fromInteger(20));
    LimpaClausulaIn(1);
    LimpaClausulaIn(1); // an empty list is no error
    // Reads without a WHERE, so the single row of list 2 has to be all that is left of the three
    // inserted.
    const auto rows =
        host->run(QStringLiteral("SELECT CHAVE FROM KORVA.CLAUSULA_IN ORDER BY CHAVE")).rows;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].toDouble(), 2.0);
}

TEST_F(RoutinesTest, VerificaAcessoAsksTheRightsFunctionAndDeniesOnFailure) {
    struct Case {
        const char* user;
        const char* kind;
        const char* window;
        bool granted;
    };
    // The database holds one right, for demo, stored in capitals. The first two cases show that
    // case does not matter; the others each change the window, the kind or the user and must be
    // denied.
    const Case cases[] = {
        {"demo", "print", "F_Relatorio_Movimentacao", true},
        {"demo", "PRINT", "f_relatorio_movimentacao", true},
        {"demo", "print", "F_Outra_Janela", false},
        {"demo", "edit", "F_Relatorio_Movimentacao", false},
        {"consulta", "print", "F_Relatorio_Movimentacao", false},
    };
    for (const Case& c : cases) {
        // The right belongs to the connected user, not to an argument, so each case needs its own
        // connection.
        HostConnection user(QStringLiteral("Host_User"), QString::fromLatin1(c.user));
        dataBase.setHandle(user.handle());
        EXPECT_EQ(VerificaAcesso(QString::fromLatin1(c.kind), QString::fromLatin1(c.window)),
                  c.granted)
            << c.user << ' ' << c.kind << ' ' << c.window;
        // The handle is given up before user goes out of scope and closes the connection behind
        // it.
        dataBase.setHandle(nullptr);
    }
    dataBase.setDatabaseName(QStringLiteral("Outro_Nome"));
    EXPECT_FALSE(
        VerificaAcesso(QStringLiteral("print"), QStringLiteral("F_Relatorio_Movimentacao")))
        << "a failing check denies";
}

} // namespace
} // namespace korva::test
