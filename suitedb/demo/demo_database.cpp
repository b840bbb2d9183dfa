// The demo suite database: registers and a stock ledger generated from a seed and a size.
#include "suitedb/demo/demo_database.h"

#include "suitedb/demo/demo_catalogue.h"
#include "suitedb/demo/demo_logo.h"
#include "suitedb/demo/demo_random.h"
#include "suitedb/engine/native_statement.h"
#include "suitedb/engine/server_catalog.h"
#include "suitedb/engine/server_error.h"
#include "suitedb/engine/server_session.h"
#include "suitedb/objects/ledger_rules.h"
#include "suitedb/objects/suite_database.h"

#include <QDate>
#include <cmath>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace korva::suitedb::demo {

// Builds a demo suite database from a size and a seed: schema and accounts first, then registers
// and a day-by-day stock ledger in one transaction, and the indexes last. The Generator keeps
// running balances and costs in memory, so that ledger rows can carry the figures reached after
// them. Its three stages must run in order, because the ledger picks from the warehouses and
// materials the registers stage collects. They draw from one random sequence, so adding, removing
// or moving a draw changes the data that follows for the same seed.
std::optional<DemoSize> parseDemoSize(const QString& text) {
    if (text == QLatin1String("small"))
        return DemoSize::Small;
    if (text == QLatin1String("100k"))
        return DemoSize::Large100k;
    if (text == QLatin1String("1m"))
        return DemoSize::Large1m;
    return std::nullopt;
}

