// Page drawing shared by every device.
#include "platform/report/page_painter.h"

#include <QPaintDevice>
#include <QPainter>
#include <vector>

namespace korva::report {
namespace {

// Turns the positioned items of one cached page into QPainter calls, scaling millimetres by the
// dots per millimetre the caller gives. drawPage() takes the items in stored order, so later ones
// cover earlier ones, and the helpers work out boxes, fonts, pens and picture placement. The
// painter's state is saved at the start and restored at the end, so the caller's pen, font and
// hints survive.
constexpr double mmPerPoint = 25.4 / 72.0;

QRectF box(const PageItem& item, double dpm) {
    return {static_cast<double>(item.x) * dpm, static_cast<double>(item.y) * dpm,
            static_cast<double>(item.w) * dpm, static_cast<double>(item.h) * dpm};
}

QFont deviceFont(const FontSpec& spec, double dotsPerMm, const QPaintDevice* device) {
    QFont f(spec.family);
    // Points are converted with the device's logical resolution; scale so the text measures
    // its size in millimetres at `dotsPerMm`.
    const double dpi = device ? device->logicalDpiY() : 72.0;
    // On a 96 dpi device at its natural 96 / 25.4 dots per mm, 8 points stay 8; at twice that
    // scale the font is set to 16 points and grows with the boxes.
    f.setPointSizeF(spec.size * dotsPerMm * 25.4 / dpi);
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

int alignmentFlags(Alignment a) {
    switch (a) {
    case Alignment::Right:
        return Qt::AlignRight;
    case Alignment::Center:
        return Qt::AlignHCenter;
    case Alignment::Left:
        break;
    }
    return Qt::AlignLeft;
}

QPen pen(QRgb color, std::uint16_t weight, double dotsPerMm) {
    QPen p{QColor::fromRgba(color)};
    // Weight is in hundredths of a point: 75 is 0.75 points or about 0.26 mm, which at 10 dots per
    // mm gives a pen 2.6 wide.
    p.setWidthF(weight / 100.0 * mmPerPoint * dotsPerMm);
    p.setCapStyle(Qt::FlatCap);
    p.setJoinStyle(Qt::MiterJoin);
    return p;
}

QRectF imageTarget(const PageItem& item, const QImage& picture, double dpm) {
    const QRectF target = box(item, dpm);
    QSizeF size;
    if (item.imageMode & ImageStretch) {
        size = target.size();
        if (item.imageMode & ImageKeepAspect)
            size = QSizeF(picture.size()).scaled(target.size(), Qt::KeepAspectRatio);
    } else {
        // Natural size at the picture's own resolution (96 dpi when it has none).
        const double xDpm =
            picture.dotsPerMeterX() > 0 ? picture.dotsPerMeterX() / 1000.0 : 96.0 / 25.4;
        const double yDpm =
            picture.dotsPerMeterY() > 0 ? picture.dotsPerMeterY() / 1000.0 : 96.0 / 25.4;
        // Pixels become millimetres, then device dots: 96 pixels without a stored resolution come
        // to 25.4 mm.
        size = QSizeF(picture.width() / xDpm * dpm, picture.height() / yDpm * dpm);
    }
    QPointF topLeft = target.topLeft();
    // For a picture larger than its box the offset is negative, so it overhangs equally on both
    // sides and the clip in drawPage() trims it.
    if (item.imageMode & ImageCenter)
        topLeft +=
            QPointF((target.width() - size.width()) / 2, (target.height() - size.height()) / 2);
    return {topLeft, size};
}

} // namespace

void drawPage(QPainter& painter, const PageCache& cache, int index, double dpm) {
    const Page& page = cache.page(index);
    std::vector<std::pair<int, QFont>> fonts;
    // No item has font -1, so the first text always sets the painter's font.
    int currentFont = -1;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const PageItem& item : page.items) {
        switch (item.kind) {
        case ItemKind::Text: {
            if (item.font != currentFont) {
                currentFont = item.font;
                auto it = std::find_if(fonts.begin(), fonts.end(),
                                       [&](const auto& f) { return f.first == currentFont; });
                if (it == fonts.end()) {
                    fonts.emplace_back(currentFont,
                                       deviceFont(cache.font(currentFont), dpm, painter.device()));
                    it = fonts.end() - 1;
                }
                painter.setFont(it->second);
            }
            painter.setPen(QColor::fromRgba(item.color));
            painter.drawText(box(item, dpm),
                             alignmentFlags(item.alignment) | Qt::AlignTop | Qt::TextSingleLine |
                                 Qt::TextDontClip,
                             cache.text(page, item));
            break;
        }
        case ItemKind::Line:
            painter.setPen(pen(item.color, item.weight, dpm));
            // A box of zero height gives a horizontal line and one of zero width a vertical line.
            painter.drawLine(box(item, dpm).topLeft(), box(item, dpm).bottomRight());
            break;
        case ItemKind::Rect: {
            const QRectF rect = box(item, dpm);
            // The fill goes first so that it does not cover the inner half of the outline.
            if (qAlpha(item.fill) != 0)
                painter.fillRect(rect, QColor::fromRgba(item.fill));
            if (item.weight > 0) {
                painter.setPen(pen(item.color, item.weight, dpm));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(rect);
            }
            break;
        }
        case ItemKind::Image: {
            // For images the item's `font` field holds the picture index.
            const QImage& picture = cache.picture(item.font);
            painter.save();
            // Intersecting keeps any clip the caller set, and the inner save and restore confine
            // this one to the picture.
            painter.setClipRect(box(item, dpm), Qt::IntersectClip);
            painter.drawImage(imageTarget(item, picture, dpm), picture);
            painter.restore();
            break;
        }
        }
    }
    painter.restore();
}

} // namespace korva::report
