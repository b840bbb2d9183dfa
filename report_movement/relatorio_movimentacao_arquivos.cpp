// The movement report window printed to a file: PDF, workbook, CSV or an image, by extension.
#include "platform/output/output_file.h"
#include "platform/report/devices.h"
#include "platform/report/report.h"
#include "report_movement/movement_export.h"
#include "report_movement/relatorio_movimentacao.h"

#include <QFileInfo>
#include <QVariant>

namespace korva {

bool TF_Relatorio_Movimentacao::escreveArquivo(const QString& path, int from, int to) {
    const QString extension = QFileInfo(path).suffix().toLower();
    MovementExportTargets targets;
    targets.balancesCsv = property("arquivoSaldos").toString();
    targets.rawCsv = property("csvBruto").toBool();
    if (extension == QLatin1String("xlsx") || extension == QLatin1String("csv")) {
        (extension == QLatin1String("xlsx") ? targets.workbook : targets.movementCsv) = path;
        exportMovement(*Q_Relatorio_, blocos_, targets);
        return true;
    }
    // Pages: the file is complete before it is put in place, the block figures (if asked)
    // before that.
    output::OutputFile out(path);
    if (extension == QLatin1String("png"))
        report::writePng(ppReport1_->pages(), from - 1, out.temporaryPath());
    else
        report::writePdf(ppReport1_->pages(), out.temporaryPath(), from, to);
    if (!targets.balancesCsv.isEmpty())
        exportMovement(*Q_Relatorio_, blocos_, targets);
    out.commit();
    return true;
}

} // namespace korva
