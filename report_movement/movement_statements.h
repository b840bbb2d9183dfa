// The statements the movement report sends: the report query and the four queries of its block.
#pragma once

#include <QString>

namespace korva {

struct ReportStatementOptions {
    /// Partition the warehouse totals and the stock-value numbering by the warehouse code (the
    /// corrected statement); false gives the statement partitioned by the description.
    bool partitionByWarehouseCode = true;
    /// false replaces every server function call by 0: the same rows, selected and sorted by a
    /// plain query, as a baseline for the cost of the server functions.
    bool withServerFunctions = true;
};

/// The report query: binds FAMILIA, ALMOXARIFADO, MATERIAL, OPERACAO, DATA_INICIAL, DATA_FINAL,
/// TODOS_GRUPOS.
QString movementReportStatement(const ReportStatementOptions& options = {});

/// The four statements of the per-material block. Binds MATERIAL, ALMOXARIFADO, DATA,
/// CODIGO_EMPRESA (the first two) or MATERIAL, ALMOXARIFADO, DATA_INICIAL, DATA_FINAL (the others).
QString saldoAnteriorStatement();
QString saldoAtualStatement();
QString entradasStatement();
QString saidasStatement();

} // namespace korva
