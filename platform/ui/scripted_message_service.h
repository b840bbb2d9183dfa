// A message service that answers from a script, for tests and batch runs.
#pragma once

#include "platform/ui/message_service.h"

#include <deque>
#include <functional>

namespace korva::ui {

/// Answers every dialog at once, from queues of canned answers, and records what was asked.
/// With an empty queue a message gets its first button, a modal run ends with Cancel (after its
/// Show handler ran) and the printer dialog is accepted. A modal script sees the window shown
/// and may drive it (click its buttons, type into it); a window that sets its modal result
/// during the script ends with that result unless the script returns another one.
class ScriptedMessageService : public MessageService {
public:
    using ModalScript = std::function<ModalResult(Form&)>;

    /// The answer to the next message dialog.
    void queueAnswer(ModalResult answer) { answers_.push_back(answer); }
    /// What happens during the next modal run.
    void queueModal(ModalScript script) { modalScripts_.push_back(std::move(script)); }
    /// The answer to the next printer dialog.
    void queuePrintDialog(bool accept) { printAnswers_.push_back(accept); }
    /// The next progress window is cancelled at once, before its first slice or update.
    void queueProgressCancel() { progressCancels_.push_back(true); }
    /// The next progress window runs to its end (to cancel a later one).
    void queueProgressRun() { progressCancels_.push_back(false); }

    /// Every message shown, oldest first.
    const std::vector<MessageRequest>& messages() const { return messages_; }
    /// The object names of the windows run modally, oldest first.
    const std::vector<QString>& modalRuns() const { return modalRuns_; }
    int printDialogCount() const { return printDialogs_; }
    /// The texts the progress windows showed, oldest first.
    const QStringList& progressTexts() const { return progressTexts_; }
    /// The kinds of file the last printer dialog offered.
    const QStringList& lastPrintFileTypes() const { return lastFileTypes_; }
    void clearRecord();

    ModalResult showMessage(const MessageRequest& request) override;
    ModalResult runModal(Form& form) override;
    bool runPrintDialog(QPrinter& printer, bool allowPageRange,
                        const QStringList& fileTypes) override;
    void setClipboardText(const QString& text) override { clipboard_ = text; }
    QString clipboardText() const override { return clipboard_; }
    bool runProgress(const std::function<bool(QString& text)>& step) override;
    bool runUpdating(const std::function<void(const ProgressUpdate& update)>& task) override;

private:
    bool nextProgressCancelled();

    std::deque<bool> progressCancels_;
    QStringList progressTexts_;
    std::deque<ModalResult> answers_;
    std::deque<ModalScript> modalScripts_;
    std::deque<bool> printAnswers_;
    std::vector<MessageRequest> messages_;
    std::vector<QString> modalRuns_;
    int printDialogs_ = 0;
    QStringList lastFileTypes_;
    QString clipboard_;
};

} // namespace korva::ui
