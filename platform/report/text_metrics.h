// Measures and wraps texts in millimetres, independent of any output device.
#pragma once

#include "platform/report/layout.h"

#include <QFontMetricsF>
#include <QStringList>
#include <memory>
#include <vector>

namespace korva::report {

/// The QFont for `spec` on a device with `pixelsPerPoint` device pixels to a point.
QFont makeFont(const FontSpec& spec, double pixelsPerPoint);

/// Text measurement for layout. Works at a fine fixed resolution so the results do not depend on
/// the screen; every device then draws the texts at the positions measured here.
class TextMetrics {
public:
    double width(const FontSpec& font, const QString& text);
    double lineHeight(const FontSpec& font);
    /// Splits `text` into lines no wider than `width`: breaks at the text's own line breaks
    /// (empty lines kept), then between words; a word wider than the line is cut by characters.
    QStringList wrap(const FontSpec& font, const QString& text, double width);

private:
    static const QFontMetricsF& metrics(const FontSpec& font);
};

} // namespace korva::report
