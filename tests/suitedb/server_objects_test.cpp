// The suite's server functions and procedures on the hand-made ledger.
#include "tests/suitedb/suite_fixture.h"

#include "report_movement/movement_statements.h"
#include "suitedb/engine/server_error.h"
#include "suitedb/objects/error_messages.h"

#include <cmath>

namespace korva::suitedb::test {
namespace {

using rtl::Variant;

// Runs the suite's balance, cost, session, access, error and posting routines and compares their
// answers with figures worked out by hand. Some tests walk an array of cases, with NaN standing
// for an expected NULL. Others change the ledger or the session step by step, so an expectation
// there rests on the statements executed above it in the same test. Most work goes through the
// owner_ session of the fixture; further sessions from openOwner or openAs show what connections
// share and what stays private to one of them.
struct FunctionCase {
    const char* call; // binds :m, :a or :e, :d
    // The same number is bound to both :a and :e and the call names just one of them, so second is
    // a warehouse for the balance functions and a company for the cost functions.
    int material, second;
    Variant when;
    double expected; // NaN: NULL
};

// NaN compares unequal even to itself, so expectations must ask std::isnan and not compare with
// this constant.
const double null = std::nan("");

// Gives a date with a time of day, for the case where 15:30 on 10 March must count the same
// movements as midnight would.
Variant at(int y, int mo, int d, int h, int mi) {
    return Variant::fromDate(rtl::DateTime::fromParts(y, mo, d, h, mi, 0));
}

class ServerFunctionsTest : public SuiteFixture {};

// Warehouse 10 holds 120 before 10 March and 100 through its end, so the 20 that left that day
// tells SALDO_ANTERIOR from ESTOQUE_ATUAL_ALMOXARIFADO. The cost functions split the same way: on
// 20 March CUSTO_MEDIO already gives 2.35 while CUSTO_MEDIO_ANTERIOR still gives 2.25. Warehouse
// 99 answers 0, but a null date, or a date before the first cost, answers NULL.
TEST_F(ServerFunctionsTest, AnswerBalancesAndCostsByDay) {
    const FunctionCase cases[] = {
        // Balances of a warehouse: before the day, and through its end; the time is dropped.
        {"KORVA_MAT.SALDO_ANTERIOR(:m, :a, :d)", 100, 10, at(2024, 3, 10, 15, 30), 120},
        {"KORVA_MAT.ESTOQUE_ATUAL_ALMOXARIFADO(:m, :a, :d)", 100, 10, date(2024, 3, 10), 100},
        {"KORVA_MAT.ESTOQUE_ATUAL_ALMOXARIFADO(:m, :a, :d)", 100, 10, date(2024, 4, 2), 83},
        {"KORVA_MAT.SALDO_ANTERIOR(:m, :a, :d)", 100, 20, date(2024, 3, 31), 15},
        {"KORVA_MAT.SALDO_ANTERIOR(:m, :a, :d)", 100, 99, date(2024, 3, 31), 0},
        {"KORVA_MAT.SALDO_ANTERIOR(:m, :a, :d)", 200, 10, date(2024, 3, 13), -20},
        {"KORVA_MAT.SALDO_ANTERIOR(:m, :a, :d)", 100, 10, Variant::null(), null},
        // Average costs of a company.
        {"KORVA_MAT.CUSTO_MEDIO(:m, :d, :e)", 100, 1, date(2024, 3, 19), 2.25},
        {"KORVA_MAT.CUSTO_MEDIO(:m, :d, :e)", 100, 1, date(2024, 3, 20), 2.35},
        {"KORVA_MAT.CUSTO_MEDIO_ANTERIOR(:m, :d, :e)", 100, 1, date(2024, 3, 20), 2.25},
        {"KORVA_MAT.CUSTO_MEDIO(:m, :d, :e)", 100, 2, date(2024, 3, 31), 3},
        {"KORVA_MAT.CUSTO_MEDIO(:m, :d, :e)", 100, 1, date(2024, 1, 31), null},
        {"KORVA_MAT.CUSTO_MEDIO(:m, :d, :e)", 200, 1, date(2024, 3, 4), 0.14985},
        {"KORVA_MAT.CUSTO_MEDIO(:m, :d, :e)", 200, 1, date(2024, 3, 25), 0.20},
        // A material of direct application still has its figures: only the report skips it.
        {"KORVA_MAT.CUSTO_MEDIO(:m, :d, :e)", 400, 1, date(2024, 3, 31), 1.00},
    };
    for (const FunctionCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.call << " material " << c.material);
        // Binds four names for every case although a call uses three of them. A NULL result comes
        // back from scalar as NaN.
        const double value =
            scalar(*owner_, QStringLiteral("SELECT %1 V FROM DUAL").arg(QLatin1String(c.call)),
                   {{"m", Variant::fromInteger(c.material)},
                    {"a", Variant::fromInteger(c.second)},
                    {"e", Variant::fromInteger(c.second)},
                    {"d", c.when}});
        // EXPECT_NEAR cannot pass with NaN, because comparisons with it are false, so NULL needs
        // its own branch.
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(value)) << value;
        else
            EXPECT_NEAR(value, c.expected, 1e-9);
    }
}

