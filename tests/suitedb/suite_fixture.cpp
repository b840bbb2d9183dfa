// A small suite database made by hand, whose report figures the tests work out by hand.
#include "tests/suitedb/suite_fixture.h"

#include "suitedb/objects/suite_database.h"

#include <QFile>
#include <cmath>
#include <limits>

namespace korva::suitedb::test {

using rtl::Variant;

// seq, date, company, material, warehouse, op, kind, document, quantity, unit value,
// cost object, movement type, entry note.
const std::vector<HandMovement> handLedger = {
    {1, 2024, 2, 10, 1, 100, 10, 'E', "NFE", "1001", 100, 2.00, 0, 0, 1},
    {2, 2024, 2, 15, 1, 200, 10, 'E', "AJU", "AJ1", 97, 0.15, 0, 1, 0},
    {3, 2024, 2, 20, 1, 100, 10, 'S', "REQ", "RQ1", 30, 2.00, 1, 0, 0},
    {4, 2024, 3, 4, 1, 200, 10, 'E', "NFE", "5001", 3, 0.145, 0, 0, 4},
    {5, 2024, 3, 5, 1, 100, 10, 'E', "NFE", "1002", 50, 2.60, 0, 0, 2},
    {6, 2024, 3, 6, 1, 400, 10, 'E', "NFE", "1005", 50, 1.00, 0, 0, 6},
    {7, 2024, 3, 7, 2, 100, 40, 'E', "NFE", "3001", 10, 3.00, 0, 0, 7},
    {8, 2024, 3, 8, 1, 300, 30, 'E', "NFE", "2001", 10, 8.00, 0, 0, 5},
    {9, 2024, 3, 9, 1, 300, 30, 'S', "AJU", "AJ3", 4, 8.00, 0, 2, 0},
    {10, 2024, 3, 10, 1, 100, 10, 'S', "TRA", "TR1", 20, 2.25, 0, 0, 0},
    {11, 2024, 3, 10, 1, 100, 20, 'E', "TRM", "TR1", 20, 2.25, 0, 0, 0},
    {12, 2024, 3, 11, 1, 100, 30, 'E', "NFE", "1004", 10, 2.25, 0, 0, 3},
    {13, 2024, 3, 12, 1, 200, 10, 'S', "AJU", "AJ2", 120, 0.14985, 0, 2, 0},
    {14, 2024, 3, 15, 1, 100, 20, 'S', "REQ", "RQ2", 5, 2.25, 1, 0, 0},
    {15, 2024, 3, 18, 1, 100, 10, 'S', "NFS", "NS1", 10, 2.25, 0, 0, 0},
    {16, 2024, 3, 20, 1, 100, 10, 'E', "NFE", "1003", 0, 11.50, 0, 0, 8},
    {17, 2024, 3, 25, 1, 200, 10, 'E', "DEV", "DV1", 10, 0.20, 0, 3, 0},
    {18, 2024, 4, 2, 1, 100, 10, 'S', "REQ", "RQ3", 7, 2.35, 1, 0, 0},
};

// Both arguments and stored dates pass through here: the parts become an rtl::DateTime first and
// then a date Variant, so a test binds a day in the same form as the ledger rows were inserted
// with.
Variant date(int year, int month, int day) {
    return Variant::fromDate(rtl::DateTime::fromDate(year, month, day));
}

namespace {

// Register rows that the notes and the ledger refer to by code, so a code changed here has to
// change in handNotes and handLedger too. Families come before the groups that name them, and
// groups before materials: material 300 is in family 2 and group 21. Movement types carry the same
// direction as the ledger rows using them: type 2 is an 'S' in rows 9 and 13. Only user 1 gets the
// PRINT right. The accented names are UTF-8 and must be read as such.
const char* const registers = R"sql(
INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Korva Indústria Ltda');
INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (2, 'Korva Filial S/A');
INSERT INTO KORVA.USUARIO (CODIGO_USUARIO, LOGIN, NOME) VALUES (1, 'DEMO', 'Usuário de Demonstração');
INSERT INTO KORVA.USUARIO (CODIGO_USUARIO, LOGIN, NOME) VALUES (2, 'CONSULTA', 'Usuário de Consulta');
INSERT INTO KORVA.DIREITO_ACESSO (CODIGO_USUARIO, JANELA, TIPO_ACESSO) VALUES (1, 'F_RELATORIO_MOVIMENTACAO', 'PRINT');
INSERT INTO KORVA_MAT.UNIDADE_MEDIDA VALUES ('M', 'Metro');
INSERT INTO KORVA_MAT.UNIDADE_MEDIDA VALUES ('UN', 'Unidade');
INSERT INTO KORVA_MAT.UNIDADE_MEDIDA VALUES ('BR', 'Barra');
INSERT INTO KORVA_MAT.UNIDADE_MEDIDA VALUES ('PAR', 'Par');
INSERT INTO KORVA_MAT.FAMILIA (CODIGO_FAMILIA, NOME, CONTA_ESTOQUE) VALUES (1, 'Elétricos', '1.1.4.01');
INSERT INTO KORVA_MAT.FAMILIA (CODIGO_FAMILIA, NOME) VALUES (2, 'Hidráulicos');
INSERT INTO KORVA_MAT.GRUPO VALUES (11, 'Cabos', 1);
INSERT INTO KORVA_MAT.GRUPO VALUES (12, 'Fixadores', 1);
INSERT INTO KORVA_MAT.GRUPO VALUES (21, 'Tubos', 2);
INSERT INTO KORVA_MAT.MATERIAL VALUES (100, 'CABO FLEXIVEL 2,5MM', 'M', 1, 11, 0, 1);
INSERT INTO KORVA_MAT.MATERIAL VALUES (200, 'PARAFUSO SEXTAVADO 6MM', 'UN', 1, 12, 0, 1);
INSERT INTO KORVA_MAT.MATERIAL VALUES (300, 'TUBO PVC 25MM', 'BR', 2, 21, 0, 1);
INSERT INTO KORVA_MAT.MATERIAL VALUES (400, 'LUVA DESCARTAVEL', 'PAR', 1, 11, 1, 1);
INSERT INTO KORVA_MAT.ALMOXARIFADO VALUES (10, 'Almox Central', 1, 1);
INSERT INTO KORVA_MAT.ALMOXARIFADO VALUES (20, 'Almox Obra', 1, 1);
INSERT INTO KORVA_MAT.ALMOXARIFADO VALUES (30, 'Almox Central', 1, 1);
INSERT INTO KORVA_MAT.ALMOXARIFADO VALUES (40, 'Almox Filial', 2, 1);
INSERT INTO KORVA_MAT.TIPO_MOVIMENTACAO VALUES (1, 'Ajuste de inventário - entrada', 'E');
INSERT INTO KORVA_MAT.TIPO_MOVIMENTACAO VALUES (2, 'Ajuste de inventário - saída', 'S');
INSERT INTO KORVA_MAT.TIPO_MOVIMENTACAO VALUES (3, 'Devolução de requisição', 'E');
INSERT INTO KORVA_GER.OBJETO_CUSTO VALUES (1, 'Manutenção predial', 1);
INSERT INTO KORVA_MAT.FORNECEDOR VALUES (1, 'Fornecedora Alfa Ltda', NULL);
INSERT INTO KORVA_MAT.FORNECEDOR VALUES (2, 'Distribuidora Gama Ltda', NULL);
INSERT INTO KORVA_FIN.CLIENTE VALUES (1, 'Cliente Beta S/A', NULL);
)sql";

// Entry notes: note, company, number, supplier (0: none), customer (0: none).
struct HandNote {
    // nota is the key that HandMovement::nota points to, while numero is the printed number, which
    // the ledger repeats as the movement's document.
    int nota, empresa, numero, fornecedor, cliente;
};
// Each note has either a supplier or a customer, never both; note 4 is the only one from a
// customer. Number and company agree with the movement of that note: ledger row 7 has note 7,
// document "3001" and company 2, as here.
constexpr HandNote handNotes[] = {{1, 1, 1001, 1, 0}, {2, 1, 1002, 1, 0}, {3, 1, 1004, 1, 0},
                                  {4, 1, 5001, 0, 1}, {5, 1, 2001, 2, 0}, {6, 1, 1005, 1, 0},
                                  {7, 2, 3001, 2, 0}, {8, 1, 1003, 1, 0}};

// Turns the tables' 0 into a database NULL, so that no row refers to a code 0. Ledger row 1 has
// type 0 and stores NULL; row 2 has type 1 and stores 1.
Variant optionalCode(int code) {
    return code ? Variant::fromInteger(code) : Variant::null();
}

} // namespace

