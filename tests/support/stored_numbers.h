// Checks that a suite database holds its figures as Oracle would, on either engine.
#pragma once

#include "platform/data/driver.h"
#include "platform/rtl/numeric.h"
#include "report_movement/movement_statements.h"

#include <gtest/gtest.h>

namespace korva::test {

/// Each counts the rows whose stored figures are not what Oracle would hold: a NUMBER(p,s)
/// value rounded to its scale, half away from zero, and VALOR_TOTAL the rounded product.
inline const char* const storedNumberChecks[] = {
    "SELECT COUNT(*) FROM KORVA_MAT.CONTA_CORRENTE_ESTOQUE WHERE QUANTIDADE <> "
    "ROUND(QUANTIDADE, 4) OR VALOR_UNITARIO <> ROUND(VALOR_UNITARIO, 6) OR VALOR_TOTAL <> "
    "ROUND(VALOR_TOTAL, 6)",
    "SELECT COUNT(*) FROM KORVA_MAT.CONTA_CORRENTE_ESTOQUE WHERE VALOR_TOTAL <> "
    "ROUND(DECODE(QUANTIDADE, 0, 1, QUANTIDADE) * VALOR_UNITARIO, 6)",
    "SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA WHERE QUANTIDADE <> ROUND(QUANTIDADE, 4) OR "
    "VALOR_UNITARIO <> ROUND(VALOR_UNITARIO, 6)",
};

/// Runs every check on a session (anything with `execute(sql, binds)`): each must count none.
template <class Session> void expectStoredNumbersAsOracleHoldsThem(Session& s) {
    for (const char* check : storedNumberChecks)
        EXPECT_EQ(s.execute(QString::fromLatin1(check), {}).rows.at(0).at(0).toDouble(), 0)
            << check;
}

/// The entries and exits of a material's block in a warehouse and period, as the report's
/// block statements give them, equal the decimal sums of the stored ledger rows (quantities,
/// and values rounded to cents row by row).
template <class Session>
void expectBlockSumsAreDecimalSums(Session& s, int material, int warehouse,
                                   const rtl::DateTime& first, const rtl::DateTime& last) {
    using rtl::Numeric;
    using rtl::Variant;
    const std::vector<data::BoundParam> binds = {
        {QStringLiteral("MATERIAL"), Variant::fromInteger(material)},
        {QStringLiteral("ALMOXARIFADO"), Variant::fromInteger(warehouse)},
        {QStringLiteral("DATA_INICIAL"), Variant::fromDate(first)},
        {QStringLiteral("DATA_FINAL"), Variant::fromDate(last)}};
    for (const char* operacao : {"E", "S"}) {
        Numeric quantity;
        Numeric value;
        const data::ResultSet rows = s.execute(
            QStringLiteral("SELECT QUANTIDADE, VALOR_TOTAL FROM KORVA_MAT.CONTA_CORRENTE_ESTOQUE "
                           "WHERE CODIGO_MATERIAL = :MATERIAL AND CODIGO_ALMOXARIFADO = "
                           ":ALMOXARIFADO AND DATA_SALDO BETWEEN :DATA_INICIAL AND :DATA_FINAL "
                           "AND OPERACAO = '%1'")
                .arg(QLatin1String(operacao)),
            binds);
        for (const auto& row : rows.rows) {
            quantity += Numeric::fromDouble(row.at(0).toDouble());
            value += Numeric::fromDouble(row.at(1).toDouble()).rounded(2);
        }
        const data::ResultSet block =
            s.execute(*operacao == 'E' ? entradasStatement() : saidasStatement(), binds);
        const auto figure = [&block](int column) {
            return Numeric::fromDouble(block.rows.at(0).at(column).toDouble());
        };
        EXPECT_EQ(figure(0).toString(), quantity.toString())
            << operacao << " quantity of " << material << " in " << warehouse;
        EXPECT_EQ(figure(1).toString(), value.toString())
            << operacao << " value of " << material << " in " << warehouse;
    }
}

} // namespace korva::test
