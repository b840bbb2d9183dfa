// Filling the report window's filters and printing it to a file, as a user would.
#include "apps/korva-report/batch_run.h"

#include "platform/rtl/text.h"
#include "platform/ui/code_edit.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/form.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinter>

namespace korva::batch {

BatchMessageService::BatchMessageService(ReportOptions options, QString printPath,
                                         QString balancesPath)
    : options_(std::move(options)), printPath_(std::move(printPath)),
      balancesPath_(std::move(balancesPath)) {}

QString BatchMessageService::reportWindowName() {
    return QStringLiteral("F_Relatorio_Movimentacao");
}

ui::ModalResult BatchMessageService::showMessage(const ui::MessageRequest& request) {
    // The module's texts may be literals in its memory: keep copies that outlive its unload.
    if (message_.isEmpty() && (filling_ || printing_)) {
        message_ = rtl::ownedCopy(request.text);
        outcome_ = filling_ ? Outcome::Refused : Outcome::Failed;
    } else if (message_.isEmpty()) {
        message_ = rtl::ownedCopy(request.text);
    }
    return ScriptedMessageService::showMessage(request);
}

ui::ModalResult BatchMessageService::runModal(ui::Form& form) {
    if (form.objectName() == reportWindowName() && outcome_ == Outcome::NotRun) {
        queueModal([this](ui::Form& window) { return drive(window); });
        return ScriptedMessageService::runModal(form);
    }
    // Any other window (the error dialog) means the run failed: keep what it says once shown,
    // its message text first (the error dialog's memo), else its labels.
    const ui::ModalResult result = ScriptedMessageService::runModal(form);
    if (message_.isEmpty()) {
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
    if (outcome_ != Outcome::Refused)
        outcome_ = filling_ ? Outcome::Refused : Outcome::Failed;
    return result;
}

bool BatchMessageService::runPrintDialog(QPrinter& printer, bool allowPageRange,
                                         const QStringList& fileTypes) {
    ScriptedMessageService::runPrintDialog(printer, allowPageRange, fileTypes);
    printer.setPrintRange(QPrinter::AllPages);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printPath_);
    printed_ = true;
    return true;
}

ui::ModalResult BatchMessageService::drive(ui::Form& window) {
    filling_ = true;
    const bool filled = fillFilters(window);
    filling_ = false;
    if (!filled || outcome_ == Outcome::Refused) {
        outcome_ = Outcome::Refused;
        return ui::ModalResult::Cancel;
    }
    // The window offers Print only to a user with the print right on it.
    auto* imprime = window.component<QAbstractButton>(QStringLiteral("B_Imprime"));
    if (!imprime->isEnabled()) {
        outcome_ = Outcome::Refused;
        message_ = QStringLiteral("the user %1 has no access to print the stock movement report")
                       .arg(options_.session.user);
        return ui::ModalResult::Cancel;
    }
    if (!balancesPath_.isEmpty())
        window.setProperty("arquivoSaldos", balancesPath_);
    if (options_.rawCsv)
        window.setProperty("csvBruto", true);
    printing_ = true;
    imprime->click();
    printing_ = false;
    if (outcome_ == Outcome::NotRun) {
        outcome_ = printed_ ? Outcome::Printed : Outcome::Failed;
        if (!printed_)
            message_ = QStringLiteral("the report window printed nothing");
    }
    return ui::ModalResult::Ok;
}

bool BatchMessageService::fillFilters(ui::Form& window) {
    // Each control is entered, set and left: leaving runs the window's exit handling, exactly
    // as when a user tabs out of it. A message from it refuses the run.
    auto leave = [&] {
        window.setActiveControl(nullptr);
        return outcome_ != Outcome::Refused;
    };
    auto date = [&](const char* name, const QDate& value) {
        auto* edit = window.component<ui::DateEdit>(QLatin1String(name));
        window.setActiveControl(edit);
        edit->setDate(value);
        return leave();
    };
    auto code = [&](const char* name, int value) {
        auto* edit = window.component<ui::CodeEdit>(QLatin1String(name));
        if (!edit->isEnabled())
            return true;
        window.setActiveControl(edit);
        edit->setValue(value);
        return leave();
    };
    if (!date("Edit_Data_Inicial", options_.from) || !date("Edit_Data_Final", options_.to))
        return false;
    if (!code("Edit_Material", options_.material) || !code("Edit_Almoxarifado", options_.warehouse))
        return false;
    if (options_.material == 0 && !code("Edit_Familia", options_.family))
        return false;
    if (!options_.groups.isEmpty()) {
        auto* memo = window.component<QWidget>(QStringLiteral("MemoGrupo"));
        if (!memo->isEnabled()) {
            message_ = QStringLiteral("the groups cannot be chosen for this family");
            return false;
        }
        QStringList lines;
        for (const int group : options_.groups)
            lines << QString::number(group);
        window.setActiveControl(memo);
        memo->setProperty("plainText", lines.join(QLatin1Char('\n')));
        if (!leave())
            return false;
    }
    const char* radio = options_.kind == ReportOptions::Kind::Entries ? "RB_Entradas"
                        : options_.kind == ReportOptions::Kind::Exits ? "RB_Saidas"
                                                                      : "RB_Todos";
    window.component<QAbstractButton>(QLatin1String(radio))->setChecked(true);
    window.component<QAbstractButton>(QStringLiteral("ckbCustoMedio"))
        ->setChecked(options_.averageCost);
    return true;
}

} // namespace korva::batch
