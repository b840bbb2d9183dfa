// Numeric code edit: a whole number shown with a display format, 0 meaning "all".
#pragma once

#include <QLineEdit>
#include <cstdint>

namespace korva::ui {

/// A whole-number edit, right-aligned. The user types digits and an optional leading minus;
/// an empty text is 0. While the edit has the focus it shows the plain number, otherwise the
/// number through its display format (default "0", see rtl::formatFloat).
class CodeEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString displayFormat READ displayFormat WRITE setDisplayFormat)
public:
    explicit CodeEdit(QWidget* parent = nullptr);

    std::int64_t value() const { return value_; }
    /// Sets the value, rounded half away from zero to a whole number.
    void setValue(double value);

    QString displayFormat() const { return displayFormat_; }
    void setDisplayFormat(const QString& format);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void takeTyped(const QString& text);
    void showValue();

    std::int64_t value_ = 0;
    QString displayFormat_ = QStringLiteral("0");
};

} // namespace korva::ui
