// The module's application object: its windows, exception handler, form factory and messages.
#pragma once

#include "platform/ui/message_service.h"

#include <QObject>
#include <QPointer>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace korva::ui {

class Form;

/// The application object of one module, not Qt's QApplication (which the host or the test
/// program creates and which must exist first). There is at most one at a time; current()
/// finds it, and the event guard sends errors to it.
///
/// It owns the top-level windows made through it: they are destroyed, newest first, with it
/// unless released or deleted before. Before an exception handler is installed, an error is
/// shown in the standard error box (error icon, OK, the message as text) through the message
/// service; after, the handler gets it. Dialogs that wait for the user go through messages(),
/// which tests and batch runs replace with a scripted service.
class Application : public QObject {
    Q_OBJECT
public:
    using ExceptionHandler = std::function<void(const std::exception&)>;

    Application();
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    /// The application object that exists, or null.
    static Application* current();
    /// The text shown for an exception that is not a std::exception.
    static QString unknownExceptionText();

    /// The caption of the standard error box and of message dialogs without one.
    QString title() const { return title_; }
    void setTitle(const QString& title) { title_ = title; }

    /// Installs the handler that gets every exception the guard passes on; an empty function
    /// brings the standard error box back.
    void setExceptionHandler(ExceptionHandler handler) { handler_ = std::move(handler); }
    bool hasExceptionHandler() const { return static_cast<bool>(handler_); }

    /// Routes `error` to the installed handler or the standard error box. An exception that
    /// the handler itself raises is shown in the standard error box (the silent abort: nothing).
    void handleException(const std::exception& error) noexcept;
    /// Shows `text` in the standard error box.
    void showStandardError(const QString& text) noexcept;

    MessageService& messages() { return *messages_; }
    /// Replaces the message service and returns the previous one.
    std::unique_ptr<MessageService> setMessageService(std::unique_ptr<MessageService> service);
    /// A message dialog with the application's title as caption.
    ModalResult showMessage(MessageKind kind, const QString& text,
                            std::vector<ModalResult> buttons = {ModalResult::Ok});

    /// The form factory: constructs a T, makes it owned, stores it in `globalRef` and only
    /// then runs its creation handler. A constructor that throws leaves `globalRef` untouched.
    template <class T, class... Args> T* createForm(T*& globalRef, Args&&... args) {
        auto* form = new T(std::forward<Args>(args)...);
        adopt(form);
        globalRef = form;
        runCreate(form);
        return form;
    }
    /// Direct construction of an owned window, hidden, with its creation handler run; no
    /// global reference is involved.
    template <class T, class... Args> T* constructForm(Args&&... args) {
        auto* form = new T(std::forward<Args>(args)...);
        adopt(form);
        runCreate(form);
        return form;
    }

    /// Takes ownership of a top-level window.
    void adopt(Form* form);
    /// The windows owned and still alive, oldest first.
    std::vector<Form*> forms() const;
    /// Destroys `form` once the events already queued for it have been handled.
    void release(Form* form);
    /// Handles the pending events of the event loop, then returns.
    void processMessages();

private:
    static void runCreate(Form* form);

    QString title_;
    ExceptionHandler handler_;
    std::unique_ptr<MessageService> messages_;
    std::vector<QPointer<Form>> forms_;
};

} // namespace korva::ui
