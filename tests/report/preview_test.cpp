// TF_Preview: generation once per showing, zoom list, page-edit keys, printing.
#include "report_fixture.h"

#include "platform/report/viewer.h"
#include "platform/rtl/errors.h"
#include "platform/ui/application.h"
#include "platform/ui/scripted_message_service.h"
#include "print/num_edit.h"
#include "print/preview.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFontInfo>
#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTest>
#include <gtest/gtest.h>

namespace korva::test {
namespace {

using report::Viewer;

// Drives the preview window as a user would, with keys, clicks and zoom choices, and checks the
// viewer, page edit and status line against each other. A test queues a callback with the scripted
// message service, then calls Execute; the callback runs while the form is shown, and its return
// value closes the form. Tests of a finished report go through execute(), which first pumps events
// until generation ends. Tests of a running generation queue their own callback and set the slice
// to 0 ms before Execute. The report keeps a pointer to the fixture's rows, so tests swap rows by
// assigning to that same member.
class PreviewTest : public ::testing::Test {
protected:
    // The rows start out empty because the dataset needs its columns at construction; the body
    // then fills it. The order of the remaining steps is loose except that the service pointer
    // must be taken before the move.
    PreviewTest()
        : report(report::loadLayout(report::test::layoutPath("groups.json"))),
          data(report::test::groupRows({})) {
        // 120 rows with the same key pair form a single group, long enough to span several pages.
        std::vector<std::pair<int, int>> keys(120, {1, 1});
        data = report::test::groupRows(keys);
        report.setDataset(&data);
        // Counts the starts of generation, which is how the tests notice an unwanted second run.
        report.setBeforeGenerate([this] { ++generations; });
        // Ownership passes to the application, so the raw pointer is taken before the move and
        // stays usable for as long as the application keeps this service.
        auto service = std::make_unique<ui::ScriptedMessageService>();
        messages = service.get();
        app.setMessageService(std::move(service));
        preview = new TF_Preview;
        app.adopt(preview);
    }
    /// Runs the preview with `script` while it is shown, after the generation has ended.
    void execute(const std::function<void()>& script) {
        // The callback must be queued before Execute, which consumes it. It holds `script` by
        // reference, which works because the callback runs before this function returns.
        messages->queueModal([&](ui::Form& form) {
            // Qt gives keyboard focus to widgets of the active window, so without this the
            // hasFocus() checks and focus events would not work.
            QApplication::setActiveWindow(&form);
            // Generation advances in slices run from the event loop; waiting without processing
            // events would hang.
            while (preview->viewer()->isBusy())
                QCoreApplication::processEvents();
            script();
            return ui::ModalResult::Cancel;
        });
        preview->Execute(report);
    }
    // Sends the key straight to the page edit, whichever widget has the focus. Tests about focus
    // itself use QApplication::focusWidget() instead.
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(preview->pageEdit(), static_cast<Qt::Key>(k), mods);
    }
    // A missing item ends this helper alone, not the calling test, because ASSERT returns from the
    // function it stands in.
    void pickZoom(const QString& item) {
        QComboBox* zoom = preview->zoomList();
        const int index = zoom->findText(item);
        ASSERT_GE(index, 0) << item.toStdString();
        zoom->setCurrentIndex(index);
        // QComboBox emits activated for a user's choice but not for setCurrentIndex, so the signal
        // is raised by hand to imitate the click.
        Q_EMIT zoom->activated(index);
    }
    QScrollBar* vertical() const { return preview->viewer()->verticalScrollBar(); }