// One row holds the expected results of four statements. The quantities must balance:
// estoqueAnterior + entradas - saidas = estoqueAtual, as in 70 + 50 - 30 = 90. The values need
// not: 140.00 + 141.5 - 67.5 is 214, not 211.5, since the stock is priced at an average cost and
// the movements carry their own values.
struct BlockCase {
    int material, almoxarifado, empresa;
    Variant first, last;
    double estoqueAnterior, valorAnterior, estoqueAtual, valorAtual; // valorAtual NaN: NULL
    double entradas, valorEntradas, saidas, valorSaidas;
};

// Negative stock is carried through and not cut off at 0: material 200 opens at 97, takes in 13
// and gives out 120, which leaves -10 and a closing value of -2.0.
TEST_F(ServerFunctionsTest, PerMaterialBlockQueries) {
    const BlockCase cases[] = {
        // 70 × ROUND(2.00, 3); 2.35 × 90; entries 50 and the 0-quantity 11.50; exits 20 + 10.
        {100, 10, 1, date(2024, 3, 1), date(2024, 3, 31), 70, 140.00, 90, 211.5, 50, 141.5, 30,
         67.5},
        // 97 × 0.150; 0.20 × -10; entries 0.435 → 0.44 and 2.00; exit 17.982 → 17.98.
        {200, 10, 1, date(2024, 3, 1), date(2024, 3, 31), 97, 14.55, -10, -2.0, 13, 2.44, 120,
         17.98},
        // No cost before the period: the opening value counts it as 0.
        {300, 30, 1, date(2024, 3, 1), date(2024, 3, 31), 0, 0, 6, 48, 10, 80, 4, 32},
        // The other company's average cost.
        {100, 40, 2, date(2024, 3, 1), date(2024, 3, 31), 0, 0, 10, 30, 10, 30, 0, 0},
        // A transfer is an entry of the receiving warehouse.
        {100, 20, 1, date(2024, 3, 1), date(2024, 3, 31), 0, 0, 15, 35.25, 20, 45, 5, 11.25},
        // -20 × ROUND(0.14985, 3) = -3.00; 0.14985 × -20 = -2.997 is not rounded.
        {200, 10, 1, date(2024, 3, 20), date(2024, 3, 20), -20, -3.00, -20, -2.997, 0, 0, 0, 0},
        // No average cost yet at the date: the closing value is NULL.
        {300, 30, 1, date(2024, 3, 1), date(2024, 3, 1), 0, 0, 0, null, 0, 0, 0, 0},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "material " << c.material << " warehouse " << c.almoxarifado);
        const Variant material = Variant::fromInteger(c.material);
        const Variant almox = Variant::fromInteger(c.almoxarifado);
        // The company is bound as a double and the other two codes as integers, so the statements
        // run with mixed numeric bindings.
        const Variant empresa = Variant::fromDouble(c.empresa);
        // Asked at the first day of the period, whose own movements count as entries and exits and
        // not as opening stock. Column 0 is the quantity and column 1 the value, as in the three
        // results below.
        const auto anterior =
            owner_->execute(korva::saldoAnteriorStatement(), {{"material", material},
                                                             {"almoxarifado", almox},
                                                             {"data", c.first},
                                                             {"codigo_empresa", empresa}});
        EXPECT_DOUBLE_EQ(anterior.rows.at(0).at(0).toDouble(), c.estoqueAnterior);
        EXPECT_NEAR(anterior.rows.at(0).at(1).toDouble(), c.valorAnterior, 1e-9);

        // Asked at the last day, which it includes, so that the opening and closing figures
        // enclose exactly the movements of the period.
        const auto atual =
            owner_->execute(korva::saldoAtualStatement(), {{"material", material},
                                                          {"almoxarifado", almox},
                                                          {"data", c.last},
                                                          {"codigo_empresa", empresa}});
        EXPECT_DOUBLE_EQ(atual.rows.at(0).at(0).toDouble(), c.estoqueAtual);
        // The cell itself is tested for NULL, because a value of 0 would be a wrong answer here
        // even though the quantity beside it is 0.
        if (std::isnan(c.valorAtual))
            EXPECT_TRUE(atual.rows.at(0).at(1).isNull());
        else
            EXPECT_NEAR(atual.rows.at(0).at(1).toDouble(), c.valorAtual, 1e-9);

        // Entries and exits take both ends of the period and no company, unlike the two stock
        // statements.
        const std::vector<data::BoundParam> period = {{"material", material},
                                                      {"almoxarifado", almox},
                                                      {"data_inicial", c.first},
                                                      {"data_final", c.last}};
        const auto entradas = owner_->execute(korva::entradasStatement(), period);
        EXPECT_DOUBLE_EQ(entradas.rows.at(0).at(0).toDouble(), c.entradas);
        EXPECT_NEAR(entradas.rows.at(0).at(1).toDouble(), c.valorEntradas, 1e-9);
        const auto saidas = owner_->execute(korva::saidasStatement(), period);
        EXPECT_DOUBLE_EQ(saidas.rows.at(0).at(0).toDouble(), c.saidas);
        EXPECT_NEAR(saidas.rows.at(0).at(1).toDouble(), c.valorSaidas, 1e-9);
    }
}

