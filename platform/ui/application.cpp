// The module's application object.
#include "platform/ui/application.h"

#include "platform/rtl/errors.h"
#include "platform/ui/form.h"
#include "platform/ui/guard.h"

#include <QCoreApplication>
#include <QtGlobal>
#include <cassert>

namespace korva::ui {

namespace {
// Routes one module's errors and message dialogs, and owns the windows registered with adopt(). An
// error goes from handleException() to the installed handler, or else to showStandardError(),
// which shares the messages_ service with showMessage(). This pointer backs current(): the
// constructor sets it and the destructor clears it.
Application* g_current = nullptr;
}

Application::Application()
    : title_(QCoreApplication::applicationName()),
      messages_(std::make_unique<WidgetMessageService>()) {
    assert(g_current == nullptr && "one application object at a time");
    g_current = this;
}

// A window deleted earlier has left a null QPointer in forms_, and deleting null does nothing, so
// no window is destroyed twice.
Application::~Application() {
    // Newest first, as later windows may refer to earlier ones.
    for (auto it = forms_.rbegin(); it != forms_.rend(); ++it)
        delete it->data();
    forms_.clear();
    // Cleared after the windows are gone, so current() still works inside their destructors.
    if (g_current == this)
        g_current = nullptr;
}

Application* Application::current() {
    return g_current;
}

QString Application::unknownExceptionText() {
    return QStringLiteral("unknown exception");
}

void Application::handleException(const std::exception& error) noexcept {
    if (dynamic_cast<const rtl::SilentAbort*>(&error))
        return;
    if (!handler_) {
        showStandardError(errorMessage(error));
        return;
    }
    // Copy: the handler may replace itself while it runs.
    ExceptionHandler handler = handler_;
    // The function is noexcept, so an exception escaping from the handler would end the program.
    try {
        handler(error);
    } catch (const rtl::SilentAbort&) {
    } catch (const std::exception& failure) {
        showStandardError(errorMessage(failure));
    } catch (...) {
        showStandardError(unknownExceptionText());
    }
}

void Application::showStandardError(const QString& text) noexcept {
    try {
        messages_->showMessage({MessageKind::Error, title_, text, {ModalResult::Ok}});
    } catch (...) {
        qCritical("Cannot show the error box: %s", qPrintable(text));
    }
}

std::unique_ptr<MessageService>
Application::setMessageService(std::unique_ptr<MessageService> service) {
    assert(service);
    // After the swap `service` holds the previous service. References obtained earlier from
    // messages() still point to it and die with the returned pointer.
    std::swap(service, messages_);
    return service;
}

ModalResult Application::showMessage(MessageKind kind, const QString& text,
                                     std::vector<ModalResult> buttons) {
    return messages_->showMessage({kind, title_, text, std::move(buttons)});
}

void Application::adopt(Form* form) {
    assert(form);
    for (const auto& owned : forms_)
        if (owned == form)
            return;
    forms_.emplace_back(form);
}

std::vector<Form*> Application::forms() const {
    std::vector<Form*> alive;
    for (const auto& form : forms_)
        if (form)
            alive.push_back(form.data());
    return alive;
}

void Application::release(Form* form) {
    // The window stays in forms() until the deferred deletion runs; then its QPointer turns null
    // and forms() skips it.
    if (form)
        form->deleteLater();
}

void Application::processMessages() {
    QCoreApplication::processEvents();
}

void Application::runCreate(Form* form) {
    form->runCreate();
}

} // namespace korva::ui
