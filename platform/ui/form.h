// The window base: stored layout, handlers bound by name, active control, keys, modal runs.
#pragma once

#include "platform/ui/events.h"
#include "platform/ui/message_service.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <map>
#include <set>
#include <utility>

class QMenu;

namespace korva::ui {

/// Lets the stored layouts' dialog font "MS Sans Serif" resolve to an installed font with
/// Arial's metrics (Liberation Sans), process-wide; the first window's constructor calls it.
void substituteDialogFonts();

/// Base of every window of the module. A derived window builds its stored layout (a Qt
/// Designer file from forms/, compiled by uic) in its constructor, registers its handler
/// methods by name and calls bindLayout(), which binds the handlers that the layout names:
///
///   - a widget, action or the window itself carries a dynamic property per event, named
///     after the event ("onClick", "onExit", "onKeyDown", ... see events.h) whose value is the
///     name of a registered handler ("B_SairClick"); an unknown name or an event the object
///     cannot raise makes bindLayout() throw rtl::Error naming it;
///   - "popupMenu" on a widget (or the window) names a QMenu child: its context menu, whose
///     item shortcuts work while the focus is inside that widget (the innermost menu first);
///   - "keyPreview" (bool) on the window: the window's KeyDown/KeyPress handlers see every key
///     before the control that has the focus.
///
/// Handlers run through the guard. The handler of any object and event can be read and replaced
/// at run time (handler(), setHandler()).
///
/// Active control: the outermost focusable widget holding the focus. When the focus moves
/// between controls of this window, the old control's Exit handler runs, then the new one's
/// Enter handler (skipped when the Exit handler failed or moved the focus itself). A window that
/// merely loses or regains activation runs neither. setActiveControl(nullptr) takes the focus
/// away and runs the Exit handler of the control that had it. Focus moves made inside an Enter
/// or Exit handler run no handlers: an Exit handler gives the focus back with
/// setActiveControl(control) and ends with the silent abort.
///
/// Modal runs go through the application object's message service (showModal()); the modal
/// result ends the run; closing the window ends it with Cancel. Esc and Enter have no built-in
/// meaning: windows bind them through handlers and menu shortcuts. A modeless window that is
/// closed is hidden, not destroyed.
class Form : public QDialog {
    Q_OBJECT
public:
    explicit Form(QWidget* parent = nullptr);
    ~Form() override;

    /// Registers a handler under the name a layout uses.
    void registerHandler(const QString& name, Handler handler);
    /// Registers a method of the derived window taking the sender.
    template <class W> void registerHandler(const QString& name, void (W::*method)(QObject*)) {
        W* self = static_cast<W*>(this);
        registerHandler(name, [self, method](EventArgs& a) { (self->*method)(a.sender); });
    }
    /// Registers a key handler method (KeyDown, KeyPress).
    template <class W>
    void registerHandler(const QString& name, void (W::*method)(QObject*, KeyArgs&)) {
        W* self = static_cast<W*>(this);
        registerHandler(name, [self, method](EventArgs& a) { (self->*method)(a.sender, *a.key); });
    }
    /// Registers a grid title-click method (sender, column).
    template <class W> void registerHandler(const QString& name, void (W::*method)(QObject*, int)) {
        W* self = static_cast<W*>(this);
        registerHandler(name,
                        [self, method](EventArgs& a) { (self->*method)(a.sender, a.column); });
    }
    /// Binds the handlers, context menus and key preview that the layout names.
    void bindLayout();

    /// The handler bound to `event` of `object` (empty when none).
    Handler handler(QObject* object, Event event) const;
    /// Binds `handler` to `event` of `object` (a child of this window or the window itself),
    /// replacing the previous one; an empty handler unbinds. Throws rtl::Error when the object
    /// cannot raise the event.
    void setHandler(QObject* object, Event event, Handler handler);
    /// Runs the handler of `event` of `object` through the guard; true when there was none or
    /// it ended normally.
    bool dispatch(QObject* object, Event event, KeyArgs* key = nullptr, int column = -1);

    /// The child named `name` of type T; throws rtl::Error when there is none.
    template <class T> T* component(const QString& name) const {
        T* found = findChild<T*>(name);
        if (!found)
            throwMissingComponent(name);
        return found;
    }

    QWidget* activeControl() const { return activeControl_; }
    /// Makes `control` the active control and gives it the focus (see the class comment);
    /// null takes the focus away.
    void setActiveControl(QWidget* control);
    /// Moves the focus to the next (or previous) control in tab order.
    void selectNextControl(bool forward = true);

    bool keyPreview() const { return keyPreview_; }
    void setKeyPreview(bool on) { keyPreview_ = on; }
    /// Sets the context menu of `widget` (this window included).
    void setPopupMenu(QWidget* widget, QMenu* menu);

    /// Runs the window modally through the application object's message service.
    ModalResult showModal();
    ModalResult modalResult() const { return modalResult_; }
    /// Sets the modal result; a value other than None ends a modal run.
    void setModalResult(ModalResult result);
    bool isRunningModal() const { return runningModal_; }

    /// The modal run itself, for the message services: QDialog::exec().
    ModalResult execModal();
    /// A modal run without a nested event loop: shows the window, runs `script` (may be empty)
    /// and hides the window again.
    ModalResult runScriptedModal(const std::function<ModalResult(Form&)>& script);

    /// Ends the window: sets the modal result (QDialog::Rejected, as closing gives, becomes
    /// Cancel), runs the Close handler, hides the window and ends a modal run.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class Application;
    void runCreate();
    void onFocusChanged(QWidget* now);
    void changeActiveControl(QWidget* control);
    QWidget* controlOf(QWidget* focus) const;
    bool handleKey(QWidget* receiver, QKeyEvent* event);
    bool triggerMenuShortcut(QWidget* receiver, const QKeyEvent* event);
    void wire(QObject* object, Event event);
    [[noreturn]] static void throwMissingComponent(const QString& name);

    std::map<QString, Handler> registry_;
    std::map<std::pair<QObject*, Event>, Handler> handlers_;
    std::set<std::pair<QObject*, Event>> wired_;
    std::map<QWidget*, QPointer<QMenu>> popupMenus_;
    QPointer<QWidget> activeControl_;
    bool inFocusHandler_ = false;
    bool keyPreview_ = false;
    bool runningModal_ = false;
    ModalResult modalResult_ = ModalResult::None;
};

} // namespace korva::ui