// The running figures follow every change of the ledger, also back-dated ones.
TEST_F(ServerFunctionsTest, LedgerChangesKeepTheFiguresRight) {
    // Material 100 is fixed in these texts, and the same texts run again after each change, so an
    // answer kept from an earlier run would fail the test.
    const QString saldo =
        QStringLiteral("SELECT KORVA_MAT.SALDO_ANTERIOR(100, 10, :d) V FROM DUAL");
    const QString atual =
        QStringLiteral("SELECT KORVA_MAT.ESTOQUE_ATUAL_ALMOXARIFADO(100, :a, :d) V FROM DUAL");
    const QString custo = QStringLiteral("SELECT KORVA_MAT.CUSTO_MEDIO(100, :d, 1) V FROM DUAL");
    const QString anterior =
        QStringLiteral("SELECT KORVA_MAT.CUSTO_MEDIO_ANTERIOR(100, :d, 1) V FROM DUAL");

    // A February entry of 10 at 3.00 inserted after March was booked.
    insertMovement(*owner_, {19, 2024, 2, 25, 1, 100, 10, 'E', "AJU", "AJ9", 10, 3.00, 0, 1, 0});
    // The opening stock of March grows from 70 to 80; the March movements lie after it.
    EXPECT_DOUBLE_EQ(scalar(*owner_, saldo, {{"d", date(2024, 3, 1)}}), 80);
    EXPECT_NEAR(scalar(*owner_, anterior, {{"d", date(2024, 3, 1)}}), 2.125, 1e-12); // 170/80
    // The entry of 5 March adds 50 units worth 130: (170 + 130) / (80 + 50).
    EXPECT_NEAR(scalar(*owner_, custo, {{"d", date(2024, 3, 5)}}), 300.0 / 130.0, 1e-12);
    // The late entry carries forward to the end of March in its own warehouse, 90 + 10 = 100, and
    // leaves warehouse 20 at 15.
    EXPECT_DOUBLE_EQ(
        scalar(*owner_, atual, {{"a", Variant::fromInteger(10)}, {"d", date(2024, 3, 31)}}), 100);
    EXPECT_DOUBLE_EQ(
        scalar(*owner_, atual, {{"a", Variant::fromInteger(20)}, {"d", date(2024, 3, 31)}}), 15);

    // Deleting it restores the figures.
    owner_->execute(
        QStringLiteral("DELETE KORVA_MAT.CONTA_CORRENTE_ESTOQUE WHERE SEQUENCIAL_MATERIAL = 19"));
    // These are the figures of the untouched ledger again, and the next steps start from them.
    EXPECT_DOUBLE_EQ(scalar(*owner_, saldo, {{"d", date(2024, 3, 1)}}), 70);
    EXPECT_NEAR(scalar(*owner_, custo, {{"d", date(2024, 3, 31)}}), 2.35, 1e-12);

    // Changing a quantity: 40 instead of 50 on 5 March.
    owner_->execute(QStringLiteral("UPDATE KORVA_MAT.CONTA_CORRENTE_ESTOQUE SET QUANTIDADE = 40"
                                   " WHERE SEQUENCIAL_MATERIAL = 5"));
    // Ten units fewer came in, so 90 - 10 = 80.
    EXPECT_DOUBLE_EQ(
        scalar(*owner_, atual, {{"a", Variant::fromInteger(10)}, {"d", date(2024, 3, 31)}}), 80);
    // The entry keeps its unit cost of 2.60, from 130 / 50, so its value shrinks with its
    // quantity: (140 + 40 × 2.60) / (70 + 40) = 244 / 110.
    EXPECT_NEAR(scalar(*owner_, custo, {{"d", date(2024, 3, 5)}}), 244.0 / 110.0, 1e-12);

    // Moving a movement to another warehouse moves its quantity.
    owner_->execute(
        QStringLiteral("UPDATE KORVA_MAT.CONTA_CORRENTE_ESTOQUE SET CODIGO_ALMOXARIFADO = 20"
                       " WHERE SEQUENCIAL_MATERIAL = 15"));
    // Movement 15 is an exit of 10. Warehouse 10 gets the units back, 80 + 10 = 90, starting from
    // the 80 left by the previous update, and warehouse 20 loses them, 15 - 10 = 5.
    EXPECT_DOUBLE_EQ(
        scalar(*owner_, atual, {{"a", Variant::fromInteger(10)}, {"d", date(2024, 3, 31)}}), 90);
    EXPECT_DOUBLE_EQ(
        scalar(*owner_, atual, {{"a", Variant::fromInteger(20)}, {"d", date(2024, 3, 31)}}), 5);
}

