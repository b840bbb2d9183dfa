// The movement report query on the hand-made ledger: every column, by movement kind and filter.
#include "tests/suitedb/suite_fixture.h"

#include "report_movement/movement_statements.h"

#include <QHash>
#include <cmath>
#include <map>
#include <set>

namespace korva::suitedb::test {
namespace {

using rtl::Variant;

// What the report shows for a ledger row whatever the filters: the row value
// ROUND(DECODE(q,0,1,q) * unit, 2) and the origin of its branch, worked out by hand.
struct RowFacts {
    double total;
    const char* origem; // null: NULL
};
// Keyed by movement sequence and read with at(), which throws for an unknown key, so a movement
// added to a case needs its entry here too.
const std::map<int, RowFacts> rowFacts = {
    {4, {0.44, "Cliente Beta S/A"}},              // 3 × 0.145 = 0.435, half away from zero
    {5, {130.00, "Fornecedora Alfa Ltda"}},       // 50 × 2.60
    {7, {30.00, "Distribuidora Gama Ltda"}},      // 10 × 3.00
    {8, {80.00, "Distribuidora Gama Ltda"}},      // 10 × 8.00
    {9, {32.00, "Ajuste de inventário - saída"}}, // no cost object: the movement type
    {10, {45.00, "Almox Central"}},               // a transfer shows its own warehouse
    {11, {45.00, "Almox Obra"}},
    {12, {22.50, "Fornecedora Alfa Ltda"}},
    {13, {17.98, "Ajuste de inventário - saída"}}, // 120 × 0.14985 = 17.982
    {14, {11.25, "Manutenção predial"}},           // the cost object
    {15, {22.50, nullptr}},                        // an exit with neither: empty origin
    {16, {11.50, "Fornecedora Alfa Ltda"}},        // quantity 0: valued at its unit value
    {17, {2.00, "Devolução de requisição"}},       // branch 5: an entry with a movement type
};

// Warehouses 10 and 30 share a name, so a query that grouped by name would merge their totals.
// AllKinds expects 213 for warehouse 10 and 24 for warehouse 30, not 237 for both.
const QHash<int, QString> warehouseNames = {{10, QStringLiteral("Almox Central")},
                                            {20, QStringLiteral("Almox Obra")},
                                            {30, QStringLiteral("Almox Central")},
                                            {40, QStringLiteral("Almox Filial")}};
const QHash<int, std::pair<QString, QString>> materials = {
    {100, {QStringLiteral("CABO FLEXIVEL 2,5MM"), QStringLiteral("M")}},
    {200, {QStringLiteral("PARAFUSO SEXTAVADO 6MM"), QStringLiteral("UN")}},
    {300, {QStringLiteral("TUBO PVC 25MM"), QStringLiteral("BR")}}};

// The stock figures of one movement under one set of filters. They change with the movement kind
// shown: movement 16 ends at 90 in AllKinds but at 120 in EntriesOnly, where the exits 10 and 15
// (20 and 10 pieces) do not count.
struct ExpectedRow {
    int seq;
    // The balance at the start of the period, repeated on each row of the same warehouse and
    // material. Movement 10 shows 70 although movement 5 has already raised the stock to 120.
    double estoqueAnterior;
    // The opening balance plus the entries and minus the exits shown so far: 70 + 50 = 120 after
    // movement 5, then 120 - 20 = 100 after movement 10. It may fall below zero.
    double estoqueAtual;
};
struct WarehouseTotals {
    int almoxarifado;
    // Entries and exits both add to this sum. Warehouse 20 has 20 in and 5 out in AllKinds, which
    // gives 25 and not 15.
    double quantidade;
    // The sum of the rounded row totals shown for the warehouse, such as 45.00 + 11.25 = 56.25 for
    // warehouse 20.
    double notas;
};
struct StockValue {
    int almoxarifado;
    int material;
    // Closing stock times the company's closing average cost: 90 × 2.35 = 211.5 for material 100
    // in warehouse 10. A negative stock gives a negative value, as -10 × 0.20 = -2.
    double valor;
};
struct ReportCase {
    const char* name;
    // "E" shows entries, "S" exits and "T" both.
    const char* operacao;
    // A code of 0 leaves that filter open.
    int familia, almoxarifado, material;
    std::vector<int> grupos; // empty: all groups
    // In the order the query must return them, because the test compares by position.
    std::vector<ExpectedRow> rows;
    std::vector<WarehouseTotals> totals;
    std::vector<StockValue> values;
    // The sum of the stock values, which each row of the report repeats: 211.5 - 2 + 35.25 + 23.5
    // + 48 + 30 = 346.25 for all kinds.
    double valorTotal;
};

// Period 2024-03-01 to 2024-03-31. Opening balances: 100 in 10 = 70 (100 in, 30 out in
// February), 200 in 10 = 97, all others 0. Closing average costs: 100 in company 1 = 2.35
// ((70×2 + 50×2.6)/120 = 2.25, kept by transfers and the entry at 2.25, then the 11.50
// complement: (115×2.25 + 11.5)/115); 100 in company 2 = 3; 200 = 0.20 (the stock was negative
// when 10 came back at 0.20); 300 = 8. Closing stocks: 100 in 10 = 90, in 20 = 15, in 30 = 10,
// in 40 = 10; 200 in 10 = -10; 300 in 30 = 6.
// The closing stock value of every pair of warehouse and material that moved in the period,
// whatever the movement kind shown.
const std::vector<StockValue> everyStockValue = {{10, 100, 211.5}, {10, 200, -2.0},
                                                 {20, 100, 35.25}, {30, 100, 23.5},
                                                 {30, 300, 48},    {40, 100, 30}};

// A pair is valued only when one of its movements is shown, but then at its full closing stock.
// ExitsOnly therefore loses material 100 in warehouses 30 and 40, and 346.25 - 23.5 - 30 leaves
// 292.75. EntriesOnly keeps the whole list, since each pair has an entry. The shared list must
// stay declared above this table, which copies it during static initialisation.
const ReportCase reportCases[] = {
    {"AllKinds",
     "T",
     0,
     0,
     0,
     {},
     {{5, 70, 120},
      {10, 70, 100},
      {15, 70, 90},
      {16, 70, 90},
      {4, 97, 100},
      {13, 97, -20},
      {17, 97, -10},
      {11, 0, 20},
      {14, 0, 15},
      {12, 0, 10},
      {8, 0, 10},
      {9, 0, 6},
      {7, 0, 10}},
     {{10, 213, 229.42}, {20, 25, 56.25}, {30, 24, 134.50}, {40, 10, 30}},
     everyStockValue,
     346.25},
    {"EntriesOnly",
     "E",
     0,
     0,
     0,
     {},
     {{5, 70, 120},
      {16, 70, 120},
      {4, 97, 100},
      {17, 97, 110},
      {11, 0, 20},
      {12, 0, 10},
      {8, 0, 10},
      {7, 0, 10}},
     {{10, 63, 143.94}, {20, 20, 45}, {30, 20, 102.5}, {40, 10, 30}},
     everyStockValue,
     346.25},
    {"ExitsOnly",
     "S",
     0,
     0,
     0,
     {},
     {{10, 70, 50}, {15, 70, 40}, {13, 97, -23}, {14, 0, -5}, {9, 0, -4}},
     {{10, 150, 85.48}, {20, 5, 11.25}, {30, 4, 32}},
     {{10, 100, 211.5}, {10, 200, -2.0}, {20, 100, 35.25}, {30, 300, 48}},
     292.75},
    {"GroupList",
     "T",
     0,
     0,
     0,
     {12, 21},
     {{4, 97, 100}, {13, 97, -20}, {17, 97, -10}, {8, 0, 10}, {9, 0, 6}},
     {{10, 133, 20.42}, {30, 14, 112}},
     {{10, 200, -2.0}, {30, 300, 48}},
     46},
    {"GroupListExits",
     "S",
     0,
     0,
     0,
     {11},
     {{10, 70, 50}, {15, 70, 40}, {14, 0, -5}},
     {{10, 30, 67.5}, {20, 5, 11.25}},
     {{10, 100, 211.5}, {20, 100, 35.25}},
     246.75},
    {"WarehouseFilter",
     "T",
     0,
     20,
     0,
     {},
     {{11, 0, 20}, {14, 0, 15}},
     {{20, 25, 56.25}},
     {{20, 100, 35.25}},
     35.25},
    {"WarehouseAndMaterial",
     "T",
     0,
     10,
     100,
     {},
     {{5, 70, 120}, {10, 70, 100}, {15, 70, 90}, {16, 70, 90}},
     {{10, 80, 209.00}},
     {{10, 100, 211.5}},
     211.5},
    {"FamilyEntries", "E", 2, 0, 0, {}, {{8, 0, 10}}, {{30, 10, 80}}, {{30, 300, 48}}, 48},
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name where it would
// otherwise dump the bytes of the struct.
void PrintTo(const ReportCase& c, std::ostream* os) {
    *os << c.name;
}

const HandMovement& movement(int seq) {
    for (const HandMovement& m : handLedger) {
        if (m.seq == seq)
            return m;
    }
    // A number missing from the ledger is a slip in the expected tables. Throwing fails the test
    // at once, where there is no movement to return a reference to.
    throw std::out_of_range("no such movement");
}

class ReportQueryFixture : public SuiteFixture {
protected:
    /// Runs `statement` (the report query unless told) with the filters of `c` over the period
    /// [first, last], after leaving c's group list in KORVA.CLAUSULA_IN under key 1.
    data::ResultSet runReport(const ReportCase& c, const Variant& first = date(2024, 3, 1),
                              const Variant& last = date(2024, 3, 31),
                              const QString& statement = korva::movementReportStatement()) {
        // The group list reaches the query through a table, so what an earlier call left under
        // this key must go first, or its groups would widen the filter of this run.
        owner_->execute(QStringLiteral("DELETE KORVA.CLAUSULA_IN WHERE CHAVE = :Chave"),
                        {{"Chave", Variant::fromInteger(1)}});
        for (int grupo : c.grupos)
            owner_->execute(QStringLiteral("INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , \nNUMERO ) "
                                           "\nVALUES ( :CHAVE , :DADOS )"),
                            {{"CHAVE", Variant::fromInteger(1)},
                             {"DADOS", Variant::fromUString(QString::number(grupo))}});
        return owner_->execute(statement,
                               {{"FAMILIA", Variant::fromInteger(c.familia)},
                                {"ALMOXARIFADO", Variant::fromInteger(c.almoxarifado)},
                                {"MATERIAL", Variant::fromInteger(c.material)},
                                {"OPERACAO", Variant::fromUString(QString::fromLatin1(c.operacao))},
                                {"DATA_INICIAL", first},
                                {"DATA_FINAL", last},
                                {"TODOS_GRUPOS", Variant::fromInteger(c.grupos.empty() ? 1 : 0)}});
    }
};

// The parameter is added here and not in the fixture, so that the edge tests can use runReport
// without being parameterised.
class ReportQueryTest : public ReportQueryFixture,
                        public ::testing::WithParamInterface<ReportCase> {};

// Walks the result and the expected rows in step. What a movement holds comes from the hand-made
// ledger, what no filter changes from rowFacts, and the rest from the case. The stock values are
// gathered on the way and checked per pair afterwards.
TEST_P(ReportQueryTest, GivesEveryColumnAsWorkedOutByHand) {
    const ReportCase& c = GetParam();
    const data::ResultSet result = runReport(c);

    const QStringList expectedColumns = {"SEQUENCIAL_MATERIAL",
                                         "CODIGO_MATERIAL",
                                         "NOME",
                                         "CODIGO_UNIDADE_MEDIDA",
                                         "DATA_SALDO",
                                         "DOCUMENTO",
                                         "OPERACAO",
                                         "ESPECIE",
                                         "CODIGO_ALMOXARIFADO",
                                         "ALMOXARIFADO",
                                         "ESTOQUE_ANTERIOR",
                                         "ESTOQUE_ATUAL",
                                         "QUANTIDADE",
                                         "VALOR_UNITARIO",
                                         "CODIGO_EMPRESA",
                                         "TOTAL",
                                         "TOTAL_QUANTIDADE",
                                         "TOTAL_NOTAS",
                                         "ORIGEM",
                                         "VALOR_ESTOQUE",
                                         "VALOR_TOTAL_ESTOQUE"};
    QStringList columns;
    for (const data::ColumnInfo& column : result.columns)
        columns << column.name;
    // The loop below reads columns by position, 0 to 20, so a moved column has to stop the test
    // before it shows up as wrong values.
    ASSERT_EQ(columns, expectedColumns);

    // Both lists are indexed together below, so a different length must end the test here.
    ASSERT_EQ(result.rows.size(), c.rows.size());
    std::map<std::pair<int, int>, int> valueRows; // pair -> rows carrying a non-zero value
    std::map<std::pair<int, int>, double> valueOfPair;
    for (size_t i = 0; i < c.rows.size(); ++i) {
        const auto& row = result.rows[i];
        const ExpectedRow& expected = c.rows[i];
        const HandMovement& m = movement(expected.seq);
        const RowFacts& facts = rowFacts.at(expected.seq);
        SCOPED_TRACE(testing::Message() << "row " << i << ", movement " << expected.seq);
        EXPECT_EQ(row[0].toInt64(), m.seq);
        EXPECT_EQ(row[1].toInt64(), m.material);
        EXPECT_EQ(row[2].toString(), materials[m.material].first);
        EXPECT_EQ(row[3].toString(), materials[m.material].second);
        EXPECT_EQ(row[4].toDateTime(), rtl::DateTime::fromDate(m.year, m.month, m.day));
        EXPECT_EQ(row[5].toString(), QString::fromLatin1(m.documento));
        EXPECT_EQ(row[6].toString(), QString(QLatin1Char(m.operacao)));
        EXPECT_EQ(row[7].toString(), QString::fromLatin1(m.especie));
        EXPECT_EQ(row[8].toInt64(), m.almoxarifado);
        EXPECT_EQ(row[9].toString(), warehouseNames[m.almoxarifado]);
        EXPECT_DOUBLE_EQ(row[10].toDouble(), expected.estoqueAnterior);
        EXPECT_DOUBLE_EQ(row[11].toDouble(), expected.estoqueAtual);
        EXPECT_DOUBLE_EQ(row[12].toDouble(), m.quantidade);
        EXPECT_DOUBLE_EQ(row[13].toDouble(), m.valorUnitario);
        EXPECT_EQ(row[14].toInt64(), m.empresa);
        EXPECT_DOUBLE_EQ(row[15].toDouble(), facts.total);
        const auto totals = std::find_if(c.totals.begin(), c.totals.end(), [&](const auto& t) {
            return t.almoxarifado == m.almoxarifado;
        });
        // Must be an assertion that stops, as the iterator is dereferenced right after it.
        ASSERT_NE(totals, c.totals.end());
        EXPECT_DOUBLE_EQ(row[16].toDouble(), totals->quantidade);
        // The sum is compared within a small tolerance, since adding doubles can leave a
        // difference in the last digits.
        EXPECT_NEAR(row[17].toDouble(), totals->notas, 1e-9);
        // A missing origin must be a true null, as for movement 15, so the null is tested itself
        // and not an empty text.
        if (facts.origem)
            EXPECT_EQ(row[18].toString(), QString::fromUtf8(facts.origem));
        else
            EXPECT_TRUE(row[18].isNull());
        const std::pair<int, int> pair{m.almoxarifado, m.material};
        // Only rows with a non-zero value are recorded. The count kept per pair lets the check
        // after the loop catch a value repeated on several rows, which would be counted twice when
        // the column is added up.
        if (row[19].toDouble() != 0.0) {
            ++valueRows[pair];
            valueOfPair[pair] = row[19].toDouble();
        }
        EXPECT_NEAR(row[20].toDouble(), c.valorTotal, 1e-9);
    }
    // Exactly one row of each pair of warehouse and material carries the stock value.
    std::set<std::pair<int, int>> expectedPairs;
    for (const StockValue& v : c.values) {
        expectedPairs.insert({v.almoxarifado, v.material});
        const std::pair<int, int> pair{v.almoxarifado, v.material};
        // Looking up a pair that never carried a value inserts a count of 0, which fails here.
        // Such insertions concern expected pairs only and so cannot upset the reverse check below.
        EXPECT_EQ(valueRows[pair], 1)
            << "warehouse " << v.almoxarifado << ", material " << v.material;
        EXPECT_NEAR(valueOfPair[pair], v.valor, 1e-9);
    }
    // The other direction: a pair that carries a value but is not listed in the case is a fault
    // too.
    for (const auto& [pair, count] : valueRows)
        EXPECT_TRUE(expectedPairs.count(pair)) << "unexpected value row " << pair.first;
}

INSTANTIATE_TEST_SUITE_P(HandLedger, ReportQueryTest, ::testing::ValuesIn(reportCases),
                         [](const ::testing::TestParamInfo<ReportCase>& caseInfo) {
                             // The name becomes part of the test's name, where GoogleTest accepts
                             // only letters, digits and underscores and wants each name once.
                             return std::string(caseInfo.param.name);
                         });

class ReportQueryEdgeTest : public ReportQueryFixture {};

TEST_F(ReportQueryEdgeTest, PeriodWithoutMovementsGivesNoRows) {
    // Relies on AllKinds, the case without filters, standing first in the table.
    const ReportCase& all = reportCases[0];
    EXPECT_TRUE(runReport(all, date(2025, 1, 1), date(2025, 1, 31)).rows.empty());
    // An initial date after the final date is not checked: no rows either.
    EXPECT_TRUE(runReport(all, date(2024, 3, 31), date(2024, 3, 1)).rows.empty());
}

TEST_F(ReportQueryEdgeTest, BaselineSelectsTheSameRowsInTheSameOrder) {
    const ReportCase& all = reportCases[0];
    const data::ResultSet report = runReport(all);
    // Goes through runReport as well, so the baseline statement gets the same filters and the same
    // period and must accept the same parameters.
    const data::ResultSet baseline = runReport(all, date(2024, 3, 1), date(2024, 3, 31),
                                               korva::movementReportStatement({true, false}));
    ASSERT_EQ(report.rows.size(), baseline.rows.size());
    // The first column is the movement's sequence number, so equal numbers at equal positions show
    // both the same rows and the same order.
    for (size_t i = 0; i < report.rows.size(); ++i)
        EXPECT_EQ(report.rows[i][0].toInt64(), baseline.rows[i][0].toInt64());
}

} // namespace
} // namespace korva::suitedb::test
