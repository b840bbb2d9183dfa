// Flat tool-bar button with a hint and a bold navy caption.
#pragma once

#include <QToolButton>

namespace korva::ui {

/// A flat button for tool bars and lookups. It never takes the focus, so clicking it leaves the
/// window's active control as it is. The caption is bold navy; the hint shows as a tool tip. An
/// "&" in the caption gives it an Alt shortcut. Its click handler is bound through the window
/// (Form::setHandler with Event::Click) and can be read and replaced there.
class SpeedButton : public QToolButton {
    Q_OBJECT
    Q_PROPERTY(QString hint READ hint WRITE setHint)
public:
    explicit SpeedButton(QWidget* parent = nullptr);

    QString hint() const { return toolTip(); }
    void setHint(const QString& hint) { setToolTip(hint); }
};

} // namespace korva::ui