TEST_F(ServerFunctionsTest, SeeWhatAnotherSessionCommitted) {
    const QString saldo =
        QStringLiteral("SELECT KORVA_MAT.SALDO_ANTERIOR(300, 30, :d) V FROM DUAL");
    // Read before the change, so that a figure remembered by this session would show below as a
    // stale 6.
    EXPECT_DOUBLE_EQ(scalar(*owner_, saldo, {{"d", date(2024, 4, 1)}}), 6);
    auto other = openOwner();
    // An exit of 2 on 28 March falls before 1 April, so the balance becomes 6 - 2 = 4.
    insertMovement(*other, {19, 2024, 3, 28, 1, 300, 30, 'S', "AJU", "AJ9", 2, 8.00, 0, 2, 0});
    EXPECT_DOUBLE_EQ(scalar(*owner_, saldo, {{"d", date(2024, 4, 1)}}), 4);
}

class SessionObjectsTest : public SuiteFixture {};

TEST_F(SessionObjectsTest, CompanyIsKeptPerSession) {
    auto other = openOwner();
    // Before a company is set the answer is NULL, not 0 or some default company.
    EXPECT_TRUE(std::isnan(
        scalar(*owner_, QStringLiteral("select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual"))));
    owner_->execute(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;"),
                    {{"empresa", Variant::fromDouble(1)}});
    // Both sessions belong to the owner, so a company stored per user or per database would
    // overwrite the 1 set above.
    other->execute(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;"),
                   {{"empresa", Variant::fromDouble(2)}});
    EXPECT_EQ(
        scalar(*owner_, QStringLiteral("select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual")), 1);
    // The call with empty parentheses must answer like the one without them.
    EXPECT_EQ(
        scalar(*other, QStringLiteral("select KORVA.PKG_KORVA.GET_EMPRESA() EMPRESA from dual")),
        2);
    try {
        owner_->execute(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;"),
                        {{"empresa", Variant::fromDouble(77)}});
        // ADD_FAILURE records the failure and goes on, so the check after the handler runs either
        // way.
        ADD_FAILURE() << "an unknown company was accepted";
    } catch (const ServerError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("ORA-20010")))
            << e.message().toStdString();
    }
    // The rejected call must leave the earlier company in place.
    EXPECT_EQ(
        scalar(*owner_, QStringLiteral("select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual")), 1);
}

