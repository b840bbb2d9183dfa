// The event guard's routes and the application object's exception handling.
#include "platform/rtl/errors.h"
#include "platform/ui/guard.h"
#include "tests/ui/fixture.h"

#include <QPushButton>
#include <stdexcept>

namespace korva::ui::test {
namespace {

// An error can end up in two places: `handled`, filled by the installed handler, or the boxes
// recorded by the scripted message service. The tests compare both, so an error reported twice is
// noticed as well as one that got lost.
class GuardTest : public UiTest {
protected:
    // Called by the tests that want it instead of from `SetUp`, because the routes without a
    // handler need testing too.
    void installRecorder() {
        app->setExceptionHandler([this](const std::exception& e) { handled << errorMessage(e); });
    }
    QStringList handled;
};

// A case with both lists empty expects an error that nobody gets to see, as with the silent abort.
struct RouteCase {
    const char* name;
    std::function<void()> raise;
    bool withHandler;
    QStringList expectHandled; // messages the installed handler got
    QStringList expectBoxes;   // texts of standard error boxes
};

TEST_F(GuardTest, EveryExceptionTakesItsRoute) {
    // The handler takes a `std::exception`, so a thrown 42 or "text" cannot be passed to it. These
    // go to the box with a fixed text even when a handler is installed.
    const RouteCase cases[] = {
        {"silent abort, handler installed", [] { rtl::abortSilently(); }, true, {}, {}},
        {"silent abort, no handler", [] { rtl::abortSilently(); }, false, {}, {}},
        {"own error to the handler",
         [] { throw rtl::Error(QStringLiteral("Material Inválido")); },
         true,
         {QStringLiteral("Material Inválido")},
         {}},
        {"standard exception to the handler",
         [] { throw std::runtime_error("disk full"); },
         true,
         {QStringLiteral("disk full")},
         {}},
        {"own error before a handler: standard box",
         [] { throw rtl::Error(QStringLiteral("Familia Inválido")); },
         false,
         {},
         {QStringLiteral("Familia Inválido")}},
        {"non-standard exception: box, never the handler",
         [] { throw 42; },
         true,
         {},
         {QStringLiteral("unknown exception")}},
        {"non-standard exception without handler",
         [] { throw "text"; },
         false,
         {},
         {QStringLiteral("unknown exception")}},
    };
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one application and one message service. The lists and the handler are
        // reset first, or a case without a handler would still run with the one before it.
        handled.clear();
        messages->clearRecord();
        app->setExceptionHandler({});
        if (c.withHandler)
            installRecorder();

        // False means the body did not reach its end; that includes the silent abort, although it
        // reports nothing.
        EXPECT_FALSE(guard(c.raise));

        EXPECT_EQ(handled, c.expectHandled);
        QStringList boxes;
        for (const MessageRequest& m : messages->messages()) {
            EXPECT_EQ(m.kind, MessageKind::Error);
            // The caption is the application's title, set by the base fixture.
            EXPECT_EQ(m.caption, QStringLiteral("Korva"));
            EXPECT_EQ(m.buttons, std::vector<ModalResult>{ModalResult::Ok});
            boxes << m.text;
        }
        EXPECT_EQ(boxes, c.expectBoxes);
    }
}

TEST_F(GuardTest, NormalEndReportsNothing) {
    // Installed so that an unwanted call would show up in `handled`.
    installRecorder();
    bool ran = false;
    EXPECT_TRUE(guard([&] { ran = true; }));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(handled.isEmpty());
    EXPECT_TRUE(messages->messages().empty());
}

TEST_F(GuardTest, HandlerThatFailsIsShownInTheStandardBox) {
    // The error handler's own failure (say, its server call fails) must not escape either.
    app->setExceptionHandler(
        [](const std::exception&) { throw rtl::Error(QStringLiteral("translation failed")); });
    // The handler's own error replaces the first one: a single box with "translation failed", and
    // the handler is not called again for it.
    EXPECT_FALSE(guard([] { throw rtl::Error(QStringLiteral("original")); }));
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_EQ(messages->messages()[0].text, QStringLiteral("translation failed"));

    messages->clearRecord();
    // A silent abort thrown by the handler stays silent, which lets a handler end this way once it
    // has dealt with the error.
    app->setExceptionHandler([](const std::exception&) { rtl::abortSilently(); });
    EXPECT_FALSE(guard([] { throw rtl::Error(QStringLiteral("original")); }));
    EXPECT_TRUE(messages->messages().empty());
}

TEST_F(GuardTest, GuardedSignalKeepsExceptionsOutOfTheEventLoop) {
    installRecorder();
    QPushButton button;
    int calls = 0;
    connectGuarded(&button, &QPushButton::clicked, &button, [&](bool) {
        ++calls;
        throw std::logic_error("from a slot");
    });
    // `click()` calls the slot directly, so an exception that got through would come out at this
    // line. The second click shows that the connection survives the first failure.
    button.click();
    button.click();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(handled, (QStringList{QStringLiteral("from a slot"), QStringLiteral("from a slot")}));
}

} // namespace
} // namespace korva::ui::test
