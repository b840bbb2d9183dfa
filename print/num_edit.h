// TNumEdit: single-line edit for a number with a fixed count of decimal places.
#pragma once

#include <QLineEdit>

namespace korva {

/// A numeric edit. While focused it shows the number in editing form (fixed point, `decimals`
/// places, no grouping) and accepts only digits, one decimal separator and the sign key, never
/// more decimal places than configured; unfocused it draws the number itself, grouped by
/// thousands when `showSeparator` is on, aligned by the line edit's alignment (right by
/// default). The text is the only state: `value()` reads it on every call.
///
/// Leaving checks the range when either bound is not 0; out of range, the focus stays, all
/// text is selected and `outOfRange` is emitted (a beep when nothing listens). Rejected keys
/// beep and emit `beeped`, and so does a typed character that would not fit in the visible
/// width (the control does not scroll its text). Separators come from the application's
/// format settings.
class TNumEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(int decimals READ decimals WRITE setDecimals)
    Q_PROPERTY(double minValue READ minValue WRITE setMinValue)
    Q_PROPERTY(double maxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(bool showSeparator READ showSeparator WRITE setShowSeparator)
    Q_PROPERTY(double value READ value WRITE setValue)
public:
    explicit TNumEdit(QWidget* parent = nullptr);

    int decimals() const { return decimals_; }
    /// Sets the places (0..255) and rewrites the text from the value read before.
    void setDecimals(int decimals);
    double minValue() const { return minValue_; }
    void setMinValue(double v) { minValue_ = v; }
    double maxValue() const { return maxValue_; }
    void setMaxValue(double v) { maxValue_ = v; }
    bool showSeparator() const { return showSeparator_; }
    void setShowSeparator(bool on);

    double value() const;
    /// Writes the value in editing form; selects all text when focused.
    void setValue(double value);

    /// The number a text stands for: digits and the first decimal separator count, all else
    /// is skipped; a leading '-' negates; the control's own name reads as 0.
    double textToValue(const QString& text) const;
    /// `value` in editing form.
    QString editingText(double value) const;
    /// The text drawn while unfocused.
    QString displayText() const;

Q_SIGNALS:
    void outOfRange();
    void beeped();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    /// Runs the key rules on one typed character; true when it goes on to the edit.
    bool processCharacter(QChar& ch);
    bool allSelected() const;
    /// The text once `ch` is typed at the caret (replacing the selection).
    QString textWith(QChar ch) const;
    /// Pixels available to the text.
    int textRoom() const;
    bool fits(const QString& text) const;
    bool rangeOk() const;
    void beep();

    int decimals_ = 2;
    double minValue_ = 0;
    double maxValue_ = 0;
    bool showSeparator_ = true;
    bool selectOnClick_ = false; // the focus came with this click: select all after it
};

} // namespace korva
