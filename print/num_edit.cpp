// TNumEdit: key rules, text conversion, range check and unfocused drawing.
#include "print/num_edit.h"

#include "platform/rtl/errors.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/formatting.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <optional>

namespace korva {
namespace {

// Keeps a number as the text of a line edit. A key press is turned into one character, run through
// the key rules against the current text and selection, measured for width and then inserted,
// unless a rule has already edited the text itself. Keys that type no character go straight to
// QLineEdit. textToValue reads what editingText writes, so both must agree on the decimal
// separator. Gaining the focus rewrites the text in editing form, losing it checks the range, and
// without focus displayText is painted.
constexpr char16_t ctrlC = 3, backspaceChar = 8, ctrlV = 22, ctrlX = 24;
// Space between the frame and the text on each side. QLineEdit keeps 2 pixels; a native edit
// keeps about 1, which the narrow stored layouts count on (four-digit page numbers), so the
// text margins take the difference back.
constexpr int textMargin = 1;
constexpr int lineEditMargin = 2;

QChar decimalSeparator() {
    return rtl::formatSettings().decimalSeparator;
}

/// The character a key press types, as the classic character message would carry it.
std::optional<QChar> typedCharacter(const QKeyEvent* e) {
    const int key = e->key();
    if (key == Qt::Key_Backspace)
        return QChar(backspaceChar);
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return QChar(13);
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    // Ctrl with Alt is how AltGr arrives on Windows, so that pair is left to the text test below.
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)) {
        // Counts letters from 1: Ctrl+C gives 3 and Ctrl+V 22, as in the constants above. Ctrl+A
        // gives 1, which processCharacter refuses.
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return QChar(static_cast<char16_t>(key - Qt::Key_A + 1));
        return std::nullopt;
    }
    const QString text = e->text();
    if (text.size() == 1 && text[0].isPrint())
        return text[0];
    return std::nullopt;
}

} // namespace

TNumEdit::TNumEdit(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTextMargins(textMargin - lineEditMargin, 0, textMargin - lineEditMargin, 0);
    setText(editingText(0));
}

void TNumEdit::setDecimals(int decimals) {
    const double v = value();
    decimals_ = std::clamp(decimals, 0, 255);
    // Fewer places round the number for good: 2.26 at one place becomes 2.3, and going back to two
    // gives 2.30.
    setText(editingText(v));
}

void TNumEdit::setShowSeparator(bool on) {
    if (on == showSeparator_)
        return;
    showSeparator_ = on;
    update();
}

double TNumEdit::value() const {
    return textToValue(text());
}

void TNumEdit::setValue(double v) {
    setText(editingText(v));
    if (hasFocus())
        selectAll();
    update();
}

double TNumEdit::textToValue(const QString& text) const {
    // Without this test a control named "NumEdit1" that still shows its name would read as 1.
    if (!objectName().isEmpty() && text == objectName())
        return 0;
    const QChar sep = decimalSeparator();
    // The leading 0 lets an empty text or one that starts with the separator parse: ".5" becomes
    // "0.5".
    QString work = QStringLiteral("0");
    bool haveSeparator = false;
    for (const QChar ch : text) {
        if (ch >= u'0' && ch <= u'9') {
            work += ch;
        } else if (ch == sep && !haveSeparator) {
            work += ch;
            haveSeparator = true;
        }
    }
    // True only if the text held neither digit nor separator, as with a lone "-", which then reads
    // as plain 0.
    const bool zero = work == QLatin1String("0");
    if (work.endsWith(sep))
        work.chop(1);
    double v = 0;
    try {
        v = rtl::parseFloat(work);
    } catch (const rtl::ConversionError&) {
        v = 0; // digits and one separator always parse; kept for safety
    }
    if (!zero && text.startsWith(u'-'))
        v = -v;
    return v;
}

QString TNumEdit::editingText(double v) const {
    // Also catches the negative zero that textToValue returns for "-0.00".
    if (v == 0)
        v = 0; // no "-0"
    QString s = QString::number(v, 'f', decimals_);
    // QString::number writes a point in any locale; textToValue would skip it if the separator
    // were a comma.
    if (decimals_ > 0)
        s.replace(u'.', decimalSeparator());
    return s;
}

QString TNumEdit::displayText() const {
    const double v = value();
    if (!showSeparator_)
        return editingText(v);
    QString pattern = QStringLiteral("#,0");
    if (decimals_ > 0)
        pattern += u'.' + QString(decimals_, u'0');
    return rtl::formatFloat(pattern, v);
}

bool TNumEdit::allSelected() const {
    // An empty text counts as all selected, so a sign or separator typed into it is simply
    // inserted.
    return selectedText().size() == text().size();
}

void TNumEdit::beep() {
    QApplication::beep();
    Q_EMIT beeped();
}

