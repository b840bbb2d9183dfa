// Device-independent text measurement.
#include "platform/report/text_metrics.h"

#include <cmath>

namespace korva::report {
namespace {
// Measures text by laying it out with Qt font metrics at 20 pixels per point, then scales the
// result to millimetres. metrics() looks up or builds the measurements for a FontSpec, width() and
// lineHeight() convert them, and wrap() tests its breaks through width(). The cache is static, so
// all TextMetrics objects share it.
constexpr double measurePixelsPerPoint = 20.0;
constexpr double mmPerPoint = 25.4 / 72.0;
} // namespace

QFont makeFont(const FontSpec& spec, double pixelsPerPoint) {
    QFont f(spec.family);
    // Qt needs a pixel size above zero, hence the floor of 1. Sizes round to whole pixels: 8.25
    // points at 20 pixels per point gives 165.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(spec.size * pixelsPerPoint))));
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    return f;
}

const QFontMetricsF& TextMetrics::metrics(const FontSpec& font) {
    // Font look-ups are slow; the metrics of a font never change, so every generation shares
    // them (the engine runs on the GUI thread only).
    static std::vector<std::pair<FontSpec, std::unique_ptr<QFontMetricsF>>> cache;
    for (auto& [spec, m] : cache)
        if (spec == font)
            return *m;
    cache.emplace_back(font,
                       std::make_unique<QFontMetricsF>(makeFont(font, measurePixelsPerPoint)));
    // The reference outlives later growth of the vector because each metrics object sits on the
    // heap behind its own pointer.
    return *cache.back().second;
}

double TextMetrics::width(const FontSpec& font, const QString& text) {
    return metrics(font).horizontalAdvance(text) / measurePixelsPerPoint * mmPerPoint;
}

double TextMetrics::lineHeight(const FontSpec& font) {
    return metrics(font).lineSpacing() / measurePixelsPerPoint * mmPerPoint;
}

QStringList TextMetrics::wrap(const FontSpec& font, const QString& text, double width) {
    QStringList lines;
    if (text.isEmpty())
        return lines;
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    const QStringList paragraphs = normalized.split(u'\n');
    for (const QString& paragraph : paragraphs) {
        QString line;
        const QStringList words = paragraph.split(u' ');
        for (const QString& word : words) {
            const QString candidate = line.isEmpty() ? word : line + u' ' + word;
            // An empty line takes the word even when it is too wide; the loop below then cuts it.
            if (this->width(font, candidate) <= width || line.isEmpty()) {
                line = candidate;
            } else {
                lines << line;
                line = word;
            }
            // A single word wider than the line is cut where it overflows.
            while (line.size() > 1 && this->width(font, line) > width) {
                // Starting at 1 makes each cut remove a character, so the loop ends even if no
                // character fits.
                int fit = 1;
                while (fit < line.size() && this->width(font, line.left(fit + 1)) <= width)
                    ++fit;
                lines << line.left(fit);
                line = line.mid(fit);
            }
        }
        // Also runs for an empty paragraph, so "a\n\nb" gives three lines.
        lines << line;
    }
    return lines;
}

} // namespace korva::report
