// Modal runs: the modal result on OK, Cancel and close, real and scripted.
#include "platform/ui/message_service.h"
#include "tests/ui/fixture.h"
#include "tests/ui/test_window.h"
#include "ui_test_window.h"

#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace korva::ui::test {
namespace {

// One table serves both the real loop and the scripted run, so the two ways of running a window
// are held to the same results. `end` gets the window as an argument because each case builds a
// new one.
struct ModalCase {
    const char* name;
    std::function<void(TestWindow&)> end; // what the user does inside the modal run
    ModalResult expected;
};

// Closing without choosing a result, by B_Sair or by `close()`, counts as Cancel.
const ModalCase kModalCases[] = {
    {"OK button", [](TestWindow& w) { QTest::mouseClick(w.ui().B_OK, Qt::LeftButton); },
     ModalResult::Ok},
    {"modal result Cancel", [](TestWindow& w) { w.setModalResult(ModalResult::Cancel); },
     ModalResult::Cancel},
    {"Sair closes", [](TestWindow& w) { w.ui().B_Sair->click(); }, ModalResult::Cancel},
    {"window closed", [](TestWindow& w) { w.close(); }, ModalResult::Cancel},
    {"modal result Yes", [](TestWindow& w) { w.setModalResult(ModalResult::Yes); },
     ModalResult::Yes},
};

TEST(ModalRun, RealLoopEndsWithTheModalResult) {
    // The widget service runs a nested event loop; the user's act arrives through it.
    Application app;
    for (const ModalCase& c : kModalCases) {
        SCOPED_TRACE(c.name);
        TestWindow* window = app.constructForm<TestWindow>();
        // Queued before `showModal`, which blocks until the run is over. The timer can only fire
        // once the nested loop is running, so the act takes place inside the run.
        QTimer::singleShot(0, window, [&] { c.end(*window); });
        EXPECT_EQ(window->showModal(), c.expected);
        EXPECT_EQ(window->modalResult(), c.expected);
        EXPECT_FALSE(window->isVisible());
        EXPECT_FALSE(window->isRunningModal());
        // The Close handler ran once, and saw the final result.
        EXPECT_EQ(window->log().filter(QStringLiteral("FormClose")),
                  QStringList{QStringLiteral("FormClose(%1)").arg(static_cast<int>(c.expected))});
    }
}

TEST(ModalRun, ModalResultOutsideARunDoesNotHide) {
    Application app;
    TestWindow* window = app.constructForm<TestWindow>();
    window->show();
    // Inside a run the same call ends it and hides the window. Here there is no run to end, so the
    // window stays on screen.
    window->setModalResult(ModalResult::Ok);
    EXPECT_TRUE(window->isVisible());
}

using ScriptedModal = UiTest;

TEST_F(ScriptedModal, ScriptDrivesTheWindowWithoutBlocking) {
    for (const ModalCase& c : kModalCases) {
        SCOPED_TRACE(c.name);
        TestWindow* window = app->constructForm<TestWindow>();
        window->setObjectName(QStringLiteral("F_Teste"));
        // The script is queued first and is called from within `showModal`, once the window is
        // visible and counts as running. No event loop waits for input, so `end` acts at once.
        messages->queueModal([&](Form& shown) {
            EXPECT_TRUE(shown.isVisible());
            EXPECT_TRUE(shown.isRunningModal());
            c.end(*window);
            return ModalResult::None; // the window's own result stands
        });
        EXPECT_EQ(window->showModal(), c.expected);
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(window->log().filter(QStringLiteral("FormClose")),
                  QStringList{QStringLiteral("FormClose(%1)").arg(static_cast<int>(c.expected))});
    }
    // The service keeps its record over the whole loop: one run for each case, none skipped and
    // none repeated.
    EXPECT_EQ(messages->modalRuns().size(), std::size(kModalCases));
}

TEST_F(ScriptedModal, UnscriptedRunIsCancelledAfterShowing) {
    TestWindow* window = app->constructForm<TestWindow>();
    // With no script queued the run ends as Cancel instead of waiting for a user who will never
    // come. The window is still shown, so its Show handler runs.
    EXPECT_EQ(window->showModal(), ModalResult::Cancel);
    EXPECT_TRUE(window->log().contains(QStringLiteral("FormShow")));

    // A result other than None, returned by the script, becomes the result of the run. The same
    // window is used again, so the Cancel of the first run must not stick.
    messages->queueModal([](Form&) { return ModalResult::Ok; });
    EXPECT_EQ(window->showModal(), ModalResult::Ok);
    EXPECT_FALSE(window->isVisible());
    // One entry for each run, in order: 2 for the cancelled one, then 1 for OK.
    EXPECT_EQ(window->log().filter(QStringLiteral("FormClose")),
              (QStringList{QStringLiteral("FormClose(2)"), QStringLiteral("FormClose(1)")}));
}

TEST(WidgetMessages, RealMessageBoxReturnsTheButtonPressed) {
    // No scripted service is set here, so the application shows real message boxes.
    Application app;
    app.setTitle(QStringLiteral("Korva"));
    struct Case {
        std::vector<ModalResult> buttons;
        QMessageBox::StandardButton press;
        ModalResult expected;
    };
    const Case cases[] = {
        {{ModalResult::Ok}, QMessageBox::Ok, ModalResult::Ok},
        {{ModalResult::Yes, ModalResult::No}, QMessageBox::No, ModalResult::No},
        {{ModalResult::Yes, ModalResult::No}, QMessageBox::Yes, ModalResult::Yes},
    };
    for (const Case& c : cases) {
        QString seenText;
        QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
        // Queued before `showMessage`, which blocks until a button is pressed. Text and icon are
        // copied while the box is open, and the click then ends its loop.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seenText = box->text();
            seenIcon = box->icon();
            box->button(c.press)->click();
        });
        // The button pressed in Qt's terms comes back as a `ModalResult`; pressing both Yes and No
        // shows that the answer follows the button, not its place in the list.
        EXPECT_EQ(app.showMessage(MessageKind::Warning, QStringLiteral("Atenção"), c.buttons),
                  c.expected);
        EXPECT_EQ(seenText, QStringLiteral("Atenção"));
        EXPECT_EQ(seenIcon, QMessageBox::Warning);
    }
}

} // namespace
} // namespace korva::ui::test
