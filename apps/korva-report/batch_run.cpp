// The request korva-report sends the module, and the answers it gives the module's dialogs.
#include "apps/korva-report/batch_run.h"

#include "platform/rtl/datetime.h"
#include "platform/rtl/text.h"
#include "platform/ui/form.h"

#include <QLabel>
#include <QPlainTextEdit>

namespace korva::batch {

// The first text is kept and later ones are ignored, so a failed run is explained by what went
// wrong first. The dialog itself is answered by the scripted base class.
ui::ModalResult BatchMessageService::showMessage(const ui::MessageRequest& request) {
    // The module's texts may be literals in its memory: keep copies that outlive its unload.
    if (message_.isEmpty())
        message_ = rtl::ownedCopy(request.text);
    return ScriptedMessageService::showMessage(request);
}

ui::ModalResult BatchMessageService::runModal(ui::Form& form) {
    // The error dialog: its message text first (the memo), else its labels.
    const ui::ModalResult result = ScriptedMessageService::runModal(form);
    // Checked after the form has run: if a message was kept before or during the run, the form's
    // own texts are not read.
    if (message_.isEmpty()) {
        // Memos come first, labels only when no memo has text, and the window title when neither
        // has. Blank texts are skipped and the rest trimmed and joined: labels "Erro" and " Sem
        // saldo " give "Erro Sem saldo".
        QStringList texts;
        for (const QPlainTextEdit* memo : form.findChildren<QPlainTextEdit*>())
            if (!memo->toPlainText().trimmed().isEmpty())
                texts << memo->toPlainText().trimmed();
        if (texts.isEmpty())
            for (const QLabel* label : form.findChildren<QLabel*>())
                if (!label->text().trimmed().isEmpty())
                    texts << label->text().trimmed();
        message_ =
            rtl::ownedCopy(texts.isEmpty() ? form.windowTitle() : texts.join(QLatin1Char(' ')));
    }
    return result;
}

KorvaPedidoRelatorio reportRequest(const ReportOptions& options, const QString& output,
                                   const QString& balances, RequestBuffers& buffers) {
    // The buffers are filled before the request takes pointers into them. Changing them afterwards
    // could move their storage and leave the request pointing at freed memory.
    buffers.output = output.toUtf8();
    buffers.balances = balances.toUtf8();
    buffers.groups.assign(options.groups.begin(), options.groups.end());
    // The braces zero the whole structure, so a field not set below is 0 or null.
    KorvaPedidoRelatorio request{};
    request.tamanho = sizeof(KorvaPedidoRelatorio);
    request.dataInicial = rtl::DateTime::fromQDate(options.from).days();
    request.dataFinal = rtl::DateTime::fromQDate(options.to).days();
    request.material = options.material;
    request.almoxarifado = options.warehouse;
    request.familia = options.family;
    request.grupos = buffers.groups.data();
    request.quantidadeGrupos = static_cast<int>(buffers.groups.size());
    // Entries become 'E', exits 'S' and any other kind 'T'.
    request.operacao = options.kind == ReportOptions::Kind::Entries ? 'E'
                       : options.kind == ReportOptions::Kind::Exits ? 'S'
                                                                    : 'T';
    request.custoMedio = options.averageCost ? 1 : 0;
    request.arquivo = buffers.output.constData();
    // No balances file is passed as a null pointer, not as an empty string.
    request.arquivoSaldos = balances.isEmpty() ? nullptr : buffers.balances.constData();
    request.csvBruto = options.rawCsv ? 1 : 0;
    return request;
}

} // namespace korva::batch
