// The window base: binding by name, active control with enter/exit, keys, context menus.
#include "platform/rtl/errors.h"
#include "platform/ui/speed_button.h"
#include "tests/ui/fixture.h"
#include "tests/ui/test_window.h"
#include "ui_test_window.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTest>

namespace korva::ui::test {
namespace {

// Every test starts from the same state: the window active, the focus in Edit_A and an empty log.
// The log then holds just the handlers run by the test's own actions, in order.
class FormTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window = app->constructForm<TestWindow>();
        // The order matters. Only an active window can hold the keyboard focus, so activation
        // comes before the active control is set, and the log is cleared last because showing and
        // focusing run handlers too.
        ASSERT_TRUE(activate(window));
        window->setActiveControl(window->ui().Edit_A);
        window->log().clear();
    }
    TestWindow* window = nullptr;
};

// ---- binding by name --------------------------------------------------------------------

TEST_F(FormTest, ComponentsAreFoundByName) {
    EXPECT_EQ(window->component<QLineEdit>(QStringLiteral("Edit_A")), window->ui().Edit_A);
    // B_OK exists but is no line edit, and Edit_Z does not exist at all. Both lookups throw
    // instead of giving a null pointer.
    EXPECT_THROW(window->component<QLineEdit>(QStringLiteral("B_OK")), rtl::Error);
    EXPECT_THROW(window->component<QWidget>(QStringLiteral("Edit_Z")), rtl::Error);
}

TEST_F(FormTest, LayoutBindsClickHandlersByName) {
    QTest::mouseClick(window->ui().B_OK, Qt::LeftButton);
    EXPECT_EQ(window->log(), QStringList{QStringLiteral("B_OKClick")});
}

TEST_F(FormTest, LayoutErrorsNameTheirCulprit) {
    // `spoil` damages one property of the layout and `expected` is the full message, which must
    // name the control together with the handler, event or menu at fault.
    struct Case {
        const char* name;
        std::function<void(TestWindow&)> spoil;
        QString expected;
    };
    const Case cases[] = {
        {"unregistered handler",
         [](TestWindow& w) { w.ui().Edit_C->setProperty("onExit", QStringLiteral("Nope")); },
         QStringLiteral("Handler 'Nope' of Edit_C.onExit is not registered")},
        {"event the control cannot raise",
         [](TestWindow& w) { w.ui().Panel1->setProperty("onClick", QStringLiteral("B_OKClick")); },
         QStringLiteral("Panel1 has no event onClick")},
        {"missing context menu",
         [](TestWindow& w) { w.ui().Edit_C->setProperty("popupMenu", QStringLiteral("Pm9")); },
         QStringLiteral("Context menu 'Pm9' of Edit_C not found")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // Built directly, with the damage passed to the constructor. The error has to come
            // from construction, not from the first time the event would be raised.
            TestWindow spoilt(c.spoil);
            ADD_FAILURE() << "no error";
        } catch (const rtl::Error& e) {
            EXPECT_EQ(e.message(), c.expected);
        }
    }
}

TEST_F(FormTest, ClickHandlerCanBeReadAndReplacedAtRunTime) {
    SpeedButton* ok = window->ui().B_OK;
    // The old handler is fetched before it is replaced, so that the wrapper can pass the event on
    // to it. The log shows the wrapper first and the original after it.
    Handler child = window->handler(ok, Event::Click);
    ASSERT_TRUE(child);
    window->setHandler(ok, Event::Click, [&](EventArgs& args) {
        window->log() << QStringLiteral("wrapper");
        child(args);
    });
    ok->click();
    EXPECT_EQ(window->log(), (QStringList{QStringLiteral("wrapper"), QStringLiteral("B_OKClick")}));

    window->log().clear();
    // An empty handler removes the binding. Clicking stays allowed and runs nothing, not even the
    // handler bound by the layout.
    window->setHandler(ok, Event::Click, {});
    ok->click();
    EXPECT_TRUE(window->log().isEmpty());
}

