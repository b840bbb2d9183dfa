// The stock ledger's running figures: balances and the moving average cost.
#include "suitedb/objects/ledger_rules.h"

namespace korva::suitedb {

// Carries a stock balance and its average cost forward one movement at a time, and builds the text
// bounds used to compare ledger dates. CostPosition::apply() updates the average first and then
// moves the stock by signedQuantity(). Each computed average passes through storedNumber(), so it
// matches what a stored row would give back.
Decimal signedQuantity(const LedgerMovement& movement) {
    return movement.operacao == 'S' ? -movement.quantidade : movement.quantidade;
}

Decimal storedNumber(const Decimal& value) {
    if (value.toInt64())
        return value;
    return Decimal::fromDouble(value.toDouble());
}

bool isTransfer(const QString& especie) {
    return especie == QLatin1String("TRA") || especie == QLatin1String("TRM");
}

QString storageDayEnd(const QDate& day) {
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 24:00:00");
}

QString storageDay(const QDate& day) {
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

void CostPosition::apply(const LedgerMovement& movement) {
    if (movement.operacao == 'E' && !movement.transfer) {
        const Decimal& q = movement.quantidade;
        const Decimal& u = movement.valorUnitario;
        if (q.sign() > 0) {
            if (stock.sign() <= 0 || !averageCost)
                averageCost = u;
            else
                averageCost = storedNumber((stock * *averageCost + q * u).dividedBy(stock + q));
        } else if (q.isZero() && stock.sign() > 0 && averageCost) {
            // A stock of 10 at 5 with a complement of 20 gives (10×5 + 20)/10 = 7.
            averageCost = storedNumber((stock * *averageCost + u).dividedBy(stock));
        }
    }
    // Must come last: the average above is weighted by the stock before the movement.
    stock += signedQuantity(movement);
}

} // namespace korva::suitedb