    ui::Application app;
    ui::ScriptedMessageService* messages = nullptr;
    report::Report report;
    report::MemoryDataset data;
    TF_Preview* preview = nullptr;
    int generations = 0;
};

// Entering the page edit can start a run, so the test moves the focus away and back, and presses
// Ctrl+G, to show that none of this generates again. A second Execute does, taking the count from
// 1 to 2.
TEST_F(PreviewTest, GeneratesOncePerShowing) {
    execute([&] {
        EXPECT_EQ(generations, 1);
        EXPECT_TRUE(preview->executed());
        EXPECT_EQ(preview->zoomList()->currentText(), QStringLiteral("Largura da Página"));
        pickZoom("50%");
        EXPECT_TRUE(preview->pageEdit()->hasFocus());
        QTest::keyClick(preview->pageEdit(), Qt::Key_G, Qt::ControlModifier);
        preview->pageEdit()->setFocus();
        EXPECT_EQ(generations, 1);
        EXPECT_EQ(preview->statusLabel()->text(),
                  QStringLiteral("Página 1 de %1").arg(preview->viewer()->pageCount()));
    });
    EXPECT_EQ(generations, 1);
    execute([&] { EXPECT_EQ(generations, 2); });
}

TEST_F(PreviewTest, ZoomItems) {
    execute([&] {
        Viewer* v = preview->viewer();
        EXPECT_EQ(v->zoomSetting(), Viewer::ZoomSetting::PageWidth);
        pickZoom("Tamanho Normal");
        // "Tamanho Normal" serves as the reference scale: 150% must give 1.5 times it, and 100%
        // must give the same value again.
        const double normal = v->dotsPerMm();
        EXPECT_EQ(v->zoomSetting(), Viewer::ZoomSetting::Percentage);
        pickZoom("150%");
        EXPECT_DOUBLE_EQ(v->dotsPerMm(), normal * 1.5);
        pickZoom("100%");
        EXPECT_DOUBLE_EQ(v->dotsPerMm(), normal);
        pickZoom("Página Inteira");
        EXPECT_EQ(v->zoomSetting(), Viewer::ZoomSetting::WholePage);
        pickZoom("Largura da Página");
        EXPECT_EQ(v->zoomSetting(), Viewer::ZoomSetting::PageWidth);
    });
}

TEST_F(PreviewTest, PageEditKeys) {
    execute([&] {
        Viewer* v = preview->viewer();
        // With no scroll range, top and bottom would be the same position and the checks below
        // would prove nothing.
        ASSERT_GT(vertical()->maximum(), 0) << "the page must be taller than the view";
        v->gotoPage(3);

        // Scrolls away from the top so that the return to 0 is visible. Shift+Ctrl+Home goes to
        // the top of the same page, while Ctrl+Home goes to page 1.
        vertical()->setValue(40);
        key(Qt::Key_Home, Qt::ShiftModifier | Qt::ControlModifier);
        EXPECT_EQ(v->absolutePageNo(), 3);
        EXPECT_EQ(vertical()->value(), 0);
        key(Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(v->absolutePageNo(), 1);

        key(Qt::Key_End);
        EXPECT_EQ(vertical()->value(), vertical()->maximum());
        key(Qt::Key_PageDown); // at the bottom: top of the next page
        EXPECT_EQ(v->absolutePageNo(), 2);
        EXPECT_EQ(vertical()->value(), 0);
        key(Qt::Key_PageDown); // not at the bottom: scrolls
        EXPECT_EQ(v->absolutePageNo(), 2);
        // Page Down moves ten single steps, cut off at the end of the range when less than that is
        // left.
        EXPECT_EQ(vertical()->value(),
                  std::min(vertical()->maximum(), 10 * vertical()->singleStep()));

        // Page Up turns the page only from the top, and the Page Down before this has scrolled
        // down.
        vertical()->setValue(0);
        key(Qt::Key_PageUp); // at the top: bottom of the previous page
        EXPECT_EQ(v->absolutePageNo(), 1);
        EXPECT_EQ(vertical()->value(), vertical()->maximum());
        key(Qt::Key_Up);
        EXPECT_EQ(vertical()->value(), vertical()->maximum() - vertical()->singleStep());

        key(Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(v->absolutePageNo(), v->pageCount());
    });
}

TEST_F(PreviewTest, TypingAPageNumberAndEnter) {
    execute([&] {
        TNumEdit* edit = preview->pageEdit();
        // The edit already shows the current page number; selecting it makes the typed digit
        // replace it instead of joining it.
        edit->selectAll();
        QTest::keyClicks(edit, "3");
        key(Qt::Key_Return);
        EXPECT_EQ(preview->viewer()->absolutePageNo(), 3);
        EXPECT_TRUE(edit->hasFocus());
        EXPECT_EQ(edit->text(), "3");
        // Checks the other direction: a page change made in the viewer must reach the edit.
        preview->viewer()->gotoPage(5);
        EXPECT_EQ(edit->text(), "5");
    });
}

TEST_F(PreviewTest, PastedFractionIsAnErrorAndThePageStays) {
    int errors = 0;
    // The error raised by the Enter key is reported through the application's handler, so the test
    // counts calls there instead of expecting a throw.
    app.setExceptionHandler([&](const std::exception&) { ++errors; });
    execute([&] {
        preview->viewer()->gotoPage(2);
        // setText stands in for pasting and bypasses the filtering of typed characters.
        preview->pageEdit()->setText("3,5");
        key(Qt::Key_Return);
        EXPECT_EQ(errors, 1);
        EXPECT_EQ(preview->viewer()->absolutePageNo(), 2);
    });
}

TEST_F(PreviewTest, ThePageEditShowsThePageShownAfterEnter) {
    int errors = 0;
    app.setExceptionHandler([&](const std::exception&) { ++errors; });
    execute([&] {
        TNumEdit* edit = preview->pageEdit();
        const QByteArray last = QByteArray::number(preview->viewer()->pageCount());
        // Cases run in order and share state. `errors` is the running total, so the last two rows
        // expect 1 and then 2. The "2" row comes before the refused numbers because they must
        // leave the edit on the page shown before them. 2147483647 still fits a 32-bit int and is
        // limited to the last page; one more does not fit and counts as an error.
        const struct {
            const char* typed;
            const char* shown;
            int errors;
        } cases[] = {
            {"999", last.constData(), 0},
            {"0", "1", 0},
            {"2147483647", last.constData(), 0},
            {"2", "2", 0},
            {"2147483648", "2", 1}, // refused, not wrapped to a negative page
            {"99999999999999999999", "2", 2},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed);
            edit->setText(QString::fromLatin1(c.typed)); // as pasted: longer than typing allows
            key(Qt::Key_Return);
            EXPECT_EQ(edit->text(), QString::fromLatin1(c.shown));
            // Compares the edit with the viewer itself, so a number that is displayed but not
            // reached fails.
            EXPECT_EQ(QString::number(preview->viewer()->absolutePageNo()), edit->text());
            EXPECT_EQ(errors, c.errors);
            EXPECT_EQ(edit->selectedText(), edit->text()) << "the next digits replace it";
        }
    });
}

// Keys go to whichever widget has the focus after the click, so a click that moves the focus to a
// widget ignoring the page keys makes the test fail.
TEST_F(PreviewTest, PageKeysWorkWhateverWasClicked) {
    execute([&] {
        Viewer* v = preview->viewer();
        const struct {
            const char* name;
            std::function<void()> click;
        } clicks[] = {
            {"the page", [&] { QTest::mouseClick(v->viewport(), Qt::LeftButton); }},
            {"a paging button",
             [&] {
                 QTest::mouseClick(preview->findChild<QWidget*>("SpeedButton5"), Qt::LeftButton);
             }},
            {"the status line", [&] { QTest::mouseClick(preview->statusLabel(), Qt::LeftButton); }},
        };
        for (const auto& c : clicks) {
            SCOPED_TRACE(c.name);
            // Starts from page 2 so that Ctrl+Home has a page to leave. A paging button may itself
            // change the page, which is why nothing is checked until Ctrl+Home has run.
            v->gotoPage(2);
            c.click();
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            QTest::keyClick(focus, Qt::Key_Home, Qt::ControlModifier);
            EXPECT_EQ(v->absolutePageNo(), 1);
            // Page Down turns the page only at the bottom, so End has to come first. The focus
            // widget is looked up again for each key in case the previous one moved it.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
            EXPECT_EQ(v->absolutePageNo(), 2);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ControlModifier);
            EXPECT_EQ(v->absolutePageNo(), v->pageCount());
            EXPECT_EQ(preview->pageEdit()->text(), QString::number(v->pageCount()));
        }
    });
}

// Each way asks for a page that does not exist yet. The viewer must stay on page 1, remember the
// request and move when generation ends. execute() cannot be used, since it waits for that end
// before running its script.
TEST_F(PreviewTest, GoingToTheEndWhileGeneratingGoesOnToTheLastPage) {
    const struct {
        const char* name;
        std::function<void()> go;
    } ways[] = {
        {"Ctrl+End", [&] { key(Qt::Key_End, Qt::ControlModifier); }},
        {"last page button", [&] { preview->SpeedButton6Click(nullptr); }},
        {"typed page",
         [&] {
             preview->pageEdit()->setText("9999");
             key(Qt::Key_Return);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        messages->queueModal([&](ui::Form& form) {
            QApplication::setActiveWindow(&form);
            Viewer* v = preview->viewer();
            EXPECT_TRUE(v->isBusy());
            way.go();
            EXPECT_EQ(v->absolutePageNo(), 1);
            // Even after "9999" was typed, the edit falls back to the page really shown until the
            // target exists.
            EXPECT_EQ(preview->pageEdit()->text(), "1");
            while (v->isBusy()) {
                EXPECT_TRUE(preview->statusLabel()->text().startsWith(QStringLiteral("Gerando")));
                QCoreApplication::processEvents();
            }
            EXPECT_EQ(v->absolutePageNo(), v->pageCount());
            EXPECT_EQ(preview->pageEdit()->text(), QString::number(v->pageCount()));
            return ui::ModalResult::Cancel;
        });
        // Zero-length slices keep the 120 rows from being finished before the callback runs. This
        // has to be set before Execute starts the generation.
        preview->viewer()->setSliceMilliseconds(0);
        preview->Execute(report);
    }
}

TEST_F(PreviewTest, StoredLayoutTextsFitTheirControls) {
    report.layout().page.height = 25; // one line a page
    // With one line a page, 1300 rows give enough pages for 1234 to exist. Assigning to the member
    // keeps the address held by the report valid.
    data = report::test::groupRows(std::vector<std::pair<int, int>>(1300, {1, 1}));
    execute([&] {
        preview->viewer()->gotoPage(1234);
        TNumEdit* edit = preview->pageEdit();
        QComboBox* zoom = preview->zoomList();
        // QFontInfo reports the font actually used, not the one asked for. A substitute font would
        // make the width checks below measure something else.
        EXPECT_EQ(QFontInfo(edit->font()).family(), QStringLiteral("Liberation Sans"));
        EXPECT_EQ(QFontInfo(zoom->font()).family(), QStringLiteral("Liberation Sans"));

        // The page edit takes and shows four-digit page numbers whole, focused and not.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, "1234");
        EXPECT_EQ(edit->text(), QStringLiteral("1234"));
        QStyleOptionFrame option;
        option.initFrom(edit);
        // The part of the edit left for text once frame and padding are taken off; the caret and
        // the text width are checked against it.
        const QRect inside =
            edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
        const auto caretX = [&](int position) {
            edit->setCursorPosition(position);
            edit->repaint(); // the line edit scrolls its text when it paints
            return edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        };
        // Position 0 is before the "1" and position 4 after the last digit of "1234"; with both
        // inside the contents rectangle, the whole number is visible.
        EXPECT_GE(caretX(0), inside.left()) << "the text scrolled";
        EXPECT_LE(caretX(4), inside.right());
        // Taking the focus away switches the edit to its formatted text, which is one character
        // wider because of the separator.
        zoom->setFocus();
        EXPECT_EQ(edit->displayText(), QStringLiteral("1.234"));
        EXPECT_LE(edit->fontMetrics().horizontalAdvance(edit->displayText()), inside.width());

        // The widest zoom item fits the list's box beside its arrow.
        QStyleOptionComboBox comboOption;
        comboOption.initFrom(zoom);
        const QRect field = zoom->style()->subControlRect(QStyle::CC_ComboBox, &comboOption,
                                                          QStyle::SC_ComboBoxEditField, zoom);
        for (int i = 0; i < zoom->count(); ++i)
            EXPECT_LE(zoom->fontMetrics().horizontalAdvance(zoom->itemText(i)), field.width())
                << zoom->itemText(i).toStdString();

        // For a person to look at.
        preview->resize(979, 300);
        QDir output(QStringLiteral(KORVA_TEST_OUTPUT_DIR));
        // Saving a picture does not create its directory, so mkpath makes the output directory
        // itself first.
        output.mkpath(QStringLiteral("."));
        EXPECT_TRUE(preview->grab().save(output.filePath(QStringLiteral("preview_window.png"))));
    });
}

TEST_F(PreviewTest, PrintAsksThePrinterDialogOnlyWhenGenerated) {
    // Queues one answer, a refusal, for the single dialog expected. The first Ctrl+P comes while
    // the viewer is busy and must not reach the dialog.
    messages->queuePrintDialog(false);
    messages->queueModal([&](ui::Form&) {
        // Still generating right after the first page.
        EXPECT_TRUE(preview->viewer()->isBusy());
        QTest::keyClick(preview->pageEdit(), Qt::Key_P, Qt::ControlModifier);
        EXPECT_EQ(messages->printDialogCount(), 0);
        while (preview->viewer()->isBusy())
            QCoreApplication::processEvents();
        QTest::keyClick(preview->pageEdit(), Qt::Key_P, Qt::ControlModifier);
        EXPECT_EQ(messages->printDialogCount(), 1);
        return ui::ModalResult::Cancel;
    });
    preview->viewer()->setSliceMilliseconds(0);
    preview->Execute(report);
}

TEST_F(PreviewTest, ClosingWhileGeneratingStopsTheGeneration) {
    messages->queueModal([&](ui::Form&) {
        EXPECT_TRUE(preview->viewer()->isBusy());
        // Returning at once closes the form in the middle of generation, with no events processed
        // in between.
        return ui::ModalResult::Cancel;
    });
    preview->viewer()->setSliceMilliseconds(0);
    preview->Execute(report);
    EXPECT_FALSE(preview->viewer()->isBusy());
    EXPECT_FALSE(report.isGenerating());
    // The page count is taken after closing and compared again once pending events have run; a
    // slice still queued would have added pages.
    const int pages = report.pages().pageCount();
    QCoreApplication::processEvents(); // no slice left queued that would read the rows
    EXPECT_EQ(report.pages().pageCount(), pages);
}

TEST_F(PreviewTest, LargePageNumberShowsTheThousandsSeparatorWhenUnfocused) {
    report.layout().page.height = 25; // one line a page
    std::vector<std::pair<int, int>> keys(1300, {1, 1});
    data = report::test::groupRows(keys);
    execute([&] {
        preview->viewer()->gotoPage(1234);
        // The separator belongs to the unfocused display, so the focus has to leave the edit
        // before the text is read.
        preview->zoomList()->setFocus();
        EXPECT_EQ(preview->pageEdit()->displayText(), "1.234");
    });
}

/// The rows of `rows`, until the connection behind them dies at row `failAt` (counted from 1)
/// of the next `failures` walks.
class DyingDataset : public report::Dataset {
public:
    DyingDataset(report::Dataset& rows, int failAt, int failures)
        : rows_(rows), failAt_(failAt), failures_(failures) {}
    // Restarts the row count, so `failAt` applies to each walk from its beginning.
    void first() override {
        rows_.first();
        row_ = 1;
    }
    void next() override {
        // With failAt 3, first() sets row 1, the first next() gives 2 and the second gives 3 and
        // throws before the wrapped dataset moves. Each throw uses up one failure, so with
        // failures 1 the next walk runs to its end.
        if (++row_ == failAt_ && failures_ > 0) {
            --failures_;
            throw rtl::Error("ORA-03113: end-of-file on communication channel");
        }
        rows_.next();
    }
    bool eof() const override { return rows_.eof(); }
    rtl::Variant field(const QString& name) const override { return rows_.field(name); }
    QStringList fieldNames() const override { return rows_.fieldNames(); }

private:
    // Not owned: the wrapped rows must outlive this object.
    report::Dataset& rows_;
    int failAt_;
    int failures_;
    int row_ = 0;
};

TEST_F(PreviewTest, AFailedRunCannotBePrintedNorWritten) {
    // A row on the first page, and one well past it: the failure then strikes in a later slice
    // with pages already shown.
    for (const int failAt : {3, 100}) {
        SCOPED_TRACE(failAt);
        DyingDataset dying(data, failAt, 1);
        // `dying` lives for one pass of the loop, so the report is pointed back at the fixture's
        // rows before the pass ends.
        report.setDataset(&dying);
        int errors = 0;
        app.setExceptionHandler([&](const std::exception& e) {
            ++errors;
            EXPECT_STREQ(e.what(), "ORA-03113: end-of-file on communication channel");
        });
        // Forgets what the previous pass recorded, so the dialog count below starts from zero.
        messages->clearRecord();
        auto* imprime = preview->findChild<QAbstractButton*>(QStringLiteral("B_Imprime"));
        auto* imprimeMenu = preview->findChild<QAction*>(QStringLiteral("Imprime1"));
        ASSERT_TRUE(imprime && imprimeMenu);
        execute([&] {
            Viewer* v = preview->viewer();
            EXPECT_EQ(errors, 1);
            EXPECT_TRUE(v->failed());
            EXPECT_FALSE(imprime->isEnabled());
            EXPECT_FALSE(imprimeMenu->isEnabled());
            EXPECT_TRUE(preview->statusLabel()->text().contains(QStringLiteral("falhou")))
                << preview->statusLabel()->text().toStdString();
            // Tries three routes to the printer: the disabled button, the keyboard shortcut and
            // the viewer directly. None may open the dialog.
            imprime->click();
            QTest::keyClick(preview->pageEdit(), Qt::Key_P, Qt::ControlModifier);
            EXPECT_FALSE(v->print());
            EXPECT_EQ(messages->printDialogCount(), 0);
            // A failure at row 3 may leave just one page, and paging then has nothing to show.
            if (v->pageCount() > 1) {
                // Paging keeps saying that the pages are those of a failed run.
                v->lastPage();
                EXPECT_TRUE(preview->statusLabel()->text().contains(QStringLiteral("falhou")));
            }

            // The next entry of the page edit runs the report again; this time it completes.
            preview->zoomList()->setFocus();
            preview->pageEdit()->setFocus();
            while (v->isBusy())
                QCoreApplication::processEvents();
            EXPECT_FALSE(v->failed());
            EXPECT_TRUE(report.pages().complete());
            EXPECT_TRUE(imprime->isEnabled());
            EXPECT_TRUE(imprimeMenu->isEnabled());
            EXPECT_EQ(
                preview->statusLabel()->text(),
                QStringLiteral("Página %1 de %2").arg(v->absolutePageNo()).arg(v->pageCount()));
        });
        report.setDataset(&data);
    }
}

} // namespace
} // namespace korva::test