TEST_F(FormTest, TheDialogFontResolvesToAFontWithArialsMetrics) {
    for (const bool bold : {false, true}) {
        SCOPED_TRACE(bold);
        QFont dialog(QStringLiteral("MS Sans Serif"), 8);
        QFont arial(QStringLiteral("Liberation Sans"), 8);
        dialog.setBold(bold);
        arial.setBold(bold);
        // `QFontInfo` tells which font was really picked; `QFont::family()` would only repeat the
        // name asked for.
        EXPECT_EQ(QFontInfo(dialog).family(), QStringLiteral("Liberation Sans"));
        const QString text = QStringLiteral("Largura da Página 1.234");
        // Equal widths matter as much as the family: texts laid out for Arial's widths must still
        // fit, in bold as well as in normal weight.
        EXPECT_EQ(QFontMetrics(dialog).horizontalAdvance(text),
                  QFontMetrics(arial).horizontalAdvance(text));
    }
}

TEST_F(FormTest, SpeedButtonIsFlatBoldNavyAndTakesNoFocus) {
    SpeedButton* ok = window->ui().B_OK;
    EXPECT_TRUE(ok->autoRaise());
    EXPECT_TRUE(ok->font().bold());
    EXPECT_EQ(ok->palette().color(QPalette::ButtonText), QColor(0, 0, 128));
    // A disabled button must not keep the navy text, or it would look enabled.
    EXPECT_NE(ok->palette().color(QPalette::Disabled, QPalette::ButtonText), QColor(0, 0, 128));
    EXPECT_EQ(ok->hint(), QStringLiteral("Confirma"));
    QTest::mouseClick(ok, Qt::LeftButton);
    // The click leaves Edit_A active. The log proves it as well: it has no Edit_AExit before the
    // click handler.
    EXPECT_EQ(window->activeControl(), window->ui().Edit_A);
    EXPECT_EQ(window->log(), QStringList{QStringLiteral("B_OKClick")});
}

// ---- active control ---------------------------------------------------------------------

TEST_F(FormTest, FocusMoveRunsExitThenEnter) {
    QTest::keyClick(window->ui().Edit_A, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), window->ui().Edit_B);
    EXPECT_EQ(window->activeControl(), window->ui().Edit_B);
    // The window sees the key first, then the control, and only then does the focus move. Exit of
    // the old control comes before Enter of the new one.
    EXPECT_EQ(window->log(),
              (QStringList{QStringLiteral("FormKeyDown"), QStringLiteral("Edit_AKeyDown"),
                           QStringLiteral("Edit_AExit"), QStringLiteral("Edit_BEnter")}));
}

TEST_F(FormTest, ActiveControlToNoneRunsTheExitHandler) {
    // Leaving for no control at all still runs Exit, so a check made there is not skipped. There
    // is no Enter, since nothing becomes active.
    window->setActiveControl(nullptr);
    EXPECT_EQ(window->activeControl(), nullptr);
    EXPECT_FALSE(window->ui().Edit_A->hasFocus());
    EXPECT_EQ(window->log(), QStringList{QStringLiteral("Edit_AExit")});

    // Nothing is active any more: a second call has nobody to leave.
    window->log().clear();
    window->setActiveControl(nullptr);
    EXPECT_TRUE(window->log().isEmpty());
}

TEST_F(FormTest, ExitHandlerErrorIsShownWhereTheFocusChanges) {
    // A hook adds to the handler of that name: the handler still writes its name to the log, and
    // then the hook's code runs.
    window->hooks()[QStringLiteral("Edit_AExit")] = [](TestWindow&, EventArgs&) {
        throw rtl::Error(QStringLiteral("ORA-00942"));
    };
    window->setActiveControl(nullptr); // returns normally: the error stays inside
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_EQ(messages->messages()[0].text, QStringLiteral("ORA-00942"));
}