TEST_F(SessionObjectsTest, NlsParametersMakeTextInputBrazilian) {
    // Has to come before the inserts, since it changes the settings of this session under which
    // their texts are converted.
    owner_->execute(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"));
    EXPECT_EQ(owner_->nls().decimalSeparator, u',');
    EXPECT_EQ(owner_->nls().dateFormat, QStringLiteral("DD/MM/YYYY"));
    // GravaClausulaIn sends values as text under these settings.
    owner_->execute(
        QStringLiteral(
            "INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , \nDATA )\nVALUES ( :CHAVE , :DADOS )"),
        {{"CHAVE", Variant::fromInteger(2)}, {"DADOS", Variant::fromUString("31/03/2024")}});
    // Both inserts bind a text named DADOS, and the target column decides the conversion: with the
    // comma as decimal separator "12,5" is stored as 12.5.
    owner_->execute(
        QStringLiteral(
            "INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , \nNUMERO ) \nVALUES ( :CHAVE , :DADOS )"),
        {{"CHAVE", Variant::fromInteger(2)}, {"DADOS", Variant::fromUString("12,5")}});
    // Each value went into the column its kind names.
    EXPECT_DOUBLE_EQ(scalar(*owner_, QStringLiteral("SELECT NUMERO FROM KORVA.CLAUSULA_IN"
                                                    " WHERE NUMERO IS NOT NULL")),
                     12.5);
    // The two inserts made two rows, and the filter picks the one that has a date.
    const auto rows =
        owner_->execute(QStringLiteral("SELECT DATA FROM KORVA.CLAUSULA_IN WHERE DATA IS NOT NULL"))
            .rows;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].toDateTime(), rtl::DateTime::fromDate(2024, 3, 31));
}

