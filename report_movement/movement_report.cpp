// The stock movement report's events and its files.
#include "report_movement/movement_report.h"

#include "platform/data/query.h"
#include "platform/output/output_file.h"
#include "platform/report/devices.h"
#include "platform/report/layout.h"
#include "platform/report/report.h"
#include "platform/report_data/query_dataset.h"
#include "platform/rtl/formatting.h"
#include "session/routines.h"

#include <QFileInfo>

namespace korva {

namespace {

const QColor sombreado(235, 235, 235);

// The value becomes a double just here, for display; the block in the run keeps its exact
// decimals, which is what exportMovement receives.
QString figura(const rtl::Numeric& value) {
    return rtl::formatFloat(QStringLiteral("##,###,###,##0.00"), value.toDouble());
}

} // namespace

// run_ is declared before ppBDEPipeline1 in the class, so the query exists when the dataset takes
// it; on destruction the report goes first, then the dataset, then the run. Keep that member
// order.
MovementReport::MovementReport()
    : ppBDEPipeline1(std::make_unique<report::QueryDataset>(run_.relatorio())),
      ppReport1_(std::make_unique<report::Report>(
          report::loadLayout(QStringLiteral(":/forms/relatorio_movimentacao_report.json")))) {
    report::Report& r = *ppReport1_;
    r.setDataset(ppBDEPipeline1.get());
    // Handlers run inside the generator: their exceptions end the generation and go where the
    // generation was asked from.
    r.setBeforeGenerate([this] { ppReport1BeforePrint(); });
    r.setBeforePrint(QStringLiteral("ppDetailBand1"), [this] { ppDetailBand1BeforePrint(); });
    r.setAfterPrint(QStringLiteral("ppDetailBand1"), [this] { ppDetailBand1AfterPrint(); });
    r.setBeforePrint(QStringLiteral("ppGroupFooterBand2"),
                     [this] { ppGroupFooterBand2BeforePrint(); });
    // Lets a print that ends in a file go through escreveArquivo, which picks the format from the
    // path's extension.
    r.setFileWriter(
        [this](const QString& path, int from, int to) { return escreveArquivo(path, from, to); });
    r.setFileTypes({QStringLiteral("pdf"), QStringLiteral("xlsx"), QStringLiteral("csv")});
}

MovementReport::~MovementReport() = default;

void MovementReport::open(const MovementRequest& request, const MovementHeader& header) {
    report::Report& r = *ppReport1_;
    r.component(QStringLiteral("ppShape2")).fillColor = sombreado;
    r.component(QStringLiteral("ppShape1")).fillColor = sombreado;
    r.component(QStringLiteral("ppLabelPeriodo")).caption = header.periodo;
    r.component(QStringLiteral("ppLabelMaterial")).caption = header.material;
    r.component(QStringLiteral("ppLabelAlmox")).caption = header.almoxarifado;
    r.component(QStringLiteral("ppLabelFamilia")).caption = header.familia;
    r.component(QStringLiteral("ppLabelGrupo")).caption = header.grupos;
    run_.open(request);
}

bool MovementReport::escreveArquivo(const QString& path, int from, int to) {
    const QString extension = QFileInfo(path).suffix().toLower();
    // A copy, so that the path set below does not stay in extra and get written again by the next
    // call.
    MovementExportTargets targets = extra;
    // These two formats are written from the query and the blocks, not from the pages, so from and
    // to have no effect on them.
    if (extension == QLatin1String("xlsx") || extension == QLatin1String("csv")) {
        (extension == QLatin1String("xlsx") ? targets.workbook : targets.movementCsv) = path;
        exportMovement(run_.relatorio(), run_.blocos(), targets);
        return true;
    }
    // Pages: the file is complete before it is put in place, the block figures (if asked)
    // before that.
    output::OutputFile out(path);
    // from counts pages from 1 and writePng from 0: a range starting at page 3 gives index 2.
    if (extension == QLatin1String("png"))
        report::writePng(ppReport1_->pages(), from - 1, out);
    else
        report::writePdf(ppReport1_->pages(), out, from, to);
    if (!targets.balancesCsv.isEmpty())
        exportMovement(run_.relatorio(), run_.blocos(), targets);
    out.commit();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Events

void MovementReport::ppReport1BeforePrint() {
    // A generation can be repeated on the same open run, so the shading phase and the blocks start
    // over; otherwise a second pass would append its blocks to those of the first and the exports
    // would hold them twice.
    x = 1;
    run_.clearBlocos();
    report::Component& logo = ppReport1_->component(QStringLiteral("ppImage2"));
    if (logo.visible && logo.tag == 0) {
        // Marked before the lookup, so a company without a logo is not asked for it again at the
        // next generation.
        logo.tag = 1;
        if (std::optional<QImage> bitmap = LogotipoEmpresa())
            logo.picture = *bitmap;
    }
}

void MovementReport::ppDetailBand1BeforePrint() {
    // With x starting at 1, rows 1, 3 and 5 stay plain and rows 2, 4 and 6 are shaded.
    ppReport1_->component(QStringLiteral("ppShape2")).visible = x == 2;
}

void MovementReport::ppDetailBand1AfterPrint() {
    x = x == 1 ? 2 : 1;
}

void MovementReport::ppGroupFooterBand2BeforePrint() {
    report::Report& r = *ppReport1_;
    const auto campo = [&r](const char* name) { return r.field(QString::fromLatin1(name)); };
    // Runs the block queries for the codes in the report's current fields. The reference points
    // into the run's vector, so it is used at once and not kept past the next bloco call.
    const BlocoMaterial& b =
        run_.bloco(static_cast<std::int32_t>(campo("CODIGO_MATERIAL").toInt64()),
                   static_cast<std::int32_t>(campo("CODIGO_ALMOXARIFADO").toInt64()),
                   campo("CODIGO_EMPRESA").toDouble());
    const auto label = [&r](const char* name) -> QString& {
        return r.component(QString::fromLatin1(name)).caption;
    };
    label("ppLabel23") = figura(b.saldoAnteriorQtd);
    label("ppLabel27") = figura(b.saldoAnteriorValor);
    label("ppLabel24") = figura(b.entradasQtd);
    label("ppLabel28") = figura(b.entradasValor);
    label("ppLabel25") = figura(b.saidasQtd);
    label("ppLabel29") = figura(b.saidasValor);
    label("ppLabel26") = figura(b.saldoAtualQtd);
    label("ppLabel30") = figura(b.saldoAtualValor);
}

} // namespace korva