TEST_F(FormTest, DeactivationRunsNoHandler) {
    QWidget other;
    other.resize(100, 100);
    // Another window takes the activation, and with it the keyboard focus, but Edit_A stays this
    // window's active control. Coming back restores the focus there, and neither direction counts
    // as an Exit or an Enter.
    ASSERT_TRUE(activate(&other));
    EXPECT_EQ(window->activeControl(), window->ui().Edit_A);
    ASSERT_TRUE(activate(window));
    EXPECT_EQ(QApplication::focusWidget(), window->ui().Edit_A);
    EXPECT_TRUE(window->log().isEmpty());
}

TEST_F(FormTest, ExitHandlerGivesTheFocusBack) {
    // The validation pattern: complain, put the focus back, end with the silent abort.
    window->hooks()[QStringLiteral("Edit_AExit")] = [this](TestWindow& w, EventArgs&) {
        app->showMessage(MessageKind::Error, QStringLiteral("Material Inválido"));
        // This runs while the move to Edit_B is still under way, so the window has to cope with a
        // focus change requested from inside an Exit handler.
        w.setActiveControl(w.ui().Edit_A);
        rtl::abortSilently();
    };
    QTest::keyClick(window->ui().Edit_A, Qt::Key_Tab);

    EXPECT_EQ(QApplication::focusWidget(), window->ui().Edit_A);
    EXPECT_EQ(window->activeControl(), window->ui().Edit_A);
    // Edit_B never became active: no Enter for it, and no handler for the way back.
    EXPECT_EQ(window->log(),
              (QStringList{QStringLiteral("FormKeyDown"), QStringLiteral("Edit_AKeyDown"),
                           QStringLiteral("Edit_AExit")}));
    // One box only, from `showMessage`; the silent abort that ends the handler adds none.
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_EQ(messages->messages()[0].text, QStringLiteral("Material Inválido"));

    // The next genuine move runs the handlers again.
    window->log().clear();
    // With the hook still in place, the move below would be turned back again. The handler itself
    // stays bound and is logged.
    window->hooks().erase(QStringLiteral("Edit_AExit"));
    window->setActiveControl(window->ui().Edit_B);
    EXPECT_EQ(window->log(),
              (QStringList{QStringLiteral("Edit_AExit"), QStringLiteral("Edit_BEnter")}));
}

TEST_F(FormTest, FocusCannotGoToADisabledControl) {
    window->ui().Edit_B->setEnabled(false);
    // The request fails loudly instead of being ignored, and Edit_A remains the active control.
    EXPECT_THROW(window->setActiveControl(window->ui().Edit_B), rtl::Error);
    EXPECT_EQ(window->activeControl(), window->ui().Edit_A);
}

// ---- keys and context menus -------------------------------------------------------------

TEST_F(FormTest, KeyPreviewLetsTheWindowSwallowAKey) {
    window->hooks()[QStringLiteral("FormKeyDown")] = [](TestWindow&, EventArgs& args) {
        if (args.key->key == Qt::Key_X)
            args.key->handled = true;
    };
    QTest::keyClicks(window->ui().Edit_A, QStringLiteral("xy"));
    EXPECT_EQ(window->ui().Edit_A->text(), QStringLiteral("y"));
    // Two keys give three entries: x stops at the window, while y passes the window and then
    // reaches the control. A handled key also leaves no character in the text.
    EXPECT_EQ(window->log(),
              (QStringList{QStringLiteral("FormKeyDown"), QStringLiteral("FormKeyDown"),
                           QStringLiteral("Edit_AKeyDown")}));
}

TEST_F(FormTest, WithoutPreviewOnlyTheControlSeesTheKey) {
    // With the preview on, FormKeyDown would come before the control's own entry, as in the Tab
    // test above.
    window->setKeyPreview(false);
    QTest::keyClick(window->ui().Edit_A, Qt::Key_F3);
    EXPECT_EQ(window->log(), QStringList{QStringLiteral("Edit_AKeyDown")});
}