TEST_F(SessionObjectsTest, DateTextsAreReadUnderEachSessionsDateFormat) {
    const QString saldo =
        QStringLiteral("SELECT KORVA_MAT.SALDO_ANTERIOR(100, 10, :d) V FROM DUAL");
    const QString monthFirst = QStringLiteral("ALTER SESSION SET NLS_DATE_FORMAT = 'MM/DD/YYYY'");
    const Variant text = Variant::fromUString(QStringLiteral("03/04/2024"));
    // Without any setting the text is read day first. The balance before 3 April is 83, the same
    // as the stock through 2 April.
    EXPECT_DOUBLE_EQ(scalar(*owner_, saldo, {{"d", text}}), 83); // 3 April
    auto other = openOwner();
    other->execute(monthFirst);
    // Read month first, the date precedes the entry of 5 March, so the balance is still the
    // opening 70.
    EXPECT_DOUBLE_EQ(scalar(*other, saldo, {{"d", text}}), 70); // 4 March
    // The same statement with the same text already ran in this session, so a date converted then
    // and kept would wrongly give 83 again.
    owner_->execute(monthFirst);
    EXPECT_DOUBLE_EQ(scalar(*owner_, saldo, {{"d", text}}), 70);
}

// Kind and window match without regard to case, and both must fit the grant: another kind, another
// window or an empty kind gives 0. The owner gets 0 as well, so owning the objects does not imply
// a right.
TEST_F(SessionObjectsTest, AccessRightsAreOnlyThoseGranted) {
    struct AccessCase {
        const char* user; // null: the owner
        const char* kind;
        const char* window;
        int expected;
    };
    const AccessCase cases[] = {
        {"demo", "print", "F_Relatorio_Movimentacao", 1},
        {"demo", "PRINT", "f_relatorio_movimentacao", 1},
        {"demo", "edit", "F_Relatorio_Movimentacao", 0},
        {"demo", "print", "F_Outra_Janela", 0},
        {"demo", "", "F_Relatorio_Movimentacao", 0},
        {"consulta", "print", "F_Relatorio_Movimentacao", 0},
        {nullptr, "print", "F_Relatorio_Movimentacao", 0},
    };
    for (const AccessCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.user ? c.user : "owner") << " " << c.kind << " " << c.window);
        // The function takes no user argument, so the user under test is set by opening a session
        // as that user.
        auto session = c.user ? openAs(QString::fromLatin1(c.user)) : openOwner();
        EXPECT_EQ(scalar(*session,
                         QStringLiteral("SELECT KORVA.VERIFICA_ACESSO(:tipo, :janela) V FROM DUAL"),
                         {{"tipo", Variant::fromUString(QString::fromLatin1(c.kind))},
                          {"janela", Variant::fromUString(QString::fromLatin1(c.window))}}),
                  c.expected);
    }
}

// Known codes become a fixed sentence. The text of ORA-20010 is kept without its code, and
// ORA-06512 position lines are skipped, even when they come first. A code with no translation,
// such as ORA-00942, loses just its prefix; other text is trimmed.
TEST(ErrorMessagesTest, ReadableTexts) {
    const std::pair<const char*, const char*> cases[] = {
        {"ORA-00001: unique constraint (KORVA_MAT.PK_MATERIAL) violated",
         "Registro já cadastrado: a chave informada já existe."},
        {"ORA-02292: integrity constraint violated - child record found",
         "O registro não pode ser excluído: existem registros que dependem dele."},
        {"ORA-20010: Empresa inexistente: 77\nORA-06512: at line 1", "Empresa inexistente: 77"},
        {"ORA-06512: at \"KORVA.X\", line 4\nORA-01722: invalid number", "Número inválido."},
        {"ORA-00942: table or view does not exist", "table or view does not exist"},
        {"  Falha de comunicação com o servidor  ", "Falha de comunicação com o servidor"},
        {"", ""},
    };
    for (const auto& [raw, expected] : cases)
        EXPECT_EQ(readableErrorMessage(QString::fromUtf8(raw)), QString::fromUtf8(expected)) << raw;
}

class ErrorFunctionTest : public SuiteFixture {};

