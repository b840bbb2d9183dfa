// The print window base and the single window base: guard, handlers, Enter, Esc, access check.
#include "platform/rtl/errors.h"
#include "platform/ui/application.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/scripted_message_service.h"
#include "platform/ui/speed_button.h"
#include "session/routines.h"
#include "tests/module/suite_fixture.h"
#include "tests/module/test_windows.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTest>
#include <gtest/gtest.h>

namespace korva::test {
namespace {

// Runs the window bases without loading the module: each test has its own application object,
// scripted answers and, as a rule, a database attached to a host connection. The windows under
// test are small children that log the calls their base makes to them.
class WindowBaseTest : public ::testing::Test {
protected:
    void SetUp() override { start(QStringLiteral("demo"), true); }
    void TearDown() override {
        // The order is the reverse of the construction in start(): the database uses a handle
        // issued by the host, so it must go before the host does.
        app.reset();
        dataBase.reset();
        host.reset();
    }

    // An application object answering by script and, unless `withDatabase` is false, Data_Base
    // attached to a host connection of `user`.
    void start(const QString& user, bool withDatabase) {
        // Makes start() repeatable, so a test can replace the user or drop the database after
        // SetUp has already run.
        TearDown();
        app = std::make_unique<ui::Application>();
        auto scripted = std::make_unique<ui::ScriptedMessageService>();
        messages = scripted.get();
        // The application takes ownership of the service; messages stays valid only as long as
        // this application keeps it.
        app->setMessageService(std::move(scripted));
        if (!withDatabase)
            return;
        host = std::make_unique<HostConnection>(QStringLiteral("Host_Base"), user);
        dataBase = std::make_unique<data::Database>();
        dataBase->setDatabaseName(QString::fromLatin1(databaseAlias));
        dataBase->setHandle(host->handle());
    }

    template <class W> W* open() {
        W* window = app->constructForm<W>();
        window->show();
        window->activateWindow();
        // Without an active window Qt reports no focus widget, and the key presses of the tests
        // would go astray. EXPECT is used because GoogleTest's ASSERT macros cannot leave a
        // function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        return window;
    }

    // Keys go to the control with the focus, as a user's keys do.
    static void press(QWidget* window, Qt::Key key,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : window, key, modifiers);
    }

    static ui::SpeedButton* button(QWidget* window, const char* name) {
        return window->findChild<ui::SpeedButton*>(QString::fromLatin1(name));
    }

