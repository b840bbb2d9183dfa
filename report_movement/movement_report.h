// The stock movement report without its window: the layout, its event handlers and the run they
// read. The window and a run without a display print through the same object.
#pragma once

#include "report_movement/movement_export.h"
#include "report_movement/movement_run.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace korva {

namespace report {
class QueryDataset;
class Report;
} // namespace report

/// The filters as the report's header names them.
struct MovementHeader {
    QString periodo;
    QString material;
    QString almoxarifado;
    QString familia;
    QString grupos;
};

/// The report, its dataset and its events. While it generates, its events shade every second
/// detail line, load the company logo once, and compute each material's balance block through
/// the run (never from a window's fields).
class MovementReport {
public:
    MovementReport();
    ~MovementReport();
    MovementReport(const MovementReport&) = delete;
    MovementReport& operator=(const MovementReport&) = delete;

    /// Fills the header and opens the run of `request`; the report is then ready to generate.
    void open(const MovementRequest& request, const MovementHeader& header);

    report::Report& ppReport1() { return *ppReport1_; }
    MovementRun& run() { return run_; }

    /// Writes the report to `path` by its extension: .xlsx and .csv through the exports, .png
    /// the first page of the range, anything else PDF (pages `from` to `to`); `extra` names
    /// further exports of the same run (the block figures), written with it.
    bool escreveArquivo(const QString& path, int from, int to);
    MovementExportTargets extra;

    /// Phase of the detail-line shading: 1 or 2.
    std::int32_t x = 1;

    void ppReport1BeforePrint();
    void ppDetailBand1BeforePrint();
    void ppDetailBand1AfterPrint();
    void ppGroupFooterBand2BeforePrint();

private:
    MovementRun run_;
    std::unique_ptr<report::QueryDataset> ppBDEPipeline1;
    std::unique_ptr<report::Report> ppReport1_;
};

} // namespace korva
