// The window base: active control, keys, context menus, modal runs.
#include "platform/ui/form.h"

#include "platform/rtl/errors.h"
#include "platform/ui/application.h"
#include "platform/ui/guard.h"

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QKeyEvent>
#include <QMenu>
#include <QShowEvent>
#include <mutex>

namespace korva::ui {

void substituteDialogFonts() {
    // The stored layouts ask for "MS Sans Serif", which no Linux system has; without a
    // substitute Qt falls back to a much wider font and texts no longer fit their controls.
    // Liberation Sans has Arial's metrics, close to the dialog font's.
    static std::once_flag once;
    std::call_once(once, [] {
        QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                                   {QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    });
}

Form::Form(QWidget* parent) : QDialog(parent) {
    substituteDialogFonts();
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget* /*old*/, QWidget* now) { onFocusChanged(now); });
    qApp->installEventFilter(this);
}

Form::~Form() {
    qApp->removeEventFilter(this);
    disconnect(qApp, nullptr, this, nullptr);
    // Children go now, while the handler tables that they leave on destruction still exist.
    const QObjectList children = this->children();
    std::vector<QPointer<QObject>> doomed(children.begin(), children.end());
    for (const QPointer<QObject>& child : doomed)
        delete child.data();
}

void Form::runCreate() {
    dispatch(this, Event::Create);
}

// ---- active control ---------------------------------------------------------------------

QWidget* Form::controlOf(QWidget* focus) const {
    if (!focus || focus == this)
        return nullptr;
    // Composite controls (a date edit's line edit, a grid's viewport) count as one control.
    QWidget* control = focus;
    for (QWidget* p = focus->parentWidget(); p && p != this; p = p->parentWidget())
        if (p->focusPolicy() != Qt::NoFocus)
            control = p;
    return control;
}

void Form::onFocusChanged(QWidget* now) {
    // Focus leaving for another window, or for none, is deactivation: the active control stays.
    if (!now || now->window() != this)
        return;
    QWidget* control = controlOf(now);
    if (control != activeControl_)
        changeActiveControl(control);
}

void Form::changeActiveControl(QWidget* control) {
    QPointer<QWidget> previous = activeControl_;
    activeControl_ = control;
    if (inFocusHandler_)
        return;
    inFocusHandler_ = true;
    bool exited = previous ? dispatch(previous, Event::Exit) : true;
    if (exited && control && activeControl_ == control)
        dispatch(control, Event::Enter);
    inFocusHandler_ = false;
}

void Form::setActiveControl(QWidget* control) {
    if (!control) {
        QPointer<QWidget> previous = activeControl_;
        activeControl_ = nullptr;
        if (QWidget* focus = focusWidget())
            focus->clearFocus();
        if (previous && !inFocusHandler_) {
            inFocusHandler_ = true;
            dispatch(previous, Event::Exit);
            inFocusHandler_ = false;
        }
        return;
    }
    if (isVisible() && (!control->isEnabled() || !control->isVisible()))
        throw rtl::Error(QStringLiteral("Cannot focus a disabled or invisible window"));
    control->setFocus(Qt::OtherFocusReason);
    QWidget* target = controlOf(control);
    if (activeControl_ != target)
        changeActiveControl(target);
}

void Form::selectNextControl(bool forward) {
    focusNextPrevChild(forward);
}

// ---- keys -------------------------------------------------------------------------------

bool Form::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        QWidget* focus = QApplication::focusWidget();
        // Only the first delivery: a key the control ignores travels up to its parents.
        bool first = focus ? widget == focus : widget == this;
        if (first && widget->window() == this)
            return handleKey(widget, static_cast<QKeyEvent*>(event));
    }
    return QDialog::eventFilter(watched, event);
}

namespace {

bool matches(const QKeySequence& shortcut, QKeyCombination key) {
    return shortcut.count() == 1 && shortcut[0] == key;
}

QAction* findShortcut(QMenu* menu, QKeyCombination key) {
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || !action->isEnabled())
            continue;
        if (action->menu()) {
            if (QAction* inner = findShortcut(action->menu(), key))
                return inner;
        } else if (matches(action->shortcut(), key)) {
            return action;
        }
    }
    return nullptr;
}

} // namespace

