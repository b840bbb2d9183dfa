// TNumEdit under simulated keys, with comma decimals and full-stop grouping.
#include "print/num_edit.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace korva::test {
namespace {

class NumEditTest : public ::testing::Test {
protected:
    NumEditTest() {
        window.resize(300, 60);
        edit = new TNumEdit(&window);
        edit->setObjectName("NumEdit1");
        edit->setGeometry(10, 10, 120, 24);
        other = new QLineEdit(&window);
        other->setGeometry(140, 10, 120, 24);
        window.show();
        QApplication::setActiveWindow(&window);
        edit->setFocus();
    }
    /// Puts `text` in the edit with the caret at `caret` and nothing selected.
    void place(const QString& text, int caret) {
        edit->setText(text);
        edit->deselect();
        edit->setCursorPosition(caret);
    }
    void type(const QString& keys) {
        for (QChar c : keys)
            QTest::keyClick(edit, c.toLatin1());
    }

    QWidget window;
    TNumEdit* edit = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(NumEditTest, TextToValue) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"", 0},     {"-", 0},     {"1.234,56", 1234.56}, {"-12,5", -12.5}, {"12,3,4", 12.34},
        {"abc7", 7}, {"-0,00", 0}, {"NumEdit1", 0},       {"5,", 5},        {",5", 0.5},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(edit->textToValue(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST_F(NumEditTest, EnteringRewritesInEditingFormAndSelectsAll) {
    other->setFocus();
    edit->setValue(5);
    edit->setFocus();
    EXPECT_EQ(edit->text(), "5,00");
    EXPECT_EQ(edit->selectedText(), "5,00");
    edit->setDecimals(0);
    EXPECT_EQ(edit->text(), "5");
    edit->setValue(-1234567.125);
    EXPECT_EQ(edit->text(), "-1234567");
}

TEST_F(NumEditTest, DecimalKeysWithNoDecimalsBeep) {
    edit->setDecimals(0);
    place("12", 2);
    QSignalSpy beeps(edit, &TNumEdit::beeped);
    type(",.");
    EXPECT_EQ(edit->text(), "12");
    EXPECT_EQ(beeps.count(), 2);
}

TEST_F(NumEditTest, DecimalLimit) {
    QSignalSpy beeps(edit, &TNumEdit::beeped);
    place("1,23", 4);
    type("5");
    EXPECT_EQ(edit->text(), "1,23");
    EXPECT_EQ(beeps.count(), 1);

    place("1,23", 2); // just after the comma: the digit overwrites, the length stays
    type("9");
    EXPECT_EQ(edit->text(), "1,92");
    EXPECT_EQ(edit->cursorPosition(), 3);

    place("1,23", 4); // Backspace at the end still deletes one digit
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "1,2");
    place("1,23", 3); // ... and in the middle it deletes only the digit before the caret
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "1,3");
    EXPECT_EQ(beeps.count(), 1);
}

TEST_F(NumEditTest, DecimalSeparatorKey) {
    place("12,50", 1); // a separator already there: the caret jumps behind it
    type(".");
    EXPECT_EQ(edit->text(), "12,50");
    EXPECT_EQ(edit->cursorPosition(), 3);

    place("12345", 1); // at most two digits follow the new separator
    type(".");
    EXPECT_EQ(edit->text(), "1,23");

    place("12", 2);
    type(".5");
    EXPECT_EQ(edit->text(), "12,5");
}

TEST_F(NumEditTest, SignKey) {
    place("0", 1);
    type("-");
    EXPECT_EQ(edit->text(), "0");

    place("15", 1);
    type("-");
    EXPECT_EQ(edit->text(), "-15");
    EXPECT_EQ(edit->cursorPosition(), 2); // still before the 5
    type("-");
    EXPECT_EQ(edit->text(), "15");
    EXPECT_EQ(edit->cursorPosition(), 1);

    edit->setText("15");
    edit->selectAll();
    type("-42");
    EXPECT_EQ(edit->text(), "-42");
    EXPECT_DOUBLE_EQ(edit->value(), -42);
}

TEST_F(NumEditTest, NothingTypedInFrontOfTheMinus) {
    QSignalSpy beeps(edit, &TNumEdit::beeped);
    place("-3", 0);
    type("7");
    EXPECT_EQ(edit->text(), "-3");
    EXPECT_EQ(beeps.count(), 1);
}

TEST_F(NumEditTest, OtherCharactersAreRejected) {
    QSignalSpy beeps(edit, &TNumEdit::beeped);
    place("1", 1);
    type("a+ ");
    EXPECT_EQ(edit->text(), "1");
    EXPECT_EQ(beeps.count(), 3);
}

TEST_F(NumEditTest, TypingStopsWhenTheTextFillsTheControl) {
    edit->setDecimals(0);
    QSignalSpy beeps(edit, &TNumEdit::beeped);
    const auto fits = [&](const QString& text) {
        return edit->fontMetrics().horizontalAdvance(text) <
               edit->contentsRect().width() - 4; // the line edit's inner margins
    };
    place("", 0);
    for (int i = 0; i < 40; ++i)
        type("8");
    const QString full = edit->text();
    EXPECT_GT(full.size(), 3);
    EXPECT_LT(full.size(), 40);
    EXPECT_TRUE(fits(full)) << full.toStdString();
    EXPECT_FALSE(fits(full + u'8'));
    EXPECT_EQ(beeps.count(), 40 - full.size());

    // Full: the sign key cannot add a minus either, but a digit may replace a selection, and
    // room made by Backspace takes a digit again.
    type("-");
    EXPECT_EQ(edit->text(), full);
    edit->setSelection(0, 2);
    type("1");
    EXPECT_EQ(edit->text(), u'1' + full.mid(2));
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Backspace);
    type("77");
    EXPECT_TRUE(edit->text().endsWith(QStringLiteral("77")));

    // A narrow control takes fewer.
    edit->setFixedWidth(34);
    place("", 0);
    type("123456789");
    EXPECT_LT(edit->text().size(), full.size());
    EXPECT_TRUE(fits(edit->text()));
}

TEST_F(NumEditTest, RangeCheckOnLeaving) {
    edit->setMinValue(1);
    edit->setMaxValue(10);
    QSignalSpy outOfRange(edit, &TNumEdit::outOfRange);
    edit->setValue(11);
    other->setFocus();
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(outOfRange.count(), 1);
    EXPECT_EQ(edit->selectedText(), edit->text());

    edit->setValue(10);
    other->setFocus();
    EXPECT_TRUE(other->hasFocus());

    edit->setFocus();
    edit->setMinValue(0);
    edit->setMaxValue(0);
    edit->setValue(-99999);
    other->setFocus();
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(outOfRange.count(), 1);
}

TEST_F(NumEditTest, UnfocusedDrawingGroupsThousands) {
    edit->setValue(1234567.5);
    EXPECT_EQ(edit->displayText(), "1.234.567,50");
    edit->setShowSeparator(false);
    EXPECT_EQ(edit->displayText(), "1234567,50");
    edit->setShowSeparator(true);
    edit->setDecimals(0);
    edit->setValue(1234);
    EXPECT_EQ(edit->displayText(), "1.234");
    // Unfocused, the control paints its own text (a grab exercises the drawing path).
    other->setFocus();
    const QImage shot = edit->grab().toImage();
    EXPECT_FALSE(shot.isNull());
}

} // namespace
} // namespace korva::test
