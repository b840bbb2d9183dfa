// Date edit with masked entry dd/mm/yyyy that may be left empty.
#pragma once

#include "platform/rtl/variant.h"

#include <QDate>
#include <QLineEdit>
#include <optional>

namespace korva::ui {

/// A date without time, typed through the mask "  /  /    " (day, month, four-digit year).
/// Empty means no date: value() is Null. A partly typed or impossible date (31/02/2024) is kept
/// as typed; reading it throws rtl::ConversionError naming the text.
class DateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);

    /// True when no digit has been typed.
    bool isBlank() const;
    /// The date, or nothing when blank. Throws rtl::ConversionError when not a valid date.
    std::optional<QDate> date() const;
    /// Null when blank, else a Date variant (time 00:00). Throws like date().
    rtl::Variant value() const;
    /// Shows `date`; nothing (or an invalid date) empties the edit.
    void setDate(std::optional<QDate> date);

protected:
    /// A click into a blank edit starts the entry at the day, wherever it lands: typing from
    /// the middle of the mask would shift every digit.
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace korva::ui
