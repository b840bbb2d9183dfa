// The application object: form factory, ownership, deferred release, messages.
#include "platform/rtl/errors.h"
#include "platform/rtl/qt_translations.h"
#include "tests/ui/fixture.h"
#include "tests/ui/test_window.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QTranslator>

namespace korva::ui::test {
namespace {

// Stands for the global variable of a form. It outlasts each test, so the tests that use it set it
// to null first.
TestWindow* F_Teste = nullptr;

using ApplicationTest = UiTest;

TEST_F(ApplicationTest, FactoryStoresTheGlobalBeforeTheCreationHandler) {
    F_Teste = nullptr;
    TestWindow* seenInCreate = nullptr;
    // The callback receives the window before its creation handler runs, which is the only chance
    // to hook FormCreate in time. The hook copies what the global holds at that moment, so a
    // factory that stored it only after the handler would leave seenInCreate null.
    TestWindow* made = app->createForm(F_Teste, [&](TestWindow& w) {
        w.hooks()[QStringLiteral("FormCreate")] = [&](TestWindow&, EventArgs&) {
            seenInCreate = F_Teste;
        };
    });
    EXPECT_EQ(F_Teste, made);
    EXPECT_EQ(seenInCreate, made);
    // One entry shows that the handler ran exactly once; creating a form does not show it either.
    EXPECT_EQ(made->log(), QStringList{QStringLiteral("FormCreate")});
    EXPECT_FALSE(made->isVisible());
}

TEST(QtTranslations, QtsOwnTextsSpeakTheUsersLanguage) {
    // Builds a new box for each reading, so the text comes from the translators installed at that
    // moment.
    const auto cancelText = [] {
        QDialogButtonBox box(QDialogButtonBox::Cancel);
        return box.button(QDialogButtonBox::Cancel)->text();
    };
    const struct {
        QLocale locale;
        const char* cancel; // null: no translation for it
    } cases[] = {
        {QLocale(QLocale::Portuguese, QLocale::Brazil), "&Cancelar"},
        {QLocale(QLocale::Spanish, QLocale::Spain), "&Cancelar"},
        {QLocale(QLocale::Latin), nullptr},
    };
    // Taken before anything is installed, as the text to expect whenever no translation is active.
    const QString english = cancelText();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        QTranslator* translator = rtl::installQtTranslations(c.locale);
        // A language without a translation gives null and leaves the button text unchanged. This
        // holds only because the case before it removed its translator.
        if (!c.cancel) {
            EXPECT_EQ(translator, nullptr);
            EXPECT_EQ(cancelText(), english);
            continue;
        }
        ASSERT_NE(translator, nullptr);
        // The mnemonic mark is dropped from both sides, so "&Cancelar" and "Cancelar" compare
        // equal and only the word counts.
        EXPECT_EQ(cancelText().remove(u'&'), QString::fromUtf8(c.cancel).remove(u'&'));
        // Once per process and language: the module finds what the program installed; another
        // language (the user's, on a machine whose system names none) replaces it.
        EXPECT_EQ(rtl::installQtTranslations(c.locale), translator);
        // The QPointer turns null when its object is destroyed, which shows that installing German
        // deletes the earlier translator and does not stack a second one on top.
        const QPointer<QTranslator> first = translator;
        QTranslator* other = rtl::installQtTranslations(QLocale(QLocale::German));
        EXPECT_TRUE(first.isNull());
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(cancelText().remove(u'&'), QStringLiteral("Abbrechen"));
        // A QTranslator takes itself out of the application when destroyed, so the text falls back
        // to the first reading and the next case starts clear.
        delete other;
        EXPECT_EQ(cancelText(), english);
    }
}

// An error thrown by the handler does not leave createForm: it ends as one message with the
// error's text, and the window and the global are set as usual.
TEST_F(ApplicationTest, FailingCreationHandlerIsReportedAndTheWindowExists) {
    F_Teste = nullptr;
    TestWindow* made = app->createForm(F_Teste, [](TestWindow& w) {
        w.hooks()[QStringLiteral("FormCreate")] = [](TestWindow&, EventArgs&) {
            throw rtl::Error(QStringLiteral("no data"));
        };
    });
    EXPECT_EQ(F_Teste, made);
    // Fatal on purpose, since the next line reads the first message.
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_EQ(messages->messages()[0].text, QStringLiteral("no data"));
}

// forms() lists the windows in the order they were made. The QPointers let the test see them go
// once the application is destroyed.
TEST_F(ApplicationTest, ConstructedWindowsRunTheirCreationHandlerAndAreOwned) {
    QPointer<TestWindow> first = app->constructForm<TestWindow>();
    QPointer<TestWindow> second = app->constructForm<TestWindow>();
    EXPECT_EQ(first->log(), QStringList{QStringLiteral("FormCreate")});
    EXPECT_EQ(app->forms(), (std::vector<Form*>{first.data(), second.data()}));

    // Ends the application in the middle of the test; app is null from here on.
    app.reset();
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
}

TEST_F(ApplicationTest, ReleaseDestroysOnceQueuedEventsAreHandled) {
    QPointer<TestWindow> window = app->constructForm<TestWindow>();
    // The window must survive this call, so that a form can be released from within one of its own
    // handlers.
    app->release(window);
    EXPECT_FALSE(window.isNull());
    // Deferred deletions wait for an event loop, and the test runs none, so they are delivered by
    // type; the null receiver means those of all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(app->forms().empty());
}

TEST_F(ApplicationTest, ProcessMessagesRunsQueuedWork) {
    bool ran = false;
    // The queued connection posts the call even within one thread. A direct one would run at once
    // and fail the check that follows.
    QMetaObject::invokeMethod(
        app.get(), [&] { ran = true; }, Qt::QueuedConnection);
    EXPECT_FALSE(ran);
    app->processMessages();
    EXPECT_TRUE(ran);
}

TEST_F(ApplicationTest, MessageDialogIsAnsweredWithoutBlocking) {
    // Answers are queued before the dialog that takes them, since showMessage returns straight
    // away with the next one.
    messages->queueAnswer(ModalResult::No);
    EXPECT_EQ(app->showMessage(MessageKind::Confirmation, QStringLiteral("Continuar?"),
                               {ModalResult::Yes, ModalResult::No}),
              ModalResult::No);
    // The queue is used up: the next dialog gets its first button.
    EXPECT_EQ(app->showMessage(MessageKind::Warning,
                               QStringLiteral("Data/hora do servidor é muito diferente do "
                                              "computador local.")),
              ModalResult::Ok);
    // Both dialogs are recorded in order, whether their answer was queued or not.
    ASSERT_EQ(messages->messages().size(), 2u);
    EXPECT_EQ(messages->messages()[0].kind, MessageKind::Confirmation);
    EXPECT_EQ(messages->messages()[1].kind, MessageKind::Warning);
    // No caption was passed to showMessage, so this is the one it fills in by itself.
    EXPECT_EQ(messages->messages()[1].caption, QStringLiteral("Korva"));
}

TEST_F(ApplicationTest, ClipboardGoesThroughTheService) {
    // The text is set through the application and read back from the fixture's messages object,
    // with its CR LF line ends unchanged.
    app->messages().setClipboardText(QStringLiteral("linha 1\r\nlinha 2\r\n"));
    EXPECT_EQ(messages->clipboardText(), QStringLiteral("linha 1\r\nlinha 2\r\n"));
}

} // namespace
} // namespace korva::ui::test