    std::unique_ptr<HostConnection> host;
    std::unique_ptr<data::Database> dataBase;
    std::unique_ptr<ui::Application> app;
    ui::ScriptedMessageService* messages = nullptr;
};

TEST_F(WindowBaseTest, ASecondPreviewOrPrintWhileOneRunsIsRefusedSilently) {
    auto* w = open<TestPrintChild>();
    int depth = 0;
    w->action = [&](QObject*) {
        // Only the outer call goes on to click. Should the guard fail, the inner calls return
        // here, and the test ends with extra log entries instead of endless recursion.
        if (depth++ > 0)
            return;
        EXPECT_TRUE(w->botaoClicado());
        button(w, "B_Visualiza")->click();
        button(w, "B_Imprime")->click();
    };
    button(w, "B_Visualiza")->click();
    // The two inner clicks left no entry and no message: the guard drops them without telling the
    // user.
    EXPECT_EQ(w->log, QStringList{QStringLiteral("preview:B_Visualiza")});
    EXPECT_TRUE(messages->messages().empty());
    EXPECT_FALSE(w->botaoClicado());

    // The guard must be released after a normal run, so both buttons work again, one after the
    // other.
    button(w, "B_Imprime")->click();
    button(w, "B_Visualiza")->click();
    EXPECT_EQ(w->log,
              (QStringList{QStringLiteral("preview:B_Visualiza"), QStringLiteral("print:B_Imprime"),
                           QStringLiteral("preview:B_Visualiza")}));
}

TEST_F(WindowBaseTest, AfterAFailingHandlerBothButtonsWork) {
    struct Case {
        const char* name;
        std::function<void()> fail;
        std::size_t messagesShown;
    };
    // Both kinds of failure leave the handler by an exception, but a silent abort must show
    // nothing while an error shows one message.
    const Case cases[] = {
        {"error", [] { throw rtl::Error(QStringLiteral("falhou")); }, 1},
        {"silent abort", [] { rtl::abortSilently(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* w = open<TestPrintChild>();
        messages->clearRecord();
        w->action = [&](QObject*) { c.fail(); };
        button(w, "B_Imprime")->click();
        EXPECT_EQ(messages->messages().size(), c.messagesShown);
        EXPECT_FALSE(w->botaoClicado());
        w->action = nullptr;
        button(w, "B_Visualiza")->click();
        button(w, "B_Imprime")->click();
        // The failed print is in the log as well, since the child records the call before the
        // action throws. The two entries after it prove that the guard was released on the way
        // out.
        EXPECT_EQ(w->log, (QStringList{QStringLiteral("print:B_Imprime"),
                                       QStringLiteral("preview:B_Visualiza"),
                                       QStringLiteral("print:B_Imprime")}));
        delete w;
    }
}

TEST_F(WindowBaseTest, TheFocusedControlIsLeftBeforeTheChildRunsEvenWhenItsExitFails) {
    auto* w = open<TestPrintChild>();
    // The exit handler fails as a field with an invalid code would. Its error is shown, yet the
    // preview still runs after it, and no control is active afterwards.
    w->onExit = [] { throw rtl::Error(QStringLiteral("Material Inválido")); };
    w->setActiveControl(w->findChild<QLineEdit*>(QStringLiteral("Edit_Codigo")));
    button(w, "B_Visualiza")->click();
    EXPECT_EQ(w->log, (QStringList{QStringLiteral("exit"), QStringLiteral("preview:B_Visualiza")}));
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_EQ(messages->messages()[0].text, QStringLiteral("Material Inválido"));
    EXPECT_EQ(w->activeControl(), nullptr);
}

TEST_F(WindowBaseTest, BothButtonsFollowThePrintRightOfTheWindow) {
    struct Case {
        const char* user;
        bool withDatabase;
        bool enabled;
    };
    // The user consulta lacks the print right. Without a database the right cannot be looked up,
    // and the buttons are then disabled even for demo.
    const Case cases[] = {{"demo", true, true}, {"consulta", true, false}, {"demo", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user + std::string(c.withDatabase ? "" : " without Data_Base"));
        start(QString::fromLatin1(c.user), c.withDatabase);
        auto* w = open<TestPrintChild>();
        EXPECT_EQ(button(w, "B_Visualiza")->isEnabled(), c.enabled);
        EXPECT_EQ(button(w, "B_Imprime")->isEnabled(), c.enabled);
        // The context menu's items click the buttons, so they obey the right too.
        press(w, Qt::Key_L, Qt::ControlModifier);
        press(w, Qt::Key_P, Qt::ControlModifier);
        EXPECT_EQ(w->log.size(), c.enabled ? 2 : 0);
    }
}

TEST_F(WindowBaseTest, ContextMenuShortcutsDoWhatTheirButtonsDo) {
    auto* w = open<TestPrintChild>();
    // Puts the focus in an ordinary edit, to show that the shortcuts reach the window from a
    // control that takes typed text itself.
    w->setActiveControl(w->findChild<QLineEdit*>(QStringLiteral("Edit_Outro")));
    press(w, Qt::Key_L, Qt::ControlModifier);
    press(w, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(w->log, (QStringList{QStringLiteral("preview:B_Visualiza"),
                                   QStringLiteral("print:B_Imprime")}));
    press(w, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());

    auto* single = open<TestSingleChild>();
    press(single, Qt::Key_Escape);
    EXPECT_FALSE(single->isVisible());
}

enum class Base { Print, Single };

struct EnterCase {
    const char* name;
    Base base;
    const char* control;
    const char* focusAfter; // null: the focus stays
    bool newLineInMemo;
};

void PrintTo(const EnterCase& c, std::ostream* os) {
    *os << c.name;
}

class EnterKeyTest : public WindowBaseTest, public ::testing::WithParamInterface<EnterCase> {};

TEST_P(EnterKeyTest, EnterMovesOnOrStays) {
    const EnterCase& c = GetParam();
    // The casts give both branches the common type that the conditional operator requires.
    ui::Form* w = c.base == Base::Print ? static_cast<ui::Form*>(open<TestPrintChild>())
                                        : static_cast<ui::Form*>(open<TestSingleChild>());
    auto* control = w->findChild<QWidget*>(QString::fromLatin1(c.control));
    w->setActiveControl(control);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    const QString expected = QString::fromLatin1(c.focusAfter ? c.focusAfter : c.control);
    ASSERT_NE(w->activeControl(), nullptr);
    EXPECT_EQ(w->activeControl()->objectName(), expected);
    // The expected line break has a meaning only for a memo; for an edit the cast gives null and
    // the check is skipped.
    if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
        EXPECT_EQ(memo->toPlainText().contains(u'\n'), c.newLineInMemo);
    }
}

// The bases differ in the memo: in a print window Enter moves on to DBGrid1 and adds no line,
// while in a single window the memo keeps the focus and takes the line break. From an edit, Enter
// moves on in both.
INSTANTIATE_TEST_SUITE_P(
    Bases, EnterKeyTest,
    ::testing::Values(EnterCase{"PrintEdit", Base::Print, "Edit_Codigo", "Memo1", false},
                      EnterCase{"PrintMemo", Base::Print, "Memo1", "DBGrid1", false},
                      EnterCase{"SingleEdit", Base::Single, "Edit_Codigo", "Memo1", false},
                      EnterCase{"SingleMemo", Base::Single, "Memo1", nullptr, true}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(WindowBaseTest, EnterInAGridAdvancesItsColumnAndWraps) {
    for (Base base : {Base::Print, Base::Single}) {
        ui::Form* w = base == Base::Print ? static_cast<ui::Form*>(open<TestPrintChild>())
                                          : static_cast<ui::Form*>(open<TestSingleChild>());
        auto* grid = w->findChild<ui::DataGrid*>(QStringLiteral("DBGrid1"));
        QStandardItemModel model(2, 3);
        grid->setModel(&model);
        w->setActiveControl(grid);
        // With three columns Enter leads from 0 to 1, from 1 to 2 and from 2 back to 0, and the
        // focus never leaves the grid.
        const std::pair<int, int> steps[] = {{0, 1}, {1, 2}, {2, 0}};
        for (const auto& [from, to] : steps) {
            grid->setSelectedColumn(from);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            EXPECT_EQ(grid->selectedColumn(), to) << "from column " << from;
            EXPECT_EQ(w->activeControl(), grid);
        }
        // The grid does not own its model, which is a local of this loop, so the window is deleted
        // while the model still exists.
        delete w;
    }
}

} // namespace
} // namespace korva::test
