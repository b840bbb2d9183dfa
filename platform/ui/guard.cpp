// The event guard: the silent abort, errors and foreign exceptions each take their route.
#include "platform/ui/guard.h"

#include "platform/rtl/errors.h"
#include "platform/ui/application.h"

#include <QtGlobal>

namespace korva::ui {

namespace {

// Stops exceptions at the edge of a handler and turns them into a false result. Errors go to the
// application object when one exists and to Qt's critical log otherwise; the silent abort is
// reported nowhere.
void reportError(const std::exception& error) noexcept {
    if (Application* app = Application::current())
        app->handleException(error);
    else
        qCritical("Unhandled error: %s", error.what());
}

void reportUnknown() noexcept {
    if (Application* app = Application::current())
        app->showStandardError(Application::unknownExceptionText());
    else
        qCritical("Unhandled unknown exception");
}

} // namespace

bool guard(const std::function<void()>& handler) noexcept {
    try {
        handler();
        return true;
    } catch (const rtl::SilentAbort&) {
    } catch (const std::exception& error) {
        reportError(error);
    } catch (...) {
        reportUnknown();
    }
    return false;
}

QString errorMessage(const std::exception& error) {
    // The cast reaches the error's own message and avoids a detour through what() and UTF-8.
    if (const auto* own = dynamic_cast<const rtl::Error*>(&error))
        return own->message();
    return QString::fromUtf8(error.what());
}

} // namespace korva::ui
