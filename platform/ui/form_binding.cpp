// The window base: handlers by name, their binding to Qt signals and their dispatch.
#include "platform/rtl/errors.h"
#include "platform/ui/form.h"
#include "platform/ui/guard.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>

namespace korva::ui {

namespace {

// Turns the handler names held in a layout's dynamic properties into live event bindings. Binding
// copies each named handler from the registry into a table keyed by object and event, and connects
// the matching Qt signal where there is one. The signal leads to dispatch(), which looks the table
// up at that moment and runs what it finds through the guard. Handlers must be registered before
// bindLayout(), and registering a name again later leaves existing bindings as they were.
QString describe(QObject* object) {
    QString name = object->objectName();
    return name.isEmpty() ? QString::fromLatin1(object->metaObject()->className()) : name;
}

} // namespace

void Form::registerHandler(const QString& name, Handler handler) {
    registry_[name] = std::move(handler);
}

// Works through the window first, then its descendants at any depth, as findChildren() searches
// recursively. An exception ends the walk, and the bindings made up to then stay.
void Form::bindLayout() {
    auto bindObject = [this](QObject* object) {
        for (const QByteArray& property : object->dynamicPropertyNames()) {
            const QString name = QString::fromLatin1(property);
            const QString value = object->property(property).toString();
            if (auto event = eventFromPropertyName(name)) {
                // An event property left empty means no handler, so it is skipped before the
                // lookup that would throw.
                if (value.isEmpty())
                    continue;
                auto it = registry_.find(value);
                if (it == registry_.end())
                    throw rtl::Error(QStringLiteral("Handler '%1' of %2.%3 is not registered")
                                         .arg(value, describe(object), name));
                setHandler(object, *event, it->second);
            } else if (name == QLatin1String("popupMenu") && object->isWidgetType()) {
                auto* menu = findChild<QMenu*>(value);
                if (!menu)
                    throw rtl::Error(QStringLiteral("Context menu '%1' of %2 not found")
                                         .arg(value, describe(object)));
                setPopupMenu(static_cast<QWidget*>(object), menu);
            } else if (name == QLatin1String("keyPreview") && object == this) {
                keyPreview_ = object->property(property).toBool();
            }
        }
    };
    bindObject(this);
    for (QObject* child : findChildren<QObject*>())
        bindObject(child);
}

Handler Form::handler(QObject* object, Event event) const {
    auto it = handlers_.find({object, event});
    return it == handlers_.end() ? Handler{} : it->second;
}

void Form::setHandler(QObject* object, Event event, Handler handler) {
    // Wiring comes first because it throws for an event the object cannot raise, which leaves the
    // table untouched. Unbinding only drops the table entry: the signal stays connected, and
    // dispatch() then finds nothing and returns true.
    wire(object, event);
    if (handler)
        handlers_[{object, event}] = std::move(handler);
    else
        handlers_.erase({object, event});
}

bool Form::dispatch(QObject* object, Event event, KeyArgs* key, int column) {
    auto it = handlers_.find({object, event});
    if (it == handlers_.end())
        return true;
    // A copy: the handler may rebind its own event while it runs.
    Handler run = it->second;
    EventArgs args{object, key, column};
    return guard([&] { run(args); });
}

void Form::wire(QObject* object, Event event) {
    const std::pair<QObject*, Event> key{object, event};
    // A pair is connected once. A second connection would run the handler twice per signal, for
    // instance after a click handler was replaced at run time.
    if (wired_.count(key))
        return;
    auto fail = [&] {
        throw rtl::Error(QStringLiteral("%1 has no event %2")
                             .arg(describe(object), QLatin1String(eventPropertyName(event))));
    };
    auto fire = [this, object, event] { dispatch(object, event); };
    switch (event) {
    case Event::Create:
    case Event::Show:
    case Event::Close:
        // No signal is connected for these three: runCreate(), showEvent() and done() dispatch
        // them directly, for the window alone.
        if (object != this)
            fail();
        break;
    case Event::Enter:
    case Event::Exit:
    case Event::KeyDown:
    case Event::KeyPress:
        if (!object->isWidgetType())
            fail();
        break;
    case Event::Click:
        if (auto* button = qobject_cast<QAbstractButton*>(object))
            connect(button, &QAbstractButton::clicked, this, fire);
        else if (auto* action = qobject_cast<QAction*>(object))
            connect(action, &QAction::triggered, this, fire);
        else if (auto* view = qobject_cast<QAbstractItemView*>(object))
            connect(view, &QAbstractItemView::clicked, this, fire);
        else
            fail();
        break;
    case Event::DblClick:
        if (auto* view = qobject_cast<QAbstractItemView*>(object))
            connect(view, &QAbstractItemView::doubleClicked, this, fire);
        else
            fail();
        break;
    case Event::Change:
        if (auto* line = qobject_cast<QLineEdit*>(object))
            connect(line, &QLineEdit::textChanged, this, fire);
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(object))
            connect(memo, &QPlainTextEdit::textChanged, this, fire);
        else if (auto* combo = qobject_cast<QComboBox*>(object))
            // The user's pick only: setting the item in code raises no Change.
            connect(combo, &QComboBox::activated, this, fire);
        else
            fail();
        break;
    case Event::TitleClick:
        if (auto* table = qobject_cast<QTableView*>(object))
            connect(table->horizontalHeader(), &QHeaderView::sectionClicked, this,
                    [this, object](int section) {
                        // The section is the header's logical index, so a title dragged elsewhere
                        // still reports its own column.
                        dispatch(object, Event::TitleClick, nullptr, section);
                    });
        else
            fail();
        break;
    }
    // Worked out before the insert below, or the object would always be found. Wiring Change and
    // then Exit of one combo box gives true, then false, so a single cleanup connection is made.
    bool firstForObject = true;
    for (const auto& w : wired_)
        if (w.first == object)
            firstForObject = false;
    wired_.insert(key);
    // Both tables hold bare addresses. Without this cleanup a new object at a reused address would
    // inherit old handlers and count as already wired. The window needs none, since the tables die
    // with it.
    if (firstForObject && object != this)
        connect(object, &QObject::destroyed, this, [this, object] {
            std::erase_if(handlers_, [object](const auto& h) { return h.first.first == object; });
            std::erase_if(wired_, [object](const auto& w) { return w.first == object; });
        });
}

} // namespace korva::ui
