// Checks of a suite database's figures that run alike on either engine.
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

/// The balance and cost through the last representable day, 31/12/9999, are the latest ones:
/// those through `lastMovement`'s day, when the ledger has nothing later.
template <class Session>
void expectTheLastDayGivesTheLatestFigures(Session& s, int material, int warehouse,
                                           const rtl::DateTime& lastMovement) {
    using rtl::Variant;
    const QString statement =
        QStringLiteral("SELECT KORVA_MAT.ESTOQUE_ATUAL_ALMOXARIFADO(:M, :A, :D) Q, "
                       "KORVA_MAT.CUSTO_MEDIO(:M, :D, 1) C FROM DUAL");
    const auto figures = [&](const rtl::DateTime& day) {
        const data::ResultSet r =
            s.execute(statement, {{QStringLiteral("M"), Variant::fromInteger(material)},
                                  {QStringLiteral("A"), Variant::fromInteger(warehouse)},
                                  {QStringLiteral("D"), Variant::fromDate(day)}});
        return std::pair{r.rows.at(0).at(0).toDouble(), r.rows.at(0).at(1).toDouble()};
    };
    const auto latest = figures(lastMovement);
    const auto last = figures(rtl::DateTime::fromDate(9999, 12, 31));
    EXPECT_EQ(last.first, latest.first) << "balance of " << material << " in " << warehouse;
    EXPECT_EQ(last.second, latest.second) << "cost of " << material;
    EXPECT_NE(latest.first, 0) << "a material with stock makes the check worth something";
}

} // namespace korva::test
