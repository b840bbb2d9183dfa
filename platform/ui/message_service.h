// The message service: message dialogs, modal runs, the printer dialog and the clipboard.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QPrinter;

namespace korva::ui {

class Form;

/// How a modal window or a message dialog ended. The values are the classic modal result codes.
enum class ModalResult : int {
    None = 0,
    Ok = 1,
    Cancel = 2,
    Abort = 3,
    Retry = 4,
    Ignore = 5,
    Yes = 6,
    No = 7,
};

/// The icon of a message dialog.
enum class MessageKind { Error, Warning, Information, Confirmation };

/// One message dialog: icon, caption, text and its buttons, in order.
struct MessageRequest {
    MessageKind kind = MessageKind::Information;
    QString caption;
    QString text;
    std::vector<ModalResult> buttons{ModalResult::Ok};
};

/// Everything that would stop and wait for the user goes through this interface, held by the
/// application object. The widget implementation shows real dialogs; a scripted one answers at
/// once, so tests and batch runs never block. No method throws.
class MessageService {
public:
    virtual ~MessageService() = default;

    /// Shows a message dialog and returns the button chosen (Cancel when it was closed without
    /// a button, or the only button when that is OK).
    virtual ModalResult showMessage(const MessageRequest& request) = 0;
    /// Runs `form` modally and returns its modal result (closing it counts as Cancel).
    virtual ModalResult runModal(Form& form) = 0;
    /// Shows the printer dialog for `printer`; true when the user accepted. `allowPageRange`
    /// offers the choice of a page range; `fileTypes` are the kinds of file (suffixes such as
    /// "pdf", "xlsx", "csv") a print to a file may write, offered by name when the user browses
    /// for the file.
    virtual bool runPrintDialog(QPrinter& printer, bool allowPageRange,
                                const QStringList& fileTypes) = 0;
    /// Replaces the clipboard's content with a Unicode text.
    virtual void setClipboardText(const QString& text) = 0;
    virtual QString clipboardText() const = 0;
    /// Runs a long task in slices: `step` does one slice, sets the text to show and returns
    /// true when the task is done. The widget service shows the text in a modal progress window
    /// with "Cancelar" and keeps the application responsive between slices. False when the user
    /// cancelled (the task is left unfinished). By default the slices run one after another.
    virtual bool runProgress(const std::function<bool(QString& text)>& step);
    /// Runs a long task that cannot be cut in slices (writing a file) at once: it calls `update`
    /// now and then with the text to show. The widget service shows the same progress window
    /// from the first call on and keeps the application responsive at each; `update` returns
    /// false once the user cancelled, and the task must then stop. False when cancelled. By
    /// default nothing is shown and nothing cancels.
    using ProgressUpdate = std::function<bool(const QString& text)>;
    virtual bool runUpdating(const std::function<void(const ProgressUpdate& update)>& task);
};

/// The interactive service: QMessageBox, QDialog::exec, QPrintDialog and the system clipboard.
class WidgetMessageService : public MessageService {
public:
    ModalResult showMessage(const MessageRequest& request) override;
    ModalResult runModal(Form& form) override;
    bool runPrintDialog(QPrinter& printer, bool allowPageRange,
                        const QStringList& fileTypes) override;
    void setClipboardText(const QString& text) override;
    QString clipboardText() const override;
    bool runProgress(const std::function<bool(QString& text)>& step) override;
    bool runUpdating(const std::function<void(const ProgressUpdate& update)>& task) override;
};

} // namespace korva::ui