namespace {

// Logins hash their passwords slowly on purpose, so the hand-made database is built once per
// run and every test works on its own copy.
QString templateDatabase() {
    // Declared before path, whose initialiser writes into this folder. Being static, the folder
    // lasts until the program ends and is then removed with the template in it.
    static QTemporaryDir dir;
    // The lambda runs on the first call only; later calls just return the stored file name.
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("template.db"));
        // Declared before the session that is given its address, so it is destroyed after that
        // session.
        ServerCatalog catalog;
        registerSuiteObjects(catalog);
        createEmptySuiteDatabase(file, catalog);
        auto owner = ServerSession::openAsOwner(file, &catalog);
        // openAs depends on these three: it logs in with demoPassword, which both users share, and
        // then enables KORVA_USER with rolePassword.
        createUser(*owner, QStringLiteral("demo"), QString::fromLatin1(demoPassword));
        createUser(*owner, QStringLiteral("consulta"), QString::fromLatin1(demoPassword));
        createRole(*owner, QStringLiteral("KORVA_USER"), QString::fromLatin1(rolePassword));
        owner->executeScript(QString::fromUtf8(registers));
        // Notes go in before the ledger, because insertMovement adds items that carry a note's
        // key.
        for (const HandNote& n : handNotes) {
            // Series '1' and the entry date of 1 March 2024 are the same for every note, whatever
            // the date of its movement: note 1 belongs to a movement of 10 February.
            owner->execute(
                QStringLiteral("INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA,"
                               " CODIGO_EMPRESA, NUMERO_NOTA, SERIE, DATA_ENTRADA,"
                               " CODIGO_FORNECEDOR, CODIGO_CLIENTE) VALUES (:n, :e, :num,"
                               " '1', :d, :f, :c)"),
                {{"n", Variant::fromInteger(n.nota)},
                 {"e", Variant::fromInteger(n.empresa)},
                 {"num", Variant::fromInteger(n.numero)},
                 {"d", date(2024, 3, 1)},
                 {"f", optionalCode(n.fornecedor)},
                 {"c", optionalCode(n.cliente)}});
        }
        // The order matters, since the unit values of later exits rest on earlier rows. For
        // material 100, rows 1 and 3 leave 70 at 2.00, worth 140; row 5 adds 50 at 2.60, worth
        // 130; 270 over 120 gives the 2.25 of row 10. By row 16 there are 115 worth 258.75, and
        // its 11.50 raises the average to 270.25 / 115 = 2.35, the value of row 18.
        for (const HandMovement& m : handLedger)
            SuiteFixture::insertMovement(*owner, m);
        // The owner session ends as the lambda returns, so it is gone before any test copies the
        // file.
        return file;
    }();
    return path;
}

} // namespace