TEST_F(ErrorFunctionTest, TranslatesThroughSql) {
    // The bind is named "1" to match the placeholder :1 in the statement.
    const auto rows =
        owner_
            ->execute(QStringLiteral("select korva.pkg_erro.mensagem_erro(:1) mensagem from dual"),
                      {{"1", Variant::fromUString("ORA-01400: cannot insert NULL")}})
            .rows;
    EXPECT_EQ(rows.at(0).at(0).toString(), QStringLiteral("Campo obrigatório não preenchido."));
    // A NULL message stays NULL and is not turned into a text.
    EXPECT_TRUE(
        owner_
            ->execute(QStringLiteral("select korva.pkg_erro.mensagem_erro(:1) mensagem from dual"),
                      {{"1", Variant::null()}})
            .rows.at(0)
            .at(0)
            .isNull());
}

class AccountingTest : public SuiteFixture {};

TEST_F(AccountingTest, FailedPostingLeavesInconsistenciesForTheSessionOnly) {
    auto other = openOwner();
    const QString post = QStringLiteral("BEGIN KORVA_FIS.CONTABILIZA_ESTOQUE(:e, :d1, :d2); END;");
    const std::vector<data::BoundParam> march = {
        {"e", Variant::fromInteger(1)}, {"d1", date(2024, 3, 1)}, {"d2", date(2024, 3, 31)}};
    // The posting must end in an error that names CTB_ONLINE, yet the inconsistencies it found
    // have to outlive the failed call, because the next step writes them out.
    try {
        owner_->execute(post, march);
        ADD_FAILURE() << "posting succeeded";
    } catch (const ServerError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("CTB_ONLINE")))
            << e.message().toStdString();
    }
    // Company 2's March posts cleanly.
    other->execute(
        post,
        {{"e", Variant::fromInteger(2)}, {"d1", date(2024, 3, 1)}, {"d2", date(2024, 3, 31)}});

    // Both sessions write out what they have pending. The other one posted without error and so
    // has nothing to add.
    owner_->execute(
        QStringLiteral("BEGIN  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;"));
    other->execute(
        QStringLiteral("BEGIN  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;"));
    // Because of i.* the column indexes below follow the column order of the table: 1 is the date,
    // 2 the movement number and 5 the error text. The sort by date fixes which row comes first.
    const QString list =
        QStringLiteral("select i.*,\n       substr(i.descricao_erro, 1, 250) descricao\n"
                       "  from korva_fis.inconsistencia_contabilizacao i\n"
                       "order by i.data,\n         i.especie");
    const auto rows = owner_->execute(list).rows;
    // Tube movements of a family without a stock account, and the sale with no counter account.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][2].toInt64(), 8);
    EXPECT_EQ(rows[1][2].toInt64(), 9);
    EXPECT_EQ(rows[2][2].toInt64(), 15);
    EXPECT_EQ(rows[2][3].toString(), QStringLiteral("NFS"));
    EXPECT_EQ(rows[2][4].toString(), QStringLiteral("NS1"));
    EXPECT_EQ(rows[0][1].toDateTime(), rtl::DateTime::fromDate(2024, 3, 8));
    EXPECT_TRUE(rows[0][5].toString().contains(QStringLiteral("Hidráulicos")));
    // The other session reads the same table and must not see the three rows.
    EXPECT_TRUE(other->execute(list).rows.empty());

    // Clears the pending list and the written rows in one block; the DELETE by itself would say
    // nothing about the list.
    owner_->execute(
        QStringLiteral("BEGIN  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;"
                       "  DELETE KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;"));
    EXPECT_TRUE(owner_->execute(list).rows.empty());
    // Writing out again must add no rows, which shows that nothing was left pending after the
    // reset.
    owner_->execute(
        QStringLiteral("BEGIN  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;"));
    EXPECT_TRUE(owner_->execute(list).rows.empty());
}

} // namespace
} // namespace korva::suitedb::test
