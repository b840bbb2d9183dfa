// The controls: date edit, numeric code edit, data grid.
#include "platform/rtl/errors.h"
#include "platform/ui/code_edit.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/date_edit.h"
#include "tests/ui/fixture.h"

#include <QStandardItemModel>
#include <QTest>
#include <QVBoxLayout>

namespace korva::ui::test {
namespace {

// ---- date edit --------------------------------------------------------------------------

TEST(DateEditTest, TypedTextGivesADateNullOrAnError) {
    // An empty `expected` means two things: with `fails` false the edit is blank and gives null,
    // with `fails` true reading it throws.
    struct Case {
        const char* typed;
        std::optional<QDate> expected;
        bool fails;
    };
    const Case cases[] = {
        {"", std::nullopt, false},
        {"15032024", QDate(2024, 3, 15), false},
        {"29022024", QDate(2024, 2, 29), false},
        {"29022023", std::nullopt, true}, // no such day
        {"1503", std::nullopt, true},     // year missing
        {"15132024", std::nullopt, true}, // month 13
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        DateEdit edit;
        // The mask stands there before a key is typed. Typed digits skip its slashes, so
        // "15032024" fills 15/03/2024, day first.
        EXPECT_EQ(edit.displayText(), QStringLiteral("  /  /    "));
        QTest::keyClicks(&edit, QString::fromLatin1(c.typed));
        // Typing itself never fails; the error comes when the date is read, from `date()` and
        // `value()` alike.
        if (c.fails) {
            EXPECT_THROW(edit.date(), rtl::ConversionError);
            EXPECT_THROW(edit.value(), rtl::ConversionError);
            continue;
        }
        EXPECT_EQ(edit.date(), c.expected);
        EXPECT_EQ(edit.isBlank(), !c.expected.has_value());
        // A blank edit gives a null variant, not a zero date, so callers can tell "no date" from a
        // date.
        if (c.expected)
            EXPECT_EQ(edit.value().toDateTime().date(), *c.expected);
        else
            EXPECT_TRUE(edit.value().isNull());
    }
}

TEST(DateEditTest, ErrorNamesTheText) {
    DateEdit edit;
    // Four digits fill day and month only. The message quotes the text as displayed, so the four
    // blanks of the year appear inside its quotes.
    QTest::keyClicks(&edit, QStringLiteral("3102"));
    try {
        edit.date();
        // Reached only when `date()` returned; without this line the test would pass with no error
        // thrown.
        ADD_FAILURE() << "no error";
    } catch (const rtl::ConversionError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("'31/02/    ' is not a valid date"));
    }
}

TEST(DateEditTest, SetDateAndClear) {
    DateEdit edit;
    edit.setDate(QDate(1999, 12, 31));
    EXPECT_EQ(edit.displayText(), QStringLiteral("31/12/1999"));
    EXPECT_EQ(edit.value().type(), rtl::VarType::Date);
    // Clearing starts from a filled edit, so the blank state below cannot be left over from
    // construction.
    edit.setDate(std::nullopt);
    EXPECT_TRUE(edit.isBlank());
    EXPECT_TRUE(edit.value().isNull());
}

TEST(DateEditTest, AClickAnywhereInABlankEditTypesFromTheDay) {
    QWidget host;
    auto* edit = new DateEdit(&host);
    edit->resize(120, 24);
    host.show();
    // The click lands near the right edge, far from the day. Unless the cursor goes back to
    // position 0, the eight digits would start in the middle of the mask and not fit.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 10, edit->height() / 2));
    QTest::keyClicks(edit, QStringLiteral("01022024"));
    EXPECT_EQ(edit->displayText(), QStringLiteral("01/02/2024"));

    // A half-typed date keeps the place the user clicked.
    edit->setText(QStringLiteral("01/02"));
    // The two clicks show that the jump to the day is for blank edits only. Where the right-hand
    // click lands depends on the font, so it is only checked to be past 0.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(2, edit->height() / 2));
    EXPECT_EQ(edit->cursorPosition(), 0);
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 5, edit->height() / 2));
    EXPECT_GT(edit->cursorPosition(), 0);
}

