// Scripted answers for message dialogs, modal runs and the printer dialog.
#include "platform/ui/scripted_message_service.h"

#include "platform/ui/form.h"

namespace korva::ui {

// Stands in for real dialogs: a call records what was asked, takes the front entry of the matching
// queue and falls back to a default when that queue is empty. Both progress runners draw on one
// queue, so their entries must be queued in the order the windows will open. Clearing the record
// leaves queued answers in place.
void ScriptedMessageService::clearRecord() {
    messages_.clear();
    modalRuns_.clear();
    printDialogs_ = 0;
    progressTexts_.clear();
}

bool ScriptedMessageService::nextProgressCancelled() {
    if (progressCancels_.empty())
        return false;
    const bool cancelled = progressCancels_.front();
    progressCancels_.pop_front();
    return cancelled;
}

bool ScriptedMessageService::runUpdating(
    const std::function<void(const ProgressUpdate& update)>& task) {
    const bool cancelled = nextProgressCancelled();
    bool updated = false;
    task([&](const QString& text) {
        progressTexts_ << text;
        updated = true;
        return !cancelled;
    });
    // A task that sent no update counts as finished even if cancelled, because it never received
    // the false that tells it to stop.
    return !(cancelled && updated);
}

bool ScriptedMessageService::runProgress(const std::function<bool(QString& text)>& step) {
    if (nextProgressCancelled())
        return false;
    for (;;) {
        QString text;
        const bool done = step(text);
        // Recorded before the done test, so the last slice's text is kept too.
        progressTexts_ << text;
        if (done)
            return true;
    }
}

ModalResult ScriptedMessageService::showMessage(const MessageRequest& request) {
    messages_.push_back(request);
    if (!answers_.empty()) {
        ModalResult answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    return request.buttons.empty() ? ModalResult::Ok : request.buttons.front();
}

ModalResult ScriptedMessageService::runModal(Form& form) {
    modalRuns_.push_back(form.objectName());
    ModalScript script;
    if (!modalScripts_.empty()) {
        // Taken off the queue before it runs: a script that opens another modal window then gets
        // the next entry, not its own again.
        script = std::move(modalScripts_.front());
        modalScripts_.pop_front();
    }
    return form.runScriptedModal(script);
}

bool ScriptedMessageService::runPrintDialog(QPrinter& /*printer*/, bool /*allowPageRange*/,
                                            const QStringList& fileTypes) {
    lastFileTypes_ = fileTypes;
    ++printDialogs_;
    if (printAnswers_.empty())
        return true;
    bool accept = printAnswers_.front();
    printAnswers_.pop_front();
    return accept;
}

} // namespace korva::ui