// A failed ASSERT leaves SetUp at once, and GoogleTest then skips the test body, so no test runs
// with a null owner_. The catalog is filled before openOwner hands its address to the session.
// owner_ is the last member declared and so the first destroyed, ahead of the catalog and the
// folder.
void SuiteFixture::SetUp() {
    ASSERT_TRUE(dir_.isValid());
    path_ = dir_.filePath(QStringLiteral("suite.db"));
    ASSERT_TRUE(QFile::copy(templateDatabase(), path_));
    registerSuiteObjects(catalog_);
    owner_ = openOwner();
}

// Static and given its session, so that templateDatabase can use it without a fixture object, and
// a test can add movements through a session of its choice.
void SuiteFixture::insertMovement(ServerSession& session, const HandMovement& m) {
    // A quantity of 0 counts as 1, which lets a value-only entry keep its value: row 16 gives 1 *
    // 11.50 = 11.50, where a plain product would give 0. Row 4 gives 3 * 0.145 = 0.435. The
    // product is bound as it is, without rounding here.
    const double valorTotal = (m.quantidade == 0.0 ? 1.0 : m.quantidade) * m.valorUnitario;
    session.execute(
        QStringLiteral(
            "INSERT INTO KORVA_MAT.CONTA_CORRENTE_ESTOQUE (SEQUENCIAL_MATERIAL,"
            " CODIGO_EMPRESA, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, DATA_SALDO, DOCUMENTO,"
            " OPERACAO, ESPECIE, QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL,"
            " CODIGO_OBJETO_CUSTO, CODIGO_TIPO_MOVIMENTACAO) VALUES (:seq, :emp, :mat,"
            " :alm, :data, :doc, :op, :esp, :q, :u, :vt, :co, :tipo)"),
        {{"seq", Variant::fromInteger(m.seq)},
         {"emp", Variant::fromInteger(m.empresa)},
         {"mat", Variant::fromInteger(m.material)},
         {"alm", Variant::fromInteger(m.almoxarifado)},
         {"data", date(m.year, m.month, m.day)},
         {"doc", Variant::fromUString(QString::fromLatin1(m.documento))},
         {"op", Variant::fromUString(QString(QLatin1Char(m.operacao)))},
         {"esp", Variant::fromUString(QString::fromLatin1(m.especie))},
         {"q", Variant::fromDouble(m.quantidade)},
         {"u", Variant::fromDouble(m.valorUnitario)},
         {"vt", Variant::fromDouble(valorTotal)},
         {"co", optionalCode(m.objetoCusto)},
         {"tipo", optionalCode(m.tipo)}});
    // Only movements with a note get an item, which ties the note to the ledger row just inserted
    // through its seq. The item number is fixed at 1, so the fixture's data gives each note a
    // single movement.
    if (m.nota) {
        session.execute(
            QStringLiteral("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_NOTA_ENTRADA,"
                           " NUMERO_ITEM, CODIGO_MATERIAL, QUANTIDADE, VALOR_UNITARIO,"
                           " SEQUENCIAL_MATERIAL) VALUES (:n, 1, :mat, :q, :u, :seq)"),
            {{"n", Variant::fromInteger(m.nota)},
             {"mat", Variant::fromInteger(m.material)},
             {"q", Variant::fromDouble(m.quantidade)},
             {"u", Variant::fromDouble(m.valorUnitario)},
             {"seq", Variant::fromInteger(m.seq)}});
    }
}