// False means the key is finished, either refused or already carried out here. The character is a
// reference because comma and point both turn into the configured separator, and the caller must
// insert that one.
bool TNumEdit::processCharacter(QChar& ch) {
    const QChar sep = decimalSeparator();
    // Filter.
    if (ch == u',' || ch == u'.')
        ch = sep;
    const bool digit = ch >= u'0' && ch <= u'9';
    const char16_t code = ch.unicode();
    const bool accepted = digit || code == ctrlC || code == backspaceChar || code == ctrlV ||
                          code == ctrlX || ch == u'-' || ch == sep;
    // With the caret before the minus of "-5", a digit would give "3-5"; only the sign key is let
    // through there.
    const bool inFrontOfMinus = value() < 0 && cursorPosition() == 0 && !hasSelectedText();
    if (!accepted || (inFrontOfMinus && ch != u'-') || (ch == sep && decimals_ == 0)) {
        beep();
        return false;
    }

    // Sign key: flips the sign in place unless it replaces the whole text.
    if (ch == u'-') {
        // The minus will replace the whole text and start a new number.
        if (allSelected())
            return true;
        const int pos = cursorPosition();
        const double v = value();
        const QString before = text();
        QString after = before;
        if (v > 0)
            after.prepend(u'-');
        else if (v < 0)
            after.remove(0, 1);
        // This path uses setText and returns false, so the width check in keyPressEvent never sees
        // the longer text.
        if (!fits(after)) {
            beep();
            return false;
        }
        setText(after);
        setCursorPosition(pos + static_cast<int>(after.size() - before.size()));
        return false;
    }

    // Decimal separator key.
    if (ch == sep) {
        const QString t = text();
        const int caret = cursorPosition();
        // A second separator is not typed; the caret jumps behind the existing one.
        if (t.contains(sep) && !allSelected()) {
            setCursorPosition(static_cast<int>(t.indexOf(sep)) + 1);
            return false;
        }
        // Cuts the digits that would exceed the limit after the split: "123456" with the caret at
        // 2 and two places becomes "1234", then "12.34".
        if (!allSelected() && caret + decimals_ < t.size()) {
            setText(t.left(caret + decimals_));
            setCursorPosition(caret);
        }
        return true;
    }

    // Decimal limit. Only digits overwrite: Backspace and the clipboard keys keep their
    // usual meaning wherever the caret is.
    if (digit) {
        const QString t = text();
        const int p = static_cast<int>(t.indexOf(sep)) + 1; // 1-based, 0 = none
        const int caret = cursorPosition();
        // The decimals are full. In "12.34" with the caret behind the separator, typing 5 drops
        // the 4 and then gives "12.53"; at the end of the text the digit is refused.
        if (p > 0 && caret >= p && t.size() - p >= decimals_ && !hasSelectedText()) {
            if (caret < t.size()) {
                setText(t.left(t.size() - 1));
                setCursorPosition(caret);
            } else {
                beep();
                return false;
            }
        }
    }
    return true;
}

void TNumEdit::keyPressEvent(QKeyEvent* event) {
    std::optional<QChar> ch = typedCharacter(event);
    if (!ch) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    QChar c = *ch;
    if (!processCharacter(c))
        return;
    switch (c.unicode()) {
    case ctrlC:
    case ctrlV:
    case ctrlX:
    case backspaceChar:
        QLineEdit::keyPressEvent(event);
        break;
    default:
        if (!fits(textWith(c))) {
            beep();
            return;
        }
        // Inserts the character and not the event, since the rules may have swapped comma and
        // point.
        insert(QString(c));
        break;
    }
}

QString TNumEdit::textWith(QChar ch) const {
    QString t = text();
    int at = cursorPosition();
    if (hasSelectedText()) {
        // The caret can stand at either end of a selection, so the insertion point is taken from
        // its start.
        at = selectionStart();
        t.remove(at, static_cast<int>(selectedText().size()));
    }
    return t.insert(at, ch);
}

int TNumEdit::textRoom() const {
    QStyleOptionFrame option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_LineEditContents, &option, this).width() -
           2 * textMargin;
}

bool TNumEdit::fits(const QString& text) const {
    // As an edit without automatic scrolling: typing stops when the text fills the control.
    return fontMetrics().horizontalAdvance(text) <= textRoom();
}

void TNumEdit::focusInEvent(QFocusEvent* event) {
    setText(editingText(value()));
    QLineEdit::focusInEvent(event);
    selectAll();
    // The press that brought the focus is still to come and would clear the selection;
    // mousePressEvent selects again when this is set.
    selectOnClick_ = event->reason() == Qt::MouseFocusReason;
}

bool TNumEdit::rangeOk() const {
    // Both bounds at 0 switch the check off. As soon as one differs both apply, inclusively: 0 and
    // 10 refuse -1.
    if (minValue_ == 0 && maxValue_ == 0)
        return true;
    const double v = value();
    return minValue_ <= v && v <= maxValue_;
}

void TNumEdit::focusOutEvent(QFocusEvent* event) {
    selectOnClick_ = false;
    if (!rangeOk()) {
        if (isSignalConnected(QMetaMethod::fromSignal(&TNumEdit::outOfRange)))
            Q_EMIT outOfRange();
        else
            beep();
        selectAll();
        setFocus(Qt::OtherFocusReason);
        // Leaves out the base handler, so QLineEdit does not emit editingFinished for a refused
        // number.
        return;
    }
    update();
    QLineEdit::focusOutEvent(event);
}

void TNumEdit::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    if (selectOnClick_) {
        selectOnClick_ = false;
        selectAll();
    }
}

void TNumEdit::paintEvent(QPaintEvent* event) {
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    QRect rect = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    // Grouping can make this text wider than the editing form that fits() measured; the clip keeps
    // it off the frame.
    painter.setClipRect(rect);
    painter.setFont(font());
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    const QString text = displayText();
    const int margin = textMargin;
    const int width = fontMetrics().horizontalAdvance(text);
    int x = rect.left() + margin;
    if (alignment() & Qt::AlignRight)
        x = rect.right() - width - margin - 1;
    else if (alignment() & Qt::AlignHCenter)
        x = (rect.left() + rect.right() + 1 - width) / 2; // right() is the last pixel
    // drawText wants the baseline: top 2, height 20, font height 14 and ascent 11 give 2 + 3 + 11
    // = 16.
    const int y =
        rect.top() + (rect.height() - fontMetrics().height()) / 2 + fontMetrics().ascent();
    painter.drawText(x, y, text);
}

} // namespace korva
