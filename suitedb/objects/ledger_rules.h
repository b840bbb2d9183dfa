// The stock ledger's running figures: balances and the moving average cost, movement by movement.
#pragma once

#include "suitedb/engine/decimal.h"

#include <QDate>
#include <QString>
#include <optional>

namespace korva::suitedb {

using detail::Decimal;

/// One ledger movement as the running figures see it: its stored decimals.
struct LedgerMovement {
    char operacao = 'E';   // 'E' entry, 'S' exit
    bool transfer = false; // ESPECIE TRA or TRM
    Decimal quantidade;    // never negative
    Decimal valorUnitario;
};

/// Quantity and moving average unit cost of one material in one company.
///
/// apply() takes the movements in ledger order (DATA_SALDO, SEQUENCIAL_MATERIAL). An entry of
/// quantity q > 0 that is not a transfer, at unit value u, sets the average to u when the stock
/// before it is not positive or no average is known, else to (S×A + q×u)/(S + q). An entry of
/// quantity 0 (a value-only complement) adds u to the stock's value when the stock is positive.
/// Every other movement keeps the average. The stock moves by the signed quantity.
///
/// The arithmetic is exact decimal (the division to 40 digits, as Oracle's); the average then
/// keeps what its column CUSTO_MEDIO stores (the decimal of the nearest double), so a run
/// that starts from a stored row continues exactly as one that computed it.
struct CostPosition {
    Decimal stock;
    std::optional<Decimal> averageCost;

    void apply(const LedgerMovement& movement);
};

/// The quantity a movement adds to a balance: +q for an entry, -q for an exit.
Decimal signedQuantity(const LedgerMovement& movement);

/// A value as a column of NUMBER without a scale keeps it on the embedded engine: the decimal
/// of the nearest double.
Decimal storedNumber(const Decimal& value);

/// True for the transfer kinds of document.
bool isTransfer(const QString& especie);

/// The start of `day` in the form DATA_SALDO is stored in ("YYYY-MM-DD 00:00:00"), for binding
/// to native statements that compare the ledger's dates as text.
QString storageDay(const QDate& day);

/// A bound that the stored form of every time of `day` sorts before, and the next day's after
/// ("YYYY-MM-DD 24:00:00"): the end of the day as text, also for 31/12/9999, which has no next
/// day to start.
QString storageDayEnd(const QDate& day);

} // namespace korva::suitedb