// Each call opens another session on this test's own copy, owned by the caller; path_ and catalog_
// must be set up first.
std::unique_ptr<ServerSession> SuiteFixture::openOwner() {
    return ServerSession::openAsOwner(path_, &catalog_);
}

// Works for the users made in templateDatabase, "demo" and "consulta", because the password is
// always demoPassword.
std::unique_ptr<ServerSession> SuiteFixture::openAs(const QString& user) {
    auto session = ServerSession::open(path_, user, QString::fromLatin1(demoPassword), &catalog_);
    // A role is enabled for one session, so this is repeated for every session opened.
    session->execute(QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY ") +
                     QString::fromLatin1(rolePassword));
    return session;
}

// Reads the first column of the first row and ignores the rest.
double SuiteFixture::scalar(ServerSession& session, const QString& sql,
                            const std::vector<data::BoundParam>& params) {
    const data::ResultSet result = session.execute(sql, params);
    // ADD_FAILURE marks the test as failed but does not leave the function, so a value still has
    // to be returned below.
    if (result.rows.empty() || result.rows[0].empty())
        ADD_FAILURE() << "no row from " << sql.toStdString();
    // The missing row is tested again before the cell is read. NaN equals nothing, itself
    // included, so an EXPECT_EQ on the result fails instead of passing by chance.
    if (result.rows.empty() || result.rows[0][0].isBlank())
        return std::numeric_limits<double>::quiet_NaN();
    return result.rows[0][0].toDouble();
}

} // namespace korva::suitedb::test
