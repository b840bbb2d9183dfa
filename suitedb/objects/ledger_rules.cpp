// The stock ledger's running figures: balances and the moving average cost.
#include "suitedb/objects/ledger_rules.h"

namespace korva::suitedb {

double signedQuantity(const LedgerMovement& movement) {
    return movement.operacao == 'S' ? -movement.quantidade : movement.quantidade;
}

bool isTransfer(const QString& especie) {
    return especie == QLatin1String("TRA") || especie == QLatin1String("TRM");
}

QString storageDay(const QDate& day) {
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

void CostPosition::apply(const LedgerMovement& movement) {
    if (movement.operacao == 'E' && !movement.transfer) {
        const double q = movement.quantidade;
        const double u = movement.valorUnitario;
        if (q > 0.0) {
            if (stock <= 0.0 || !averageCost)
                averageCost = u;
            else
                averageCost = (stock * *averageCost + q * u) / (stock + q);
        } else if (q == 0.0 && stock > 0.0 && averageCost) {
            averageCost = (stock * *averageCost + u) / stock;
        }
    }
    stock += signedQuantity(movement);
}

} // namespace korva::suitedb
