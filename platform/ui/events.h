// Event kinds, their arguments and the handler type that windows bind to their controls.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace korva::ui {

/// The events a window binds handlers to. A layout names a handler for an event with the
/// dynamic property of the same name ("onClick", "onExit", ...).
enum class Event {
    Create,     // the window, once, after its global reference is set
    Show,       // the window, each time it is shown
    Close,      // the window, when it ends (closed, or a modal result set); result is set
    Click,      // buttons, check boxes, radio buttons, menu items, grid cells
    DblClick,   // grids
    Change,     // edits, memos, date and code edits (any change); combo boxes (user's pick)
    Enter,      // a control became the window's active control
    Exit,       // a control stopped being the window's active control
    KeyDown,    // every key pressed in the control (or, with key preview, in the window)
    KeyPress,   // keys that produce a character, Enter, Esc and Backspace included
    TitleClick, // a grid's column title was clicked
};

/// The dynamic property that names the handler of `event` in a layout, e.g. "onClick".
const char* eventPropertyName(Event event);
/// The event whose layout property is `name`; nothing when it names none.
std::optional<Event> eventFromPropertyName(const QString& name);

/// A key as the KeyDown and KeyPress handlers see it. Setting `handled` swallows the key: no
/// later handler and not the control itself get it.
struct KeyArgs {
    int key = 0; // Qt::Key
    Qt::KeyboardModifiers modifiers;
    QString text; // the character(s) typed; "\r" for Enter, "\x1b" for Esc
    bool handled = false;
};

/// What a handler receives: the object that raised the event, and the key or column when the
/// event has one.
struct EventArgs {
    QObject* sender = nullptr;
    KeyArgs* key = nullptr; // KeyDown, KeyPress
    int column = -1;        // TitleClick: the column whose title was clicked
};

/// An event handler. It may throw: every handler runs through the guard.
using Handler = std::function<void(EventArgs&)>;

} // namespace korva::ui
