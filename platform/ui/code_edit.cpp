// Numeric code edit.
#include "platform/ui/code_edit.h"

#include "platform/rtl/formatting.h"

#include <QRegularExpressionValidator>
#include <cmath>

namespace korva::ui {

// Keeps the number in value_ and treats the text as a view of it. Typing updates value_ through
// takeTyped(), while setValue(), a new format and focus changes rewrite the text from value_. Qt
// emits textEdited for user edits but not for setText(), so formatted text is never parsed back.
CodeEdit::CodeEdit(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // 15 digits: every such value is exact in a double, as the report parameters take it.
    setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d{0,15}")), this));
    connect(this, &QLineEdit::textEdited, this, &CodeEdit::takeTyped);
    showValue();
}

void CodeEdit::setValue(double value) {
    value_ = std::isfinite(value) ? static_cast<std::int64_t>(std::llround(value)) : 0;
    showValue();
}

void CodeEdit::setDisplayFormat(const QString& format) {
    displayFormat_ = format;
    showValue();
}

void CodeEdit::takeTyped(const QString& text) {
    bool ok = false;
    // An empty text or a lone "-" passes the validator's pattern but does not parse, so it counts
    // as 0.
    std::int64_t typed = text.toLongLong(&ok);
    value_ = ok ? typed : 0;
}

void CodeEdit::showValue() {
    if (hasFocus())
        setText(QString::number(value_));
    else
        setText(rtl::formatFloat(displayFormat_, static_cast<double>(value_)));
}

void CodeEdit::focusInEvent(QFocusEvent* event) {
    showValue();
    QLineEdit::focusInEvent(event);
}

void CodeEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    showValue();
}

} // namespace korva::ui