bool Form::triggerMenuShortcut(QWidget* receiver, const QKeyEvent* event) {
    int key = event->key() == Qt::Key_Enter ? Qt::Key_Return : event->key();
    QKeyCombination combo(event->modifiers() & ~Qt::KeypadModifier, static_cast<Qt::Key>(key));
    for (QWidget* w = receiver; w; w = w->parentWidget()) {
        auto it = popupMenus_.find(w);
        if (it != popupMenus_.end() && it->second) {
            if (QAction* action = findShortcut(it->second, combo)) {
                action->trigger();
                return true;
            }
        }
        if (w == this)
            break;
    }
    return false;
}

bool Form::handleKey(QWidget* receiver, QKeyEvent* event) {
    QPointer<QWidget> target = receiver;
    if (triggerMenuShortcut(receiver, event))
        return true;
    KeyArgs args{event->key(), event->modifiers(), event->text(), false};
    QWidget* control = controlOf(receiver);
    bool typed = !event->text().isEmpty();
    // The window first when it previews keys (or when it has the focus itself).
    bool windowFirst = keyPreview_ || !control;
    bool ok = true;
    if (windowFirst)
        ok = dispatch(this, Event::KeyDown, &args);
    if (ok && !args.handled && control && target)
        ok = dispatch(control, Event::KeyDown, &args);
    if (ok && !args.handled && typed && windowFirst)
        ok = dispatch(this, Event::KeyPress, &args);
    if (ok && !args.handled && typed && control && target)
        ok = dispatch(control, Event::KeyPress, &args);
    // A failed handler ends the key's processing, as does one that swallowed it.
    return !ok || args.handled || !target;
}

void Form::keyPressEvent(QKeyEvent* event) {
    // Not QDialog's: Esc and Enter mean what the window's handlers and menus say.
    QWidget::keyPressEvent(event);
}

// ---- context menus ----------------------------------------------------------------------

void Form::setPopupMenu(QWidget* widget, QMenu* menu) {
    bool known = popupMenus_.count(widget) != 0;
    popupMenus_[widget] = menu;
    if (known)
        return;
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(widget, &QWidget::customContextMenuRequested, this, [this, widget](const QPoint& pos) {
        if (QMenu* m = popupMenus_[widget])
            m->popup(widget->mapToGlobal(pos));
    });
    if (widget != this)
        connect(widget, &QObject::destroyed, this, [this, widget] { popupMenus_.erase(widget); });
}

// ---- show, close, modal runs ------------------------------------------------------------

void Form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        dispatch(this, Event::Show);
}

void Form::done(int result) {
    modalResult_ =
        result == QDialog::Rejected ? ModalResult::Cancel : static_cast<ModalResult>(result);
    // Every way a window ends (modal result, close box, Sair) passes here, so the Close
    // handler sees the final modal result.
    dispatch(this, Event::Close);
    QDialog::done(static_cast<int>(modalResult_));
}

void Form::setModalResult(ModalResult result) {
    modalResult_ = result;
    if (result != ModalResult::None && runningModal_)
        done(static_cast<int>(result));
}

ModalResult Form::showModal() {
    Application* app = Application::current();
    if (!app)
        throw rtl::Error(QStringLiteral("No application object for a modal run"));
    return app->messages().runModal(*this);
}

ModalResult Form::execModal() {
    modalResult_ = ModalResult::None;
    runningModal_ = true;
    // The Show handler may already end the run (a lookup that accepts its only row): exec()
    // would then wait on a hidden window.
    setAttribute(Qt::WA_ShowModal, true);
    show();
    if (modalResult_ == ModalResult::None && isVisible())
        exec();
    setAttribute(Qt::WA_ShowModal, false);
    runningModal_ = false;
    if (modalResult_ == ModalResult::None)
        modalResult_ = ModalResult::Cancel;
    return modalResult_;
}

ModalResult Form::runScriptedModal(const std::function<ModalResult(Form&)>& script) {
    modalResult_ = ModalResult::None;
    runningModal_ = true;
    show();
    ModalResult answer = ModalResult::None;
    if (script)
        guard([&] { answer = script(*this); });
    runningModal_ = false;
    if (answer != ModalResult::None)
        modalResult_ = answer;
    if (modalResult_ == ModalResult::None)
        modalResult_ = ModalResult::Cancel;
    if (isVisible())
        done(static_cast<int>(modalResult_));
    return modalResult_;
}

void Form::throwMissingComponent(const QString& name) {
    throw rtl::Error(QStringLiteral("Component '%1' not found").arg(name));
}

} // namespace korva::ui