// ---- code edit --------------------------------------------------------------------------

class CodeEditTest : public ::testing::Test {
protected:
    // The layout makes both edits children of `host`, which deletes them. The host must be active
    // because focus changes drive the code edit, and `other` is there to take the focus away from
    // it.
    void SetUp() override {
        auto* layout = new QVBoxLayout(&host);
        edit = new CodeEdit;
        other = new QLineEdit;
        layout->addWidget(edit);
        layout->addWidget(other);
        ASSERT_TRUE(activate(&host));
    }
    QWidget host;
    CodeEdit* edit = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(CodeEditTest, TypedWholeNumbers) {
    struct Case {
        const char* typed;
        std::int64_t value;
        const char* shown; // after leaving, display format "0"
    };
    // Letters are dropped ("12a3" gives 123), a lone minus sign or an empty text counts as 0, and
    // leading zeros go once the edit is left.
    const Case cases[] = {
        {"123", 123, "123"}, {"", 0, "0"},         {"-7", -7, "-7"},
        {"-", 0, "0"},       {"12a3", 123, "123"}, {"0042", 42, "42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // All cases share one edit, which still holds the last value shown, so it is emptied
        // before typing.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        // The value is read twice, from the text as typed and again after leaving; reformatting
        // must not change it.
        EXPECT_EQ(edit->value(), c.value);
        other->setFocus();
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(edit->value(), c.value);
    }
}

TEST_F(CodeEditTest, SetValueRoundsAndUsesTheDisplayFormat) {
    // Halves round away from zero on both sides: 12.5 gives 13 and -12.5 gives -13. Rounding to
    // even would give 12, and adding a half and taking the floor would give -12.
    edit->setValue(12.5);
    EXPECT_EQ(edit->value(), 13);
    edit->setValue(-12.5);
    EXPECT_EQ(edit->value(), -13);
    EXPECT_EQ(edit->text(), QStringLiteral("-13"));

    other->setFocus(); // away from the edit, the display format shows
    // The comma in the format asks for thousands groups, which come out with points because the
    // test program pins comma decimals.
    edit->setDisplayFormat(QStringLiteral("Total:,0"));
    edit->setValue(1234567);
    EXPECT_EQ(edit->text(), QStringLiteral("Total:1.234.567"));
    edit->setFocus(); // editing shows the plain number
    EXPECT_EQ(edit->text(), QStringLiteral("1234567"));
    EXPECT_EQ(edit->value(), 1234567);
}

// ---- data grid --------------------------------------------------------------------------

TEST(DataGridTest, ReadOnlySelectedColumn) {
    // Only cell (0,0) has an item; the column count comes from the model's size, and column 2 can
    // be selected without any item in it.
    QStandardItemModel model(2, 3);
    model.setItem(0, 0, new QStandardItem(QStringLiteral("a")));
    DataGrid grid;
    grid.setModel(&model);
    EXPECT_EQ(grid.columnCount(), 3);
    // Setting a model selects nothing. Selecting a column later also makes row 0 current.
    EXPECT_EQ(grid.selectedColumn(), -1);
    grid.setSelectedColumn(2);
    EXPECT_EQ(grid.selectedColumn(), 2);
    EXPECT_EQ(grid.currentRow(), 0);
    grid.setSelectedColumn(3); // out of range: ignored
    EXPECT_EQ(grid.selectedColumn(), 2);
    EXPECT_EQ(grid.editTriggers(), QAbstractItemView::NoEditTriggers);

    // Without a model there are no columns, so even column 0 is out of range and the selection
    // stays at -1.
    DataGrid empty;
    empty.setSelectedColumn(0);
    EXPECT_EQ(empty.selectedColumn(), -1);
    EXPECT_EQ(empty.columnCount(), 0);
}

} // namespace
} // namespace korva::ui::test
