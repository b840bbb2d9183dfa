// Server functions over the stock ledger: balances, average costs and the upkeep of both.
#include "suitedb/objects/ledger_objects.h"

#include "suitedb/engine/native_statement.h"
#include "suitedb/engine/server_catalog.h"
#include "suitedb/engine/server_error.h"
#include "suitedb/engine/server_session.h"
#include "suitedb/objects/connection_state.h"
#include "suitedb/objects/ledger_rules.h"

#include <QHash>
#include <cmath>
#include <vector>

namespace korva::suitedb {

using rtl::Variant;

namespace {

// The ledger is read in (DATA_SALDO, SEQUENCIAL_MATERIAL) order; every query below is one seek
// on an index that starts with the partition columns and goes on with that order.
constexpr const char* lastWarehouseBalance =
    "SELECT SALDO_ALMOXARIFADO FROM KORVA_MAT__CONTA_CORRENTE_ESTOQUE"
    " WHERE CODIGO_MATERIAL = ?1 AND CODIGO_ALMOXARIFADO = ?2 AND DATA_SALDO < ?3"
    " ORDER BY DATA_SALDO DESC, SEQUENCIAL_MATERIAL DESC LIMIT 1";

constexpr const char* lastCompanyCost =
    "SELECT CUSTO_MEDIO FROM KORVA_MAT__CONTA_CORRENTE_ESTOQUE"
    " WHERE CODIGO_MATERIAL = ?1 AND CODIGO_EMPRESA = ?2 AND DATA_SALDO < ?3"
    " ORDER BY DATA_SALDO DESC, SEQUENCIAL_MATERIAL DESC LIMIT 1";

constexpr const char* companyFiguresBefore =
    "SELECT SALDO_EMPRESA, CUSTO_MEDIO FROM KORVA_MAT__CONTA_CORRENTE_ESTOQUE"
    " WHERE CODIGO_MATERIAL = ?1 AND CODIGO_EMPRESA = ?2"
    " AND (DATA_SALDO, SEQUENCIAL_MATERIAL) < (?3, ?4)"
    " ORDER BY DATA_SALDO DESC, SEQUENCIAL_MATERIAL DESC LIMIT 1";

constexpr const char* warehouseBalanceBefore =
    "SELECT SALDO_ALMOXARIFADO FROM KORVA_MAT__CONTA_CORRENTE_ESTOQUE"
    " WHERE CODIGO_MATERIAL = ?1 AND CODIGO_ALMOXARIFADO = ?2"
    " AND (DATA_SALDO, SEQUENCIAL_MATERIAL) < (?3, ?4)"
    " ORDER BY DATA_SALDO DESC, SEQUENCIAL_MATERIAL DESC LIMIT 1";

constexpr const char* movementsFrom =
    "SELECT SEQUENCIAL_MATERIAL, CODIGO_ALMOXARIFADO, OPERACAO, ESPECIE, QUANTIDADE,"
    " VALOR_UNITARIO, SALDO_ALMOXARIFADO, SALDO_EMPRESA, CUSTO_MEDIO"
    " FROM KORVA_MAT__CONTA_CORRENTE_ESTOQUE"
    " WHERE CODIGO_MATERIAL = ?1 AND CODIGO_EMPRESA = ?2"
    " AND (DATA_SALDO, SEQUENCIAL_MATERIAL) >= (?3, ?4)"
    " ORDER BY DATA_SALDO, SEQUENCIAL_MATERIAL";

constexpr const char* storeFigures =
    "UPDATE KORVA_MAT__CONTA_CORRENTE_ESTOQUE SET SALDO_ALMOXARIFADO = ?1, SALDO_EMPRESA = ?2,"
    " CUSTO_MEDIO = ?3 WHERE SEQUENCIAL_MATERIAL = ?4";

std::optional<qint64> wholeNumber(const ServerSession& session, const Variant& value) {
    const std::optional<double> number = session.toNumber(value);
    if (!number)
        return std::nullopt;
    return static_cast<qint64>(std::llround(*number));
}

// The day a date argument names (its time of day dropped); the session remembers the last text
// it read, since a report passes the same date on every row.
std::optional<QDate> argumentDay(ServerSession& session, const Variant& value) {
    ParsedDay& last = packageState(session).lastDay;
    const bool isText = value.isText();
    if (isText && !last.text.isEmpty() && value.toString() == last.text &&
        session.nls().dateFormat == last.dateFormat)
        return last.day;
    const std::optional<rtl::DateTime> date = session.toDate(value);
    if (!date)
        return std::nullopt;
    if (isText)
        last = {value.toString(), session.nls().dateFormat, date->date()};
    return date->date();
}

enum Figure { BalanceBefore, BalanceThrough, CostBefore, CostThrough };

/// The figure of the last ledger row of the partition (material and warehouse for a balance,
/// material and company for a cost) dated before `day`, or through it for the Through figures;
/// nullopt when there is none or it is null. Answers are remembered until the database changes.
std::optional<double> lastFigure(ServerSession& session, Figure figure, long long material,
                                 long long partition, const QDate& day) {
    FigureMemo& memo = packageState(session).figures;
    const long long changes = session.totalChanges();
    const unsigned int version = session.dataVersion();
    if (memo.changes != changes || memo.dataVersion != version || memo.values.size() > 200000) {
        memo.values.clear();
        memo.changes = changes;
        memo.dataVersion = version;
    }
    const bool balance = figure == BalanceBefore || figure == BalanceThrough;
    const bool through = figure == BalanceThrough || figure == CostThrough;
    // Through a day is before the next one, also after 31/12/9999, where no next date exists.
    const FigureKey key{balance ? 0 : 1, material, partition,
                        day.toJulianDay() + (through ? 1 : 0)};
    if (const auto it = memo.values.find(key); it != memo.values.end())
        return it->second;

    NativeStatement run(session, balance ? lastWarehouseBalance : lastCompanyCost);
    const QString limit = through ? storageDayEnd(day) : storageDay(day);
    run.bind(1, material).bind(2, partition).bind(3, limit);
    std::optional<double> value;
    if (run.next() && !run.isNull(0))
        value = run.real(0);
    memo.values.emplace(key, value);
    return value;
}

// A DATE value in the storage form the ledger's DATA_SALDO is kept in.
QString storageText(const Variant& value) {
    if (value.type() == rtl::VarType::Date)
        return value.toDateTime().toQDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return value.toString();
}

// (material, warehouse, date) -> the warehouse's balance before or through the day; 0 when the
// material never moved there by then.
ServerCatalog::Function balanceFunction(bool throughEndOfDay) {
    return [throughEndOfDay](ServerSession& session, std::span<const Variant> args) -> Variant {
        const auto material = wholeNumber(session, args[0]);
        const auto warehouse = wholeNumber(session, args[1]);
        const auto day = argumentDay(session, args[2]);
        if (!material || !warehouse || !day)
            return Variant::null();
        const std::optional<double> value = lastFigure(
            session, throughEndOfDay ? BalanceThrough : BalanceBefore, *material, *warehouse, *day);
        return Variant::fromDouble(value.value_or(0.0));
    };
}

// (material, date, company) -> the company's average cost before or through the day; null when
// the material has no costed entry by then.
ServerCatalog::Function costFunction(bool throughEndOfDay) {
    return [throughEndOfDay](ServerSession& session, std::span<const Variant> args) -> Variant {
        const auto material = wholeNumber(session, args[0]);
        const auto day = argumentDay(session, args[1]);
        const auto company = wholeNumber(session, args[2]);
        if (!material || !company || !day)
            return Variant::null();
        const std::optional<double> value = lastFigure(
            session, throughEndOfDay ? CostThrough : CostBefore, *material, *company, *day);
        return value ? Variant::fromDouble(*value) : Variant::null();
    };
}

// A figure changes when what its column would store differs from what it holds.
bool differs(const std::optional<Decimal>& stored, const std::optional<Decimal>& computed) {
    if (!stored || !computed)
        return !stored != !computed;
    return stored->compare(storedNumber(*computed)) != 0;
}

/// Recomputes SALDO_ALMOXARIFADO, SALDO_EMPRESA and CUSTO_MEDIO of the material's rows in the
/// company from the point (date, sequence) onwards, starting from the figures of the row just
/// before the point. Only rows whose figures change are written.
void refreshRunningFigures(ServerSession& session, qint64 material, qint64 company,
                           const QString& date, qint64 sequencial) {
    CostPosition position;
    {
        NativeStatement before(session, companyFiguresBefore);
        before.bind(1, static_cast<long long>(material))
            .bind(2, static_cast<long long>(company))
            .bind(3, date)
            .bind(4, static_cast<long long>(sequencial));
        if (before.next()) {
            position.stock = before.decimal(0);
            if (!before.isNull(1))
                position.averageCost = before.decimal(1);
        }
    }

    struct Change {
        long long sequencial;
        Decimal saldoAlmoxarifado;
        Decimal saldoEmpresa;
        std::optional<Decimal> custoMedio;
    };
    std::vector<Change> changes; // written after the read, never under an open cursor
    QHash<long long, Decimal> warehouseBalance;
    NativeStatement rest(session, movementsFrom);
    rest.bind(1, static_cast<long long>(material))
        .bind(2, static_cast<long long>(company))
        .bind(3, date)
        .bind(4, static_cast<long long>(sequencial));
    while (rest.next()) {
        const long long almoxarifado = rest.integer(1);
        LedgerMovement movement;
        movement.operacao = rest.text(2).startsWith(QLatin1Char('S')) ? 'S' : 'E';
        movement.transfer = isTransfer(rest.text(3).trimmed());
        movement.quantidade = rest.decimal(4);
        movement.valorUnitario = rest.decimal(5);

        if (!warehouseBalance.contains(almoxarifado)) {
            NativeStatement last(session, warehouseBalanceBefore);
            last.bind(1, static_cast<long long>(material))
                .bind(2, almoxarifado)
                .bind(3, date)
                .bind(4, static_cast<long long>(sequencial));
            warehouseBalance.insert(almoxarifado, last.next() ? last.decimal(0) : Decimal());
        }
        Decimal& balance = warehouseBalance[almoxarifado];
        balance += signedQuantity(movement);
        position.apply(movement);

        const auto stored = [&rest](int column) {
            return rest.isNull(column) ? std::optional<Decimal>() : rest.decimal(column);
        };
        if (differs(stored(6), balance) || differs(stored(7), position.stock) ||
            differs(stored(8), position.averageCost))
            changes.push_back({rest.integer(0), balance, position.stock, position.averageCost});
    }
    for (const Change& change : changes) {
        NativeStatement store(session, storeFigures);
        store.bind(1, change.saldoAlmoxarifado).bind(2, change.saldoEmpresa);
        if (change.custoMedio)
            store.bind(3, *change.custoMedio);
        else
            store.bindNull(3);
        store.bind(4, change.sequencial);
        store.next();
    }
}

} // namespace

void registerLedgerObjects(ServerCatalog& catalog) {
    catalog.addFunction(QStringLiteral("KORVA_MAT.SALDO_ANTERIOR"), 3, balanceFunction(false));
    catalog.addFunction(QStringLiteral("KORVA_MAT.ESTOQUE_ATUAL_ALMOXARIFADO"), 3,
                        balanceFunction(true));
    catalog.addFunction(QStringLiteral("KORVA_MAT.CUSTO_MEDIO"), 3, costFunction(true));
    catalog.addFunction(QStringLiteral("KORVA_MAT.CUSTO_MEDIO_ANTERIOR"), 3, costFunction(false));
    catalog.addFunction(QStringLiteral("KORVA_MAT.ATUALIZA_SALDOS"), 4,
                        [](ServerSession& session, std::span<const Variant> args) -> Variant {
                            const auto material = wholeNumber(session, args[0]);
                            const auto company = wholeNumber(session, args[1]);
                            const auto sequencial = wholeNumber(session, args[3]);
                            if (!material || !company || !sequencial || args[2].isBlank())
                                return Variant::null();
                            refreshRunningFigures(session, *material, *company,
                                                  storageText(args[2]), *sequencial);
                            return Variant::null();
                        });
}

} // namespace korva::suitedb
