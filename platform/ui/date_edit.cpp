// Date edit with masked entry.
#include "platform/ui/date_edit.h"

#include "platform/rtl/errors.h"
#include "platform/rtl/language.h"

namespace korva::ui {

namespace {
// Both parses and prints the date, so text written by setDate() reads back through date() as the
// same day. Its separators and digit counts must match the input mask.
const QString kFormat = QStringLiteral("dd/MM/yyyy");
}

DateEdit::DateEdit(QWidget* parent) : QLineEdit(parent) {
    // The character after the semicolon fills untyped positions with spaces, so a blank edit
    // displays no digit, which isBlank() relies on.
    setInputMask(QStringLiteral("99/99/9999; "));
}

void DateEdit::mousePressEvent(QMouseEvent* event) {
    // The base class puts the cursor where the click landed, so it runs before the move to 0.
    QLineEdit::mousePressEvent(event);
    if (isBlank())
        setCursorPosition(0);
}

bool DateEdit::isBlank() const {
    for (QChar c : displayText())
        if (c.isDigit())
            return false;
    return true;
}

std::optional<QDate> DateEdit::date() const {
    if (isBlank())
        return std::nullopt;
    const QString shown = displayText();
    QDate parsed = QDate::fromString(shown, kFormat);
    if (!parsed.isValid())
        throw rtl::ConversionError(rtl::conversionMessage(rtl::Conversion::Date, shown));
    return parsed;
}

rtl::Variant DateEdit::value() const {
    std::optional<QDate> d = date();
    return d ? rtl::Variant::fromDate(rtl::DateTime::fromQDate(*d)) : rtl::Variant::null();
}

void DateEdit::setDate(std::optional<QDate> date) {
    if (date && date->isValid())
        setText(date->toString(kFormat));
    else
        clear();
}

} // namespace korva::ui
