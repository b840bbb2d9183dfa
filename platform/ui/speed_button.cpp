// Flat tool-bar button.
#include "platform/ui/speed_button.h"

namespace korva::ui {

SpeedButton::SpeedButton(QWidget* parent) : QToolButton(parent) {
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    // Navy while usable; a disabled button keeps the style's grey so the user sees it is off.
    QPalette navy = palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        navy.setColor(group, QPalette::ButtonText, QColor(0, 0, 128));
        navy.setColor(group, QPalette::WindowText, QColor(0, 0, 128));
    }
    setPalette(navy);
}

} // namespace korva::ui
