// A report run from a request to a file, on the same report object the window prints.
#include "report_movement/movement_file.h"

#include "platform/report/report.h"
#include "platform/rtl/formatting.h"
#include "report_movement/movement_report.h"
#include "session/routines.h"

namespace korva {

namespace {

// Runs the movement report without its window, from a request to finished files. It checks the
// right and the request, looks up names for the header texts, then opens, generates and writes the
// report. Refusals are thrown before the report object is made, so they leave no output behind.
const QString todos = QStringLiteral("< todos >");

QString codigo(std::int64_t value) {
    return rtl::formatFloat(QStringLiteral("0"), static_cast<double>(value));
}

QString dia(const QDate& date) {
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

// Takes the request by value because a chosen material overwrites its family and clears its
// groups.
void writeMovementReport(MovementRequest request, const MovementFiles& files) {
    if (!VerificaAcesso(QStringLiteral("print"), QStringLiteral("F_Relatorio_Movimentacao")))
        throw MovementNotAllowed(
            QStringLiteral("Sem acesso à impressão do relatório de movimentação."));
    // Equal dates pass and give a report of one day.
    if (!request.dataInicial.isValid() || !request.dataFinal.isValid() ||
        request.dataInicial > request.dataFinal)
        throw MovementRefused(QStringLiteral("A data inicial é posterior à data final."));

    MovementHeader header;
    header.periodo = dia(request.dataInicial) + QStringLiteral(" a ") + dia(request.dataFinal);
    QString material = todos;
    // Code 0 stands for all, here and for the family and warehouse below.
    if (request.material != 0) {
        material = nomeMaterial(request.material);
        if (material.isEmpty())
            throw MovementRefused(QStringLiteral("Material Inválido"));
        // As in the window: the material's family, and no groups.
        request.familia = static_cast<std::int32_t>(familiaDoMaterial(request.material));
        request.grupos.clear();
    }
    QString familia = todos;
    // Groups are accepted only with a family. A request for one material cannot fail on that, as
    // its groups were cleared above.
    if (request.familia != 0) {
        familia = nomeFamilia(request.familia);
        if (familia.isEmpty())
            throw MovementRefused(QStringLiteral("Familia Inválido"));
    } else if (!request.grupos.isEmpty()) {
        throw MovementRefused(QStringLiteral("Grupos só podem ser escolhidos numa família."));
    }
    header.material =
        codigo(request.material) + QStringLiteral(" - ") + material + QStringLiteral(" ");
    header.almoxarifado =
        codigo(request.almoxarifado) + QStringLiteral(" - ") +
        (request.almoxarifado == 0 ? todos : nomeAlmoxarifado(request.almoxarifado));
    header.familia = codigo(request.familia) + QStringLiteral(" - ") + familia;
    QStringList grupos;
    // Groups 3 and 7 give the header text "3, 7".
    for (const std::int32_t grupo : request.grupos)
        grupos << QString::number(grupo);
    header.grupos =
        grupos.isEmpty() ? QStringLiteral("- < todos >") : grupos.join(QStringLiteral(", "));

    MovementReport relatorio;
    relatorio.extra.balancesCsv = files.balances;
    relatorio.extra.rawCsv = files.rawCsv;
    relatorio.open(request, header);
    report::Report& r = relatorio.ppReport1();
    r.generate();
    // The page count is known only after generate(), so the full range from page 1 is taken here.
    relatorio.escreveArquivo(files.output, 1, r.pages().pageCount());
    // Comes last, so the observer hears of a finished report only if the writing did not throw.
    notifyPrinted(relatorio.run().relatorio(), r.pages().pageCount());
}

} // namespace korva
