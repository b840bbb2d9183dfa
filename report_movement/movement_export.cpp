// Exports of the movement report: one pass over the report query's rows and the blocks.
#include "report_movement/movement_export.h"

#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/output/csv_writer.h"
#include "platform/output/output_file.h"
#include "platform/output/xlsx_writer.h"
#include "platform/report/progress.h"
#include "platform/rtl/errors.h"

#include <memory>
#include <optional>

namespace korva {
namespace {

using output::RowStyle;
using output::TableColumn;
using rtl::Variant;

// Turns the rows of the movement query and the computed material blocks into a workbook and CSV
// files in a single forward pass. Each row is copied, written to the detail outputs and then
// compared with its successor to see which groups end there. A closing material takes the next
// block from the list, so rows and blocks must come in the same order. Warehouse sums build up
// during the pass and are written after it, and the finished files are put in place together.
const QString quantidade = QStringLiteral("#,0.00;-#,0.00");
// The part after the semicolon formats negatives: -1234.5 shows as (1,234.500) here, but as
// -1,234.50 with the quantity format above.
const QString unitario = QStringLiteral("#,0.000;(#,0.000)");
const QString figura = QStringLiteral("##,###,###,##0.00");
const QString totalValor = QStringLiteral("#,0.00;(#,0.00)");
const QString data = QStringLiteral("dd/mm/yyyy");

// The sheet "Movimentação": a detail line with the group fields it prints under.
struct DetailColumn {
    const char* field;
    TableColumn column;
};
// One list gives both the sheet's headings and the query fields read for them, so a column added
// or moved here stays matched with its values.
const std::vector<DetailColumn>& detailColumns() {
    static const std::vector<DetailColumn> columns = {
        {"CODIGO_ALMOXARIFADO", {QStringLiteral("Almox."), {}, 8}},
        {"ALMOXARIFADO", {QStringLiteral("Almoxarifado"), {}, 24}},
        {"CODIGO_MATERIAL", {QStringLiteral("Material"), {}, 10}},
        {"NOME", {QStringLiteral("Nome"), {}, 32}},
        {"CODIGO_UNIDADE_MEDIDA", {QStringLiteral("Und"), {}, 6}},
        {"DATA_SALDO", {QStringLiteral("Data"), data, 11}},
        {"OPERACAO", {QStringLiteral("Op."), {}, 5}},
        {"ESPECIE", {QStringLiteral("Espécie"), {}, 8}},
        {"DOCUMENTO", {QStringLiteral("Documento"), {}, 12}},
        {"ORIGEM", {QStringLiteral("Origem / Destino"), {}, 32}},
        {"QUANTIDADE", {QStringLiteral("Quantidade"), quantidade, 13}},
        {"ESTOQUE_ATUAL", {QStringLiteral("Atual"), quantidade, 13}},
        {"VALOR_UNITARIO", {QStringLiteral("Unitário"), unitario, 13}},
        {"TOTAL", {QStringLiteral("Total"), quantidade, 14}},
    };
    return columns;
}

// Thirteen columns: a block row fills the first eleven (three labels and eight figures), and the
// last two are left for the total rows. The rows are built by position, so a change here must be
// made in exportMovement too.
output::TableColumns saldosColumns() {
    return {
        {QStringLiteral("Almoxarifado"), {}, 12},
        {QStringLiteral("Material"), {}, 10},
        {QStringLiteral("Nome"), {}, 32},
        {QStringLiteral("Saldo Anterior Quantidade"), figura, 14},
        {QStringLiteral("Saldo Anterior Valor"), figura, 14},
        {QStringLiteral("Entradas Quantidade"), figura, 14},
        {QStringLiteral("Entradas Valor"), figura, 14},
        {QStringLiteral("Saídas Quantidade"), figura, 14},
        {QStringLiteral("Saídas Valor"), figura, 14},
        {QStringLiteral("Saldo Atual Quantidade"), figura, 14},
        {QStringLiteral("Saldo Atual Valor"), figura, 14},
        {QStringLiteral("Totais Quantidade"), quantidade, 14},
        {QStringLiteral("Totais Valor"), totalValor, 14},
    };
}

// Sheet "Gráfico": the value figures of each warehouse, summed from its blocks, under its chart.
output::TableColumns graficoColumns() {
    // The chart picks its columns by position: 1 is the name and 2 to 4 are the values.
    return {
        {QStringLiteral("Almoxarifado"), {}, 12},
        {QStringLiteral("Nome"), {}, 32},
        {QStringLiteral("Saldo Atual Valor"), figura, 18},
        {QStringLiteral("Entradas Valor"), figura, 18},
        {QStringLiteral("Saídas Valor"), figura, 18},
    };
}

// Running sums for one warehouse, kept as Numeric and turned into doubles only when the sheet is
// written, so rounding does not build up from block to block.
struct WarehouseFigures {
    Variant code, name;
    rtl::Numeric closing, entries, exits;
};

// After the two codes, the names follow the order in which figures() returns its values.
const QStringList balanceNames = {
    QStringLiteral("CODIGO_ALMOXARIFADO"), QStringLiteral("CODIGO_MATERIAL"),
    QStringLiteral("SALDO_ANTERIOR_QTD"),  QStringLiteral("SALDO_ANTERIOR_VALOR"),
    QStringLiteral("ENTRADAS_QTD"),        QStringLiteral("ENTRADAS_VALOR"),
    QStringLiteral("SAIDAS_QTD"),          QStringLiteral("SAIDAS_VALOR"),
    QStringLiteral("SALDO_ATUAL_QTD"),     QStringLiteral("SALDO_ATUAL_VALOR"),
};

// The balances CSV's least places: codes, then quantity and value of each pair (the ledger
// keeps quantities to four places; the report's values are money, to two or more).
const std::vector<int> balancePlaces = {0, 0, 4, 2, 4, 2, 4, 2, 4, 2};

// Returns the eight figures in the order that the "Saldos" columns and the balances CSV both rely
// on: quantity before value, from opening balance to closing balance.
std::vector<Variant> figures(const BlocoMaterial& b) {
    std::vector<Variant> values;
    for (const rtl::Numeric* n :
         {&b.saldoAnteriorQtd, &b.saldoAnteriorValor, &b.entradasQtd, &b.entradasValor,
          &b.saidasQtd, &b.saidasValor, &b.saldoAtualQtd, &b.saldoAtualValor})
        values.push_back(Variant::fromDouble(n->toDouble()));
    return values;
}

// A CSV file under its temporary name, written through its checked path.
struct CsvTarget {
    // The writer works on the device of `out`, so `out` is declared first: it is built before the
    // writer and destroyed after it.
    explicit CsvTarget(const QString& path) : out(path) {
        csv.emplace(out.device(), out.targetPath());
    }
    // Ends the CSV and drops its writer but keeps `out`, which commitAll still needs to put the
    // file in place.
    void finish() {
        csv->finish();
        csv.reset();
    }
    output::OutputFile out;
    std::optional<output::CsvWriter> csv;
};

} // namespace

MovementExportSummary exportMovement(data::Query& q, const std::vector<BlocoMaterial>& blocos,
                                     const MovementExportTargets& targets) {
    const int columns = q.fieldCount();
    const auto columnOf = [&q](const char* name) {
        return q.fieldByName(QString::fromLatin1(name)).index();
    };
    std::vector<int> detail;
    // Holds query column indexes in sheet order, looked up by name once instead of for each row.
    for (const DetailColumn& c : detailColumns())
        detail.push_back(columnOf(c.field));
    const int cMaterial = columnOf("CODIGO_MATERIAL");
    const int cAlmox = columnOf("CODIGO_ALMOXARIFADO");
    const int cAlmoxNome = columnOf("ALMOXARIFADO");
    const int cNome = columnOf("NOME");
    const int cTotalQtd = columnOf("TOTAL_QUANTIDADE");
    const int cTotalNotas = columnOf("TOTAL_NOTAS");
    const int cTotalEstoque = columnOf("VALOR_TOTAL_ESTOQUE");

    // Every target is opened before the first row, so a file that cannot be made costs no work.
    std::unique_ptr<output::OutputFile> bookFile;
    std::unique_ptr<output::XlsxWorkbook> book;
    // The three sheet pointers are set together or stay null together; null means that no workbook
    // was asked for, and the loop tests them for that.
    output::XlsxSheet* linhas = nullptr;
    output::XlsxSheet* saldos = nullptr;
    output::XlsxSheet* grafico = nullptr;
    std::vector<WarehouseFigures> warehouses; // in report order, one per warehouse
    if (!targets.workbook.isEmpty()) {
        bookFile = std::make_unique<output::OutputFile>(targets.workbook);
        book = std::make_unique<output::XlsxWorkbook>(*bookFile);
        output::TableColumns header;
        for (const DetailColumn& c : detailColumns())
            header.push_back(c.column);
        linhas = &book->addSheet(QStringLiteral("Movimentação"), header);
        saldos = &book->addSheet(QStringLiteral("Saldos"), saldosColumns());
        grafico = &book->addSheet(QStringLiteral("Gráfico"), graficoColumns());
    }
    std::unique_ptr<CsvTarget> movementCsv;
    if (!targets.movementCsv.isEmpty()) {
        movementCsv = std::make_unique<CsvTarget>(targets.movementCsv);
        movementCsv->csv->setRawTexts(targets.rawCsv);
        QStringList names;
        for (int c = 0; c < columns; ++c)
            names << q.field(c).name();
        movementCsv->csv->writeHeader(names);
    }
    std::unique_ptr<CsvTarget> balancesCsv;
    if (!targets.balancesCsv.isEmpty()) {
        balancesCsv = std::make_unique<CsvTarget>(targets.balancesCsv);
        balancesCsv->csv->writeHeader(balanceNames);
        balancesCsv->csv->setColumnPlaces(balancePlaces);
    }

    MovementExportSummary summary;
    std::size_t nextBlock = 0;
    // Both buffers get their size once and are overwritten for each row.
    std::vector<Variant> values(static_cast<std::size_t>(columns));
    std::vector<Variant> line(detail.size());
    report::Progress progress;
    progress.stage = report::Progress::Stage::Writing;
    // A forward-only query reports -1 rows in total, since its rows are not counted ahead of the
    // pass.
    progress.totalRows = q.forwardOnly() ? -1 : q.recordCount();
    // Read forward once: a row is written when the next one (or the end) tells which groups
    // it closes.
    q.first();
    for (long long r = 0; !q.eof(); ++r) {
        for (int c = 0; c < columns; ++c)
            values[static_cast<std::size_t>(c)] = q.field(c).value();
        // Reads the copied row, not the query. After q.next() the query stands on the following
        // row, while this still gives the row whose groups are closing.
        const auto at = [&](int c) -> const Variant& {
            return values[static_cast<std::size_t>(c)];
        };
        if (linhas) {
            for (std::size_t i = 0; i < detail.size(); ++i)
                line[i] = at(detail[i]);
            linhas->writeRow(line);
        }
        if (movementCsv)
            movementCsv->csv->writeRow(values);
        ++summary.detailLines;

        // Groups close as the report closes them: the material when its code or the
        // warehouse changes, the warehouse when its code changes.
        q.next();
        const bool last = q.eof();
        // At the end of the query `last` decides alone, so no field is read past the last row.
        const bool almoxFecha = last || !(q.field(cAlmox).value() == at(cAlmox));
        // A warehouse change closes the material even if its code stays the same: material 5 in
        // warehouse 1 followed by material 5 in warehouse 2 makes two blocks.
        const bool materialFecha = almoxFecha || !(q.field(cMaterial).value() == at(cMaterial));
        if (materialFecha) {
            // The size is tested first, so running out of blocks raises this error instead of
            // reading past the list. Nothing has been put in place yet at this point.
            if (nextBlock >= blocos.size() ||
                blocos[nextBlock].material != at(cMaterial).toInt64() ||
                blocos[nextBlock].almoxarifado != at(cAlmox).toInt64())
                throw rtl::Error(QStringLiteral(
                    "The report's blocks do not match its rows: generate the report again"));
            const BlocoMaterial& b = blocos[nextBlock++];
            ++summary.blocks;
            std::vector<Variant> f = figures(b);
            if (saldos) {
                std::vector<Variant> row{at(cAlmox), at(cMaterial), at(cNome)};
                row.insert(row.end(), f.begin(), f.end());
                saldos->writeRow(row);
            }
            if (grafico) {
                // Comparing with the last entry is enough because the rows of a warehouse follow
                // one another; a code that came back later would start a second entry.
                if (warehouses.empty() || !(warehouses.back().code == at(cAlmox)))
                    warehouses.push_back({at(cAlmox), at(cAlmoxNome), {}, {}, {}});
                warehouses.back().closing += b.saldoAtualValor;
                warehouses.back().entries += b.entradasValor;
                warehouses.back().exits += b.saidasValor;
            }
            if (balancesCsv) {
                std::vector<Variant> row{at(cAlmox), at(cMaterial)};
                row.insert(row.end(), f.begin(), f.end());
                balancesCsv->csv->writeRow(row);
            }
        }
        // A closing warehouse has also closed its material above, so the total row lands below the
        // last block of that warehouse.
        if (almoxFecha && saldos) {
            // Cells not set here stay empty. Cell 2 is the name column, and 11 and 12 are the two
            // total columns.
            std::vector<Variant> row(13);
            row[0] = at(cAlmox);
            row[2] = Variant::fromUString(QStringLiteral("Totais ") + at(cAlmoxNome).toString());
            row[11] = at(cTotalQtd);
            row[12] = at(cTotalNotas);
            saldos->writeRow(row, RowStyle::Total);
        }
        if (last)
            summary.totalStockValue = at(cTotalEstoque).toDouble();
        // Reports at the first row, then every 1024 rows and at the end: 2500 rows give notices at
        // 1, 1025, 2049 and 2500.
        if ((r & 1023) == 0 || last) {
            progress.rows = r + 1;
            report::notifyProgress(progress);
        }
    }
    // With no rows in the query the loop never runs, and this line shows a total of zero.
    if (saldos) {
        std::vector<Variant> row(13);
        row[2] = Variant::fromUString(QStringLiteral("Valor Total"));
        row[12] = Variant::fromDouble(summary.totalStockValue);
        saldos->writeRow(row, RowStyle::Total);
    }
    if (grafico) {
        for (const WarehouseFigures& w : warehouses)
            grafico->writeRow({w.code, w.name, Variant::fromDouble(w.closing.toDouble()),
                               Variant::fromDouble(w.entries.toDouble()),
                               Variant::fromDouble(w.exits.toDouble())});
        grafico->insertColumnChart(QStringLiteral("Estoque por almoxarifado"), 1, {2, 3, 4});
    }

    // All complete before any is put in place.
    if (book)
        book->close();
    if (movementCsv)
        movementCsv->finish();
    if (balancesCsv)
        balancesCsv->finish();
    // Targets that were not asked for are passed as null. An error thrown before this call leaves
    // no target put in place.
    output::commitAll({bookFile.get(), movementCsv ? &movementCsv->out : nullptr,
                       balancesCsv ? &balancesCsv->out : nullptr});
    return summary;
}

// Without rows there is no current record to read, so the total is given as 0 and the field is not
// touched.
void notifyPrinted(data::Query& relatorio, int pages) {
    report::Progress done;
    done.stage = report::Progress::Stage::Finished;
    done.pages = pages;
    done.rows = relatorio.recordCount();
    done.totalRows = done.rows;
    // Every row carries the stock's total value: the current one will do.
    done.grandTotal =
        done.rows > 0
            ? relatorio.fieldByName(QStringLiteral("VALOR_TOTAL_ESTOQUE")).value().toDouble()
            : 0.0;
    report::notifyProgress(done);
}

} // namespace korva