namespace {

// The volumes and period of one size. The first and last days both belong to the period.
struct SizePlan {
    int materials;
    int suppliers;
    int customers;
    int extraWarehouses;
    // A minimum rather than an exact count: the total is tested between operations, and a note can
    // write four rows, so 3000 may end as up to 3003.
    long long movements;
    QDate first;
    QDate last;
};

SizePlan planFor(DemoSize size) {
    switch (size) {
    case DemoSize::Small:
        return {120, 25, 15, 0, 3000, QDate(2024, 1, 1), QDate(2024, 12, 31)};
    case DemoSize::Large100k:
        return {1500, 120, 80, 4, 100000, QDate(2023, 1, 1), QDate(2024, 12, 31)};
    case DemoSize::Large1m:
        // Leaves the switch for the final return, which also serves a value outside the listed
        // cases.
        break;
    }
    return {6000, 400, 250, 8, 1000000, QDate(2023, 1, 1), QDate(2024, 12, 31)};
}

struct Warehouse {
    // Codes run from 1 without gaps, because writeMovement finds a warehouse at index code - 1.
    int code;
    QString name;
    int company;
    // An inactive warehouse still receives movements on days before inactiveUntil_.
    bool active;
};

struct Material {
    int code;
    int family;
    bool directUse;
    // True for M, KG and L, whose quantities take two decimals; the other units move in whole
    // numbers.
    bool decimalUnit;
    // Stands in for the average cost until the company has one for the material.
    double basePrice;
};

// A generated value as a NUMBER(p, scale) column holds it.
Decimal fitted(double value, int scale) {
    return Decimal::fromDouble(value).rounded(scale);
}

// Rounds halves away from zero: 7.128 to 2 places goes through 712.8 and 713 to 7.13. The result
// is still a binary double; fitted() makes the exact column value.
double roundTo(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

// Draws 12, 7, 45 and 3 give 12.007.045/0001-03. The last two digits are drawn too, not computed
// as check digits, so only the layout is that of a CNPJ. The chained calls fix the order of the
// draws, as C++17 evaluates them left to right.
QString cnpj(DemoRandom& random) {
    return QStringLiteral("%1.%2.%3/0001-%4")
        .arg(random.between(10, 99))
        .arg(random.between(0, 999), 3, 10, QLatin1Char('0'))
        .arg(random.between(0, 999), 3, 10, QLatin1Char('0'))
        .arg(random.between(0, 99), 2, 10, QLatin1Char('0'));
}

/// Generates the demo data into an open transaction of an owner session.
class Generator {
public:
    Generator(ServerSession& owner, const DemoOptions& options)
        : session_(owner), plan_(planFor(options.size)), random_(options.seed) {}

    // Meant to run once per Generator: a second run would insert the same codes again.
    DemoSummary run() {
        writeCompaniesAndUsers();
        writeRegisters();
        writeLedger();
        return summary_;
    }

private:
    void writeCompaniesAndUsers();
    void writeRegisters();
    void writeLedger();
    void writeMovement(const QDate& day, int warehouse, int material, char operacao,
                       const char* especie, const QString& document, double quantity,
                       double unitValue, std::optional<int> costObject,
                       std::optional<int> movementType);
    void purchaseNote(const QDate& day, bool customerReturn, bool complement);
    void otherEntry(const QDate& day);
    void transfer(const QDate& day);
    void exitMovement(const QDate& day);

    const Warehouse& pickWarehouse(const QDate& day);
    int pickMaterial() {
        // The draw is a position in materialOrder_, whose shuffle keeps a material's popularity
        // unrelated to its code.
        return materialOrder_[static_cast<size_t>(random_.skewed(plan_.materials))];
    }
    double pickQuantity(const Material& m, double upTo);
    double currentCost(int material, int company) const;
    double balance(int material, int warehouse) const;
    bool inactiveWarehouseOpen(const QDate& day) const { return day < inactiveUntil_; }

    // Unique while b stays between 0 and 99999: material 1500 in warehouse 12 gives 150000012.
    // Here b is a warehouse for balances_ and a company for costs_, which is why the two need
    // separate maps.
    static long long key(long long a, long long b) { return a * 100000 + b; }

    ServerSession& session_;
    SizePlan plan_;
    DemoRandom random_;
    DemoSummary summary_;
    std::vector<Warehouse> warehouses_;
    std::vector<Material> materials_; // index = code - 1
    std::vector<int> materialOrder_;  // popularity order
    // Stock by material and warehouse, in exact decimals so that long runs of movements add up
    // without drift.
    std::unordered_map<long long, Decimal> balances_;
    // Cost position by material and company: the warehouses of one company share an average cost.
    std::unordered_map<long long, CostPosition> costs_;
    // First day on which inactive warehouses get no movements. For the small size it is 365 / 4 =
    // 91 days after 1 January 2024, that is 1 April.
    QDate inactiveUntil_;
    // Key of the last ledger row written; purchaseNote reads it to link an item to its movement.
    long long sequence_ = 0;
    long long noteSequence_ = 0;
    // One counter for notes, adjustments, transfers and exits, raised before use, so the first
    // document is 1001.
    long long documentNumber_ = 1000;
    // The three statements are prepared once in writeLedger and reused for its rows; the methods
    // that write movements or notes can run only while they exist.
    std::unique_ptr<NativeStatement> ledgerInsert_;
    std::unique_ptr<NativeStatement> noteInsert_;
    std::unique_ptr<NativeStatement> itemInsert_;
};

constexpr int companyCount = 3;
constexpr int costObjectsPerCompany = 12;

void Generator::writeCompaniesAndUsers() {
    NativeStatement company(session_,
                            "INSERT INTO KORVA_FIS__EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL,"
                            " NOME_FANTASIA, CNPJ, LOGOTIPO) VALUES (?, ?, ?, ?, ?)");
    struct CompanyRow {
        long long code;
        const char* razaoSocial;
        const char* nomeFantasia;
        bool logo;
    };
    // One company with a logo, the others without one.
    const CompanyRow companies[companyCount] = {
        {1, "Korva Indústria e Comércio Ltda", "Korva", true},
        {2, "Korva Distribuidora S/A", "Korva Distribuidora", false},
        {3, "Metalúrgica Horizonte Ltda", "Horizonte", false}};
    for (const CompanyRow& c : companies) {
        company.bind(1, c.code)
            .bind(2, QString::fromUtf8(c.razaoSocial))
            .bind(3, QString::fromUtf8(c.nomeFantasia))
            .bind(4, cnpj(random_));
        // The logo is bound only when there is one. This counts on execute() clearing the
        // bindings; otherwise companies 2 and 3 would inherit the first one's logo. The optional
        // columns further down depend on the same rule.
        if (c.logo)
            company.bindBlob(5, makeLogoBitmap());
        company.execute();
    }

    NativeStatement user(session_, "INSERT INTO KORVA__USUARIO (CODIGO_USUARIO, LOGIN,"
                                   " NOME, ATIVO) VALUES (?, ?, ?, 1)");
    user.bind(1, 1LL)
        .bind(2, QStringLiteral("DEMO"))
        .bind(3, QStringLiteral("Usuário de Demonstração"));
    user.execute();
    user.bind(1, 2LL)
        .bind(2, QStringLiteral("CONSULTA"))
        .bind(3, QStringLiteral("Usuário de Consulta"));
    user.execute();
    NativeStatement right(session_, "INSERT INTO KORVA__DIREITO_ACESSO (CODIGO_USUARIO,"
                                    " JANELA, TIPO_ACESSO) VALUES (?, ?, ?)");
    // Only user 1 gets a right; user 2 has no row here, so the data covers a user with access and
    // one without.
    right.bind(1, 1LL)
        .bind(2, QString::fromLatin1(reportWindowName).toUpper())
        .bind(3, QString::fromLatin1(printAccess).toUpper());
    right.execute();
}

void Generator::writeRegisters() {
    NativeStatement unit(session_, "INSERT INTO KORVA_MAT__UNIDADE_MEDIDA"
                                   " (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES (?, ?)");
    for (const auto& u : demoUnits) {
        unit.bind(1, QString::fromUtf8(u[0])).bind(2, QString::fromUtf8(u[1]));
        unit.execute();
    }
    NativeStatement family(session_, "INSERT INTO KORVA_MAT__FAMILIA (CODIGO_FAMILIA,"
                                     " NOME, CONTA_ESTOQUE) VALUES (?, ?, ?)");
    NativeStatement group(session_, "INSERT INTO KORVA_MAT__GRUPO (CODIGO_GRUPO, NOME,"
                                    " CODIGO_FAMILIA) VALUES (?, ?, ?)");
    for (const DemoFamily& f : demoFamilies) {
        // Names in upper case, as the suite keeps them: the lookups search them upper-cased.
        family.bind(1, static_cast<long long>(f.code)).bind(2, QString::fromUtf8(f.name).toUpper());
        if (f.stockAccount)
            family.bind(3, QString::fromUtf8(f.stockAccount));
        family.execute();
        for (int g = 0; g < 3; ++g) {
            // The material insert below repeats this formula for its group, so the two must change
            // together.
            group.bind(1, static_cast<long long>(f.code * 10 + g + 1))
                .bind(2, QString::fromUtf8(f.groups[static_cast<size_t>(g)]))
                .bind(3, static_cast<long long>(f.code));
            group.execute();
        }
    }

    // Warehouses: two share the description "ALMOXARIFADO CENTRAL"; some are inactive.
    warehouses_ = {{1, QStringLiteral("ALMOXARIFADO CENTRAL"), 1, true},
                   {2, QStringLiteral("ALMOXARIFADO DE OBRAS"), 1, true},
                   {3, QStringLiteral("ALMOXARIFADO DE MANUTENÇÃO"), 1, true},
                   {4, QStringLiteral("ALMOXARIFADO ANTIGO"), 1, false},
                   {5, QStringLiteral("ALMOXARIFADO CENTRAL"), 2, true},
                   {6, QStringLiteral("DEPÓSITO DE EXPEDIÇÃO"), 2, true},
                   {7, QStringLiteral("ALMOXARIFADO GERAL"), 3, true},
                   {8, QStringLiteral("ALMOXARIFADO DESATIVADO"), 3, false}};
    for (int i = 0; i < plan_.extraWarehouses; ++i) {
        // Continues after the eight fixed warehouses. Four extra ones get codes 9 to 12 and go to
        // companies 1, 2, 3 and 1.
        const int code = 9 + i;
        warehouses_.push_back({code, QStringLiteral("ALMOXARIFADO FILIAL %1").arg(i + 1),
                               1 + i % companyCount, true});
    }
    NativeStatement warehouse(session_, "INSERT INTO KORVA_MAT__ALMOXARIFADO"
                                        " (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA,"
                                        " ATIVO) VALUES (?, ?, ?, ?)");
    for (const Warehouse& w : warehouses_) {
        warehouse.bind(1, static_cast<long long>(w.code))
            .bind(2, w.name)
            .bind(3, static_cast<long long>(w.company))
            .bind(4, w.active ? 1LL : 0LL);
        warehouse.execute();
    }
    // Inactive warehouses were closed a quarter into the period.
    inactiveUntil_ = plan_.first.addDays(plan_.first.daysTo(plan_.last) / 4);

    NativeStatement material(session_, "INSERT INTO KORVA_MAT__MATERIAL (CODIGO_MATERIAL, NOME,"
                                       " CODIGO_UNIDADE_MEDIDA, CODIGO_FAMILIA, CODIGO_GRUPO,"
                                       " APLICACAO_DIRETA, ATIVO) VALUES (?, ?, ?, ?, ?, ?, ?)");
    constexpr int specCount = static_cast<int>(std::size(demoSpecs));
    for (int code = 1; code <= plan_.materials; ++code) {
        const DemoFamily& f = demoFamilies[random_.between(0, std::size(demoFamilies) - 1)];
        const auto g = static_cast<size_t>(random_.between(0, 2));
        QString name = QString::fromUtf8(f.groups[g]) + QLatin1Char(' ') +
                       QString::fromUtf8(demoSpecs[random_.between(0, specCount - 1)]);
        if (random_.chance(0.6))
            name +=
                QLatin1Char(' ') + QString::fromUtf8(demoSpecs[random_.between(0, specCount - 1)]);
        const QString unitCode = QString::fromUtf8(f.units[g]);
        const bool decimalUnit = unitCode == QLatin1String("M") ||
                                 unitCode == QLatin1String("KG") || unitCode == QLatin1String("L");
        const bool directUse = random_.chance(0.05);
        // Prices spread from cents to thousands, evenly on a log scale.
        const double price =
            roundTo(std::exp(std::log(0.05) + random_.unit() * std::log(50000.0)), 2);
        // A draw of 0.5 makes the price 0.05 * sqrt(50000), or 11.18. Materials must be appended
        // in code order, as lookups use code - 1.
        materials_.push_back({code, f.code, directUse, decimalUnit, std::max(price, 0.01)});
        // ATIVO is written to the register but not kept in materials_, so an inactive material
        // still takes part in the ledger.
        material.bind(1, static_cast<long long>(code))
            .bind(2, name)
            .bind(3, unitCode)
            .bind(4, static_cast<long long>(f.code))
            .bind(5, static_cast<long long>(f.code * 10 + static_cast<int>(g) + 1))
            .bind(6, directUse ? 1LL : 0LL)
            .bind(7, random_.chance(0.02) ? 0LL : 1LL);
        material.execute();
    }
    summary_.materials = plan_.materials;
    materialOrder_.resize(static_cast<size_t>(plan_.materials));
    for (int i = 0; i < plan_.materials; ++i)
        materialOrder_[static_cast<size_t>(i)] = i + 1;
    // A Fisher-Yates shuffle: each position from the end swaps with one at or before it, itself
    // included. Leaving itself out would rule out some orders.
    for (int i = plan_.materials - 1; i > 0; --i)
        std::swap(materialOrder_[static_cast<size_t>(i)],
                  materialOrder_[static_cast<size_t>(random_.between(0, i))]);

    auto companyName = [this]() {
        // Drawn one at a time, last part first (the order earlier databases were made in): the
        // order of a call's arguments is up to the compiler, and a seed must give the same names
        // with any compiler.
        const char* suffix =
            demoCompanySuffixes[random_.between(0, std::size(demoCompanySuffixes) - 1)];
        const char* word = demoCompanyWords[random_.between(0, std::size(demoCompanyWords) - 1)];
        const char* kind = demoCompanyKinds[random_.between(0, std::size(demoCompanyKinds) - 1)];
        return QStringLiteral("%1 %2 %3")
            .arg(QString::fromUtf8(kind), QString::fromUtf8(word), QString::fromUtf8(suffix));
    };
    // Suppliers and customers alike: a made-up company name and a CNPJ each.
    const auto writeParties = [&](std::string_view insert, int count) {
        NativeStatement party(session_, insert);
        for (int code = 1; code <= count; ++code) {
            // Codes run from 1 to count, the range from which purchaseNote later draws its
            // supplier or customer.
            party.bind(1, static_cast<long long>(code))
                .bind(2, companyName())
                .bind(3, cnpj(random_));
            party.execute();
        }
    };
    writeParties("INSERT INTO KORVA_MAT__FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CNPJ)"
                 " VALUES (?, ?, ?)",
                 plan_.suppliers);
    writeParties("INSERT INTO KORVA_FIN__CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, CNPJ)"
                 " VALUES (?, ?, ?)",
                 plan_.customers);
    NativeStatement type(session_, "INSERT INTO KORVA_MAT__TIPO_MOVIMENTACAO"
                                   " (CODIGO_TIPO_MOVIMENTACAO, DESCRICAO, OPERACAO)"
                                   " VALUES (?, ?, ?)");
    for (const auto& t : demoMovementTypes) {
        type.bind(1, static_cast<long long>(t.code))
            .bind(2, QString::fromUtf8(t.description))
            .bind(3, QString(QLatin1Char(t.operacao)));
        type.execute();
    }
    NativeStatement costObject(session_, "INSERT INTO KORVA_GER__OBJETO_CUSTO"
                                         " (CODIGO_OBJETO_CUSTO, DESCRICAO,"
                                         " CODIGO_EMPRESA) VALUES (?, ?, ?)");
    for (int company = 1; company <= companyCount; ++company) {
        for (int i = 0; i < costObjectsPerCompany; ++i) {
            // Company 2 gets codes 201 to 212. exitMovement computes codes in the same way, and
            // they stay distinct between companies up to 99 per company.
            costObject.bind(1, static_cast<long long>(company * 100 + i + 1))
                .bind(2, QString::fromUtf8(demoCostObjects[i]))
                .bind(3, static_cast<long long>(company));
            costObject.execute();
        }
    }
}

// Draws again until the warehouse is usable on that day. The loop can end because six of the fixed
// warehouses are active. The reference stays valid through the ledger, as warehouses_ no longer
// changes by then.
const Warehouse& Generator::pickWarehouse(const QDate& day) {
    for (;;) {
        const Warehouse& w = warehouses_[static_cast<size_t>(
            random_.between(0, static_cast<long long>(warehouses_.size()) - 1))];
        if (w.active || inactiveWarehouseOpen(day))
            return w;
    }
}

// Looks up with find, so asking about a pair without movements gives 0 and adds no entry.
double Generator::balance(int material, int warehouse) const {
    const auto it = balances_.find(key(material, warehouse));
    return it == balances_.end() ? 0.0 : it->second.toDouble();
}

// Gives the company's average cost, or the base price when there is no position yet or the
// position has no average. Six decimals match the scale of VALOR_UNITARIO, so the value is stored
// as returned.
double Generator::currentCost(int material, int company) const {
    const auto it = costs_.find(key(material, company));
    if (it == costs_.end() || !it->second.averageCost)
        return materials_[static_cast<size_t>(material - 1)].basePrice;
    return it->second.averageCost->rounded(6).toDouble();
}

// upTo is a guide, not a strict cap: anything below 1 is raised to 1, so a limit of 0.4 can still
// yield a whole unit. For whole units the limit is truncated, and 3.9 draws from 1 to 3. The
// result is above zero in both branches.
double Generator::pickQuantity(const Material& m, double upTo) {
    const double limit = std::max(1.0, upTo);
    if (m.decimalUnit)
        return std::max(0.01, roundTo(random_.unit() * limit, 2));
    return static_cast<double>(random_.between(1, static_cast<long long>(limit)));
}

// Applies one movement to the running figures and writes the ledger row that carries them. Since
// the row stores balances as they stand after it, calls must come in date order. The company is
// taken from the warehouse, and an absent cost object or movement type is left unbound.
void Generator::writeMovement(const QDate& day, int warehouse, int material, char operacao,
                              const char* especie, const QString& document, double quantity,
                              double unitValue, std::optional<int> costObject,
                              std::optional<int> movementType) {
    const Warehouse& w = warehouses_[static_cast<size_t>(warehouse - 1)];
    // What the columns hold, as Oracle would store them: QUANTIDADE NUMBER(15,4),
    // VALOR_UNITARIO and VALOR_TOTAL NUMBER(17,6); every figure after them in exact decimals.
    LedgerMovement movement{operacao, isTransfer(QString::fromLatin1(especie)), fitted(quantity, 4),
                            fitted(unitValue, 6)};
    // A zero quantity counts as 1, so that a price complement keeps its value: 0 at 250.00 totals
    // 250.00, while 3 at 12.50 totals 37.50.
    const Decimal total =
        ((movement.quantidade.isZero() ? Decimal::fromInt64(1) : movement.quantidade) *
         movement.valorUnitario)
            .rounded(6);
    // A reference into the map: the addition updates the running balance itself, and the same
    // figure is bound to the row below.
    Decimal& stock = balances_[key(material, warehouse)];
    stock += signedQuantity(movement);
    CostPosition& position = costs_[key(material, w.company)];
    position.apply(movement);

    NativeStatement& s = *ledgerInsert_;
    s.bind(1, ++sequence_)
        .bind(2, static_cast<long long>(w.company))
        .bind(3, static_cast<long long>(material))
        .bind(4, static_cast<long long>(warehouse))
        .bind(5, storageDay(day))
        .bind(6, document)
        .bind(7, QString(QLatin1Char(operacao)))
        .bind(8, QString::fromLatin1(especie))
        .bind(9, movement.quantidade)
        .bind(10, movement.valorUnitario)
        .bind(11, total);
    if (costObject)
        s.bind(12, static_cast<long long>(*costObject));
    if (movementType)
        s.bind(13, static_cast<long long>(*movementType));
    // Warehouse balance first, then company balance; both already include this movement.
    s.bind(14, stock).bind(15, position.stock);
    if (position.averageCost)
        s.bind(16, *position.averageCost);
    s.execute();
    // Counts ledger rows, and writeLedger's loop depends on it to reach its daily target.
    ++summary_.movements;
}

// Writes a note and its items, with one ledger entry per item. A customer return takes its cost
// from the current average and has at most two items; a complement has one item with zero
// quantity; a plain purchase has up to four.
void Generator::purchaseNote(const QDate& day, bool customerReturn, bool complement) {
    const Warehouse& w = pickWarehouse(day);
    const long long note = ++noteSequence_;
    const long long number = ++documentNumber_;
    noteInsert_->bind(1, note)
        .bind(2, static_cast<long long>(w.company))
        .bind(3, number)
        .bind(4, QStringLiteral("1"))
        .bind(5, storageDay(day));
    // Exactly one of the two parties is bound: parameter 7 is the customer, 6 the supplier.
    if (customerReturn)
        noteInsert_->bind(7, random_.between(1, plan_.customers));
    else
        noteInsert_->bind(6, random_.between(1, plan_.suppliers));
    noteInsert_->execute();
    ++summary_.entryNotes;

    const int items = complement ? 1 : static_cast<int>(random_.between(1, customerReturn ? 2 : 4));
    for (int item = 1; item <= items; ++item) {
        const int code = pickMaterial();
        const Material& m = materials_[static_cast<size_t>(code - 1)];
        double quantity = 0.0;
        double unitValue = 0.0;
        if (complement) {
            // A price complement: value without quantity (freight, a price difference).
            unitValue = roundTo(m.basePrice * (0.5 + random_.unit() * 4.0), 2);
        } else if (customerReturn) {
            quantity = pickQuantity(m, m.basePrice < 50 ? 20 : 3);
            unitValue = currentCost(code, w.company);
        } else {
            // Cheap materials are bought in bulk: up to 500 below 5.00, up to 60 below 100.00,
            // otherwise up to 6.
            quantity = pickQuantity(m, m.basePrice < 5 ? 500 : m.basePrice < 100 ? 60 : 6);
            // The price varies from 0.92 to 1.17 times the base. Below 1.00 it keeps four
            // decimals, since two would swallow the variation: 0.05 * 1.02 is 0.0510, but 0.05
            // with two.
            unitValue =
                roundTo(m.basePrice * (0.92 + random_.unit() * 0.25), m.basePrice < 1 ? 4 : 2);
        }
        writeMovement(day, w.code, code, 'E', "NFE", QString::number(number), quantity, unitValue,
                      std::nullopt, std::nullopt);
        // Must follow writeMovement, because sequence_ then holds the key of this item's ledger
        // row. Both rows pass the figures through fitted() with the same scales, so they agree.
        itemInsert_->bind(1, note)
            .bind(2, static_cast<long long>(item))
            .bind(3, static_cast<long long>(code))
            .bind(4, fitted(quantity, 4))
            .bind(5, fitted(unitValue, 6))
            .bind(6, sequence_);
        itemInsert_->execute();
    }
}

void Generator::otherEntry(const QDate& day) {
    const Warehouse& w = pickWarehouse(day);
    const int code = pickMaterial();
    const Material& m = materials_[static_cast<size_t>(code - 1)];
    // Codes of the entry types in demoMovementTypes. Type 2 is written as DEV and the others as
    // AJU; type 3 is valued at 80% of the base price, the rest at current cost.
    const int type = static_cast<int>(random_.between(1, 4));
    const double unitValue =
        type == 3 ? roundTo(m.basePrice * 0.8, 2) : currentCost(code, w.company);
    // pickQuantity is the only draw among these arguments, so a seed gives the same data whatever
    // order the compiler evaluates them in.
    writeMovement(day, w.code, code, 'E', type == 2 ? "DEV" : "AJU",
                  QStringLiteral("%1%2")
                      .arg(type == 2 ? QStringLiteral("DV") : QStringLiteral("AJ"))
                      .arg(++documentNumber_),
                  pickQuantity(m, m.basePrice < 50 ? 30 : 4), unitValue, std::nullopt, type);
}

// Moves stock between two warehouses of one company as an exit and an entry that share document,
// quantity and unit value.
void Generator::transfer(const QDate& day) {
    const Warehouse& from = pickWarehouse(day);
    std::vector<int> targets;
    for (const Warehouse& w : warehouses_) {
        if (w.company == from.company && w.code != from.code &&
            (w.active || inactiveWarehouseOpen(day)))
            targets.push_back(w.code);
    }
    // Possible at the small size: once warehouse 8 closes, company 3 has only warehouse 7. Nothing
    // is written then, and writeLedger draws another operation.
    if (targets.empty())
        return;
    const int to = targets[static_cast<size_t>(
        random_.between(0, static_cast<long long>(targets.size()) - 1))];
    int code = pickMaterial();
    // Up to three more draws look for a material in stock. If none is found, the last one is moved
    // anyway, with a quantity limit of 2.
    for (int attempt = 0; attempt < 3 && balance(code, from.code) <= 0.0; ++attempt)
        code = pickMaterial();
    const Material& m = materials_[static_cast<size_t>(code - 1)];
    const double stock = balance(code, from.code);
    const double quantity = pickQuantity(m, stock > 0.0 ? stock * 0.5 : 2.0);
    // Read once before either movement, so that both sides carry the same value even though the
    // exit updates the cost position.
    const double unitValue = currentCost(code, from.company);
    const QString document = QStringLiteral("TR%1").arg(++documentNumber_);
    writeMovement(day, from.code, code, 'S', "TRA", document, quantity, unitValue, std::nullopt,
                  std::nullopt);
    writeMovement(day, to, code, 'E', "TRM", document, quantity, unitValue, std::nullopt,
                  std::nullopt);
}

void Generator::exitMovement(const QDate& day) {
    const Warehouse& w = pickWarehouse(day);
    int code = pickMaterial();
    for (int attempt = 0; attempt < 4 && balance(code, w.code) <= 0.0; ++attempt)
        code = pickMaterial();
    const double stock = balance(code, w.code);
    // The chance is drawn only when there is no stock, and lets some exits start from an empty
    // balance. The replacement note picks its own warehouse and materials, so it need not refill
    // this pair.
    if (stock <= 0.0 && !random_.chance(0.1)) {
        purchaseNote(day, false, false); // nothing to take out: restock instead
        return;
    }
    const Material& m = materials_[static_cast<size_t>(code - 1)];
    // Now and then more than the stock leaves, and the balance goes negative.
    const double quantity = random_.chance(0.03) || stock <= 0.0
                                ? pickQuantity(m, std::max(stock, 0.0) + 5.0)
                                : pickQuantity(m, stock * 0.6);
    const double unitValue = currentCost(code, w.company);
    // Drawn before the kind is known, although only requisitions store it; the draw therefore
    // happens for the other kinds too.
    const int costObject =
        w.company * 100 + static_cast<int>(random_.between(1, costObjectsPerCompany));
    // Splits exits into 60% plain requisitions, 10% requisitions typed 13, 15% adjustments and 15%
    // outgoing notes. Half of the adjustments get type 11 and the rest share 12 to 14.
    const double kind = random_.unit();
    const QString number = QString::number(++documentNumber_);
    if (kind < 0.6)
        writeMovement(day, w.code, code, 'S', "REQ", QStringLiteral("RQ") + number, quantity,
                      unitValue, costObject, std::nullopt);
    else if (kind < 0.7)
        writeMovement(day, w.code, code, 'S', "REQ", QStringLiteral("RQ") + number, quantity,
                      unitValue, costObject, 13);
    else if (kind < 0.85)
        writeMovement(day, w.code, code, 'S', "AJU", QStringLiteral("AJ") + number, quantity,
                      unitValue, std::nullopt,
                      static_cast<int>(random_.chance(0.5) ? 11 : random_.between(12, 14)));
    else
        writeMovement(day, w.code, code, 'S', "NFS", QStringLiteral("NS") + number, quantity,
                      unitValue, std::nullopt, std::nullopt);
}

void Generator::writeLedger() {
    // The column order fixes the parameter numbers 1 to 16 that writeMovement binds; change both
    // together.
    ledgerInsert_ = std::make_unique<NativeStatement>(
        session_, "INSERT INTO KORVA_MAT__CONTA_CORRENTE_ESTOQUE (SEQUENCIAL_MATERIAL,"
                  " CODIGO_EMPRESA, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, DATA_SALDO,"
                  " DOCUMENTO, OPERACAO, ESPECIE, QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL,"
                  " CODIGO_OBJETO_CUSTO, CODIGO_TIPO_MOVIMENTACAO, SALDO_ALMOXARIFADO,"
                  " SALDO_EMPRESA, CUSTO_MEDIO)"
                  " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    noteInsert_ = std::make_unique<NativeStatement>(
        session_, "INSERT INTO KORVA_MAT__NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA,"
                  " CODIGO_EMPRESA, NUMERO_NOTA, SERIE, DATA_ENTRADA, CODIGO_FORNECEDOR,"
                  " CODIGO_CLIENTE) VALUES (?, ?, ?, ?, ?, ?, ?)");
    itemInsert_ = std::make_unique<NativeStatement>(
        session_, "INSERT INTO KORVA_MAT__ITEM_ENTRADA (SEQUENCIAL_NOTA_ENTRADA,"
                  " NUMERO_ITEM, CODIGO_MATERIAL, QUANTIDADE, VALOR_UNITARIO,"
                  " SEQUENCIAL_MATERIAL) VALUES (?, ?, ?, ?, ?, ?)");

    // The added 1 counts the last day as well: 2024 gives 366 days.
    const long long days = plan_.first.daysTo(plan_.last) + 1;
    for (long long d = 0; d < days; ++d) {
        const QDate day = plan_.first.addDays(d);
        // The cumulative target spreads rows evenly and carries the remainders on. For 3000 rows
        // in 366 days it is 8 after the first day, 16 after the second and exactly 3000 on the
        // last. Dividing first would lose those fractions.
        const long long target = plan_.movements * (d + 1) / days;
        while (summary_.movements < target) {
            // The bands give 28% purchases, 3% customer returns, 1% complements, 6% other entries,
            // 10% transfers and 52% exits. These are shares of operations, not of rows, and an
            // exit without stock may turn into a purchase.
            const double r = random_.unit();
            if (r < 0.28)
                purchaseNote(day, false, false);
            else if (r < 0.31)
                purchaseNote(day, true, false);
            else if (r < 0.32)
                purchaseNote(day, false, true);
            else if (r < 0.38)
                otherEntry(day);
            else if (r < 0.48)
                transfer(day);
            else
                exitMovement(day);
        }
    }
    ledgerInsert_.reset();
    noteInsert_.reset();
    itemInsert_.reset();
}

} // namespace

// Fills a new database at the path. Tables and accounts are created before the transaction begins,
// so a failure while generating undoes the generated rows but not the schema.
DemoSummary createDemoDatabase(const QString& path, const DemoOptions& options,
                               ServerCatalog& catalog) {
    createDatabase(path);
    const auto owner = ServerSession::openAsOwner(path, &catalog);
    createSuiteTables(*owner);
    createUser(*owner, QStringLiteral("demo"), options.userPassword);
    createUser(*owner, QStringLiteral("consulta"), options.userPassword);
    createRole(*owner, QStringLiteral("KORVA_USER"), options.rolePassword);

    // One transaction around the whole generation makes it all or nothing and avoids a commit per
    // row.
    owner->executeNative(QStringLiteral("BEGIN"));
    DemoSummary summary;
    try {
        // The Generator is a temporary, so its prepared statements are gone before the COMMIT or,
        // when it throws, before the rollback.
        summary = Generator(*owner, options).run();
        owner->executeNative(QStringLiteral("COMMIT"));
    } catch (...) {
        owner->rollback();
        throw;
    }
    // Built after the load, so that the inserts do not have to maintain these indexes row by row.
    createSuiteIndexes(*owner);
    return summary;
}

// createDatabaseFile supplies the path to build at, and the summary leaves the callback through
// the captured variable.
DemoSummary createDemoDatabaseFile(const QString& path, const DemoOptions& options,
                                   ServerCatalog& catalog) {
    DemoSummary summary;
    createDatabaseFile(path, [&](const QString& temporary) {
        summary = createDemoDatabase(temporary, options, catalog);
    });
    return summary;
}

} // namespace korva::suitedb::demo