TEST_F(FormTest, MenuShortcutsInnermostMenuFirst) {
    // `target` is a function of the window because the table is built without choosing a control;
    // each turn looks it up just before use.
    struct Case {
        const char* name;
        QWidget* (*target)(TestWindow&);
        int key;
        QStringList expected;
    };
    const Case cases[] = {
        {"Enter inside the panel: the panel's menu",
         [](TestWindow& w) -> QWidget* { return w.ui().Edit_C; },
         Qt::Key_Return,
         {QStringLiteral("Localizar1Click")}},
        {"keypad Enter counts as Enter",
         [](TestWindow& w) -> QWidget* { return w.ui().Edit_C; },
         Qt::Key_Enter,
         {QStringLiteral("Localizar1Click")}},
        {"Enter elsewhere: the window's menu",
         [](TestWindow& w) -> QWidget* { return w.ui().Edit_A; },
         Qt::Key_Return,
         {QStringLiteral("B_OKClick")}},
        {"Esc clicks Sair, which closes",
         [](TestWindow& w) -> QWidget* { return w.ui().Edit_A; },
         Qt::Key_Escape,
         {QStringLiteral("Sair1Click"), QStringLiteral("B_SairClick"),
          QStringLiteral("FormClose(2)")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(activate(window));
        QWidget* target = c.target(*window);
        window->setActiveControl(target);
        // Cleared after the focus move, whose Exit and Enter entries would otherwise mix with
        // those of the key.
        window->log().clear();
        QTest::keyClick(target, static_cast<Qt::Key>(c.key));
        // No expected list holds FormKeyDown: a menu item that matches takes the key before the
        // key handlers run. For Esc the chain is the menu item, then the button it clicks, then
        // the close, with 2 as the number of `ModalResult::Cancel`.
        EXPECT_EQ(window->log(), c.expected);
    }
    // True because Esc is the last case. Each turn calls `activate`, which shows the window, so a
    // case added after Esc would make this line fail.
    EXPECT_FALSE(window->isVisible());
}

TEST_F(FormTest, DisabledMenuItemLeavesTheKeyToTheControl) {
    // Both items that could answer Enter from Edit_C are disabled, the panel's and the window's,
    // so no menu can take the key and it goes on to the key handlers.
    window->ui().Localizar1->setEnabled(false);
    window->ui().OK1->setEnabled(false);
    window->setActiveControl(window->ui().Edit_C);
    window->log().clear();
    QTest::keyClick(window->ui().Edit_C, Qt::Key_Return);
    EXPECT_EQ(window->log(), QStringList{QStringLiteral("FormKeyDown")});
}

TEST_F(FormTest, SelectNextControlFollowsTheTabOrder) {
    // Forward is the default and `false` goes back, so the two calls lead from Edit_A to Edit_B
    // and home again.
    window->selectNextControl();
    EXPECT_EQ(window->activeControl(), window->ui().Edit_B);
    window->selectNextControl(false);
    EXPECT_EQ(window->activeControl(), window->ui().Edit_A);
}

// ---- grid events ------------------------------------------------------------------------

TEST_F(FormTest, GridTitleClickPassesTheColumn) {
    QStandardItemModel model(2, 3);
    window->ui().DBGrid1->setModel(&model);
    QHeaderView* titles = window->ui().DBGrid1->horizontalHeader();
    // Mouse events of a header go to its viewport. The point lies 5 pixels inside section 2,
    // counted from 0, clear of the border where a press would start a resize.
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                      QPoint(titles->sectionViewportPosition(2) + 5, 5));
    // The click also takes the focus into the grid, as any click on a grid does.
    EXPECT_EQ(window->log(),
              (QStringList{QStringLiteral("Edit_AExit"), QStringLiteral("DBGrid1TitleClick(2)")}));
}

} // namespace
} // namespace korva::ui::test
