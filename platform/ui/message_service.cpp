// The interactive message service on Qt's standard dialogs.
#include "platform/ui/message_service.h"

#include "platform/ui/file_types.h"
#include "platform/ui/form.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QPrintDialog>
#include <QProgressDialog>
#include <QPushButton>
#include <optional>

namespace korva::ui {

namespace {

// Puts messages, modal runs, the printer dialog, progress and the clipboard on Qt's widgets.
// Message buttons are mapped from modal results to Qt's standard buttons and back again after the
// dialog. Long tasks run on the calling thread, so the progress window lives only by the events
// processed between slices or at updates. The base class versions of the two progress methods run
// the task with no window at all.
QMessageBox::Icon iconOf(MessageKind kind) {
    switch (kind) {
    case MessageKind::Error:
        return QMessageBox::Critical;
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Information:
        return QMessageBox::Information;
    case MessageKind::Confirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton standardButtonOf(ModalResult result) {
    switch (result) {
    case ModalResult::Ok:
        return QMessageBox::Ok;
    case ModalResult::Cancel:
        return QMessageBox::Cancel;
    case ModalResult::Abort:
        return QMessageBox::Abort;
    case ModalResult::Retry:
        return QMessageBox::Retry;
    case ModalResult::Ignore:
        return QMessageBox::Ignore;
    case ModalResult::Yes:
        return QMessageBox::Yes;
    case ModalResult::No:
        return QMessageBox::No;
    case ModalResult::None:
        break;
    }
    return QMessageBox::NoButton;
}

} // namespace

ModalResult WidgetMessageService::showMessage(const MessageRequest& request) {
    QMessageBox box(iconOf(request.kind), request.caption, request.text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    for (ModalResult r : request.buttons)
        box.addButton(standardButtonOf(r));
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    // Maps the click back by asking the box which button stands for each requested result and
    // comparing pointers.
    for (ModalResult r : request.buttons)
        if (clicked && box.button(standardButtonOf(r)) == clicked)
            return r;
    // Reached when no requested button was the one clicked: a lone Ok gives Ok, while Yes and No
    // give Cancel although it was not offered. The size test also keeps front() off an empty list.
    return request.buttons.size() == 1 && request.buttons.front() == ModalResult::Ok
               ? ModalResult::Ok
               : ModalResult::Cancel;
}

ModalResult WidgetMessageService::runModal(Form& form) {
    return form.execModal();
}

bool WidgetMessageService::runPrintDialog(QPrinter& printer, bool allowPageRange,
                                          const QStringList& fileTypes) {
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, allowPageRange);
    // The file types must be in place before exec(), which returns only when the dialog is over.
    offerFileTypes(dialog, fileTypes);
    return dialog.exec() == QDialog::Accepted;
}

bool MessageService::runProgress(const std::function<bool(QString& text)>& step) {
    QString text;
    // The text is dropped and nothing can cancel, so the loop ends only when a step reports that
    // it is done.
    while (!step(text)) {
    }
    return true;
}

bool MessageService::runUpdating(const std::function<void(const ProgressUpdate& update)>& task) {
    task([](const QString&) { return true; });
    return true;
}

namespace {

// A modal progress window with "Cancelar" whose length is not known.
void setUpProgress(QProgressDialog& dialog) {
    // Blocks input to the application's other windows, so the user cannot start something else
    // while events are processed in the middle of a task.
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setCancelButtonText(QStringLiteral("Cancelar"));
    // An empty range makes Qt show a busy indicator instead of a percentage.
    dialog.setRange(0, 0);
    dialog.setMinimumDuration(0);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.show();
}

} // namespace

bool WidgetMessageService::runUpdating(
    const std::function<void(const ProgressUpdate& update)>& task) {
    // Made at the first update: a task may ask something first (the printer dialog).
    std::optional<QProgressDialog> dialog;
    // Latched, so that once a cancel is seen each later update also returns false, even if the
    // task carries on for a while. The task must not keep the update function after it returns, as
    // it refers to these locals.
    bool cancelled = false;
    task([&](const QString& text) {
        if (!dialog) {
            dialog.emplace(QApplication::activeWindow());
            setUpProgress(*dialog);
        }
        dialog->setLabelText(text);
        // Without this the new text would not be painted and a click on the cancel button would
        // not arrive while the task holds the thread.
        QApplication::processEvents();
        cancelled = cancelled || dialog->wasCanceled();
        return !cancelled;
    });
    return !cancelled;
}

bool WidgetMessageService::runProgress(const std::function<bool(QString& text)>& step) {
    QProgressDialog dialog(QApplication::activeWindow());
    setUpProgress(dialog);
    QString text;
    for (;;) {
        const bool done = step(text);
        dialog.setLabelText(text);
        QApplication::processEvents();
        // Tested before the cancel: if the user cancels during the third slice and that slice
        // finishes the task, the result is still true.
        if (done)
            return true;
        if (dialog.wasCanceled())
            return false;
    }
}

void WidgetMessageService::setClipboardText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

QString WidgetMessageService::clipboardText() const {
    return QGuiApplication::clipboard()->text();
}

} // namespace korva::ui
