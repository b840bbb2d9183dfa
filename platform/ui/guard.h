// The one guard through which every event handler runs.
#pragma once

#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <utility>

namespace korva::ui {

/// Runs `handler` and lets no exception out of it:
/// - the silent abort ends it quietly;
/// - any std::exception (rtl::Error and its kin included) goes to the application object,
///   which hands it to its installed exception handler or shows the standard error box;
/// - anything else is shown in the standard error box as "unknown exception" and never
///   reaches the installed handler.
/// Returns true when the handler returned normally. Guards nest: a handler that triggers
/// another guarded handler directly sees that one's exception handled inside it.
bool guard(const std::function<void()>& handler) noexcept;

/// Connects `signal` of `sender` to `slot` so that the slot runs through the guard. The
/// connection ends with `context`.
template <class Sender, class Signal, class Slot>
QMetaObject::Connection connectGuarded(const Sender* sender, Signal signal, const QObject* context,
                                       Slot slot) {
    return QObject::connect(sender, signal, context, [slot = std::move(slot)](auto&&... args) {
        guard([&] { slot(std::forward<decltype(args)>(args)...); });
    });
}

/// The user-readable message of an exception: rtl::Error's message, else what() as UTF-8.
QString errorMessage(const std::exception& error);

} // namespace korva::ui
