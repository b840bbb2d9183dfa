// The movement report as a workbook and as CSV files, from the data its printed pages show.
#pragma once

#include "platform/rtl/numeric.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace korva {

namespace data {
class Query;
}

/// The figures of one material's block in one warehouse, before display formatting, as the run
/// computed them while the report generated (MovementRun::bloco; closing value already clamped):
/// the decimals the statements returned, added up exactly.
struct BlocoMaterial {
    std::int32_t material = 0;
    std::int32_t almoxarifado = 0;
    rtl::Numeric saldoAnteriorQtd;
    rtl::Numeric saldoAnteriorValor;
    rtl::Numeric entradasQtd;
    rtl::Numeric entradasValor;
    rtl::Numeric saidasQtd;
    rtl::Numeric saidasValor;
    rtl::Numeric saldoAtualQtd;
    rtl::Numeric saldoAtualValor;
};

/// Where an export goes: any of the three files (an empty path: not asked for).
struct MovementExportTargets {
    QString workbook;    // sheets "Movimentação", "Saldos" and "Gráfico"
    QString movementCsv; // the report statement's rows, all its columns
    QString balancesCsv; // the block figures, one row per material block
    bool rawCsv = false; // texts as they are, not defused for spreadsheets (CsvWriter)
};

/// What an export wrote, for the caller's summary.
struct MovementExportSummary {
    long long detailLines = 0;
    long long blocks = 0;
    double totalStockValue = 0;
};

/// Writes the asked files from the open report query `relatorio` (all its rows, in report
/// order, read forward from the first: the query is left at its end) and `blocos`, the blocks the
/// last generation of the report computed, in the order it printed them. Each file is written under
/// a temporary name and put in place only when all of them are complete. Throws output::OutputError
/// when a file cannot be written, and rtl::Error when the blocks do not match the query's material
/// groups (the report was not generated from this result).
///
/// Workbook: sheet "Movimentação" has one row per detail line (warehouse, material and its
/// name and unit, then the detail line's columns) with the report's display formats; sheet
/// "Saldos" one row per material block (warehouse, material, name, the eight figures), one
/// bold row per warehouse total (its quantity and value totals) and a last bold row with the
/// total stock value; sheet "Gráfico" one row per warehouse (code, name, and the sums of its
/// blocks' closing, entries and exits values) and a column chart of those three over the
/// warehouses, drawn from those cells. Movement CSV: the query's columns in order with their names.
/// Balances CSV: CODIGO_ALMOXARIFADO, CODIGO_MATERIAL and the eight figures, quantities with at
/// least the ledger's four places and values with at least two. Every figure is the decimal the
/// statement returned or the block computed (a workbook cell holds the double nearest to it).
MovementExportSummary exportMovement(data::Query& relatorio,
                                     const std::vector<BlocoMaterial>& blocos,
                                     const MovementExportTargets& targets);

/// Tells the progress observer that the report was printed or written: its pages, its detail
/// lines (the rows of `relatorio`) and its total stock value.
void notifyPrinted(data::Query& relatorio, int pages);

} // namespace korva
