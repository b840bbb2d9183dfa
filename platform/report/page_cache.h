// Generated pages kept as compact lists of positioned items, ready for any device to draw.
#pragma once

#include "platform/report/layout.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <cstdint>
#include <vector>

namespace korva::report {

enum class ItemKind : std::uint8_t { Text, Line, Rect, Image };

/// One positioned item of a page, in millimetres from the page's top left corner. Texts are
/// slices of the page's text buffer; fonts and pictures are indexes into the cache's tables.
/// A text flagged `pageCount` carries the placeholder U+0001 where the page count goes, filled
/// in when the text is read (the count is known only once generation ends).
struct PageItem {
    float x = 0, y = 0, w = 0, h = 0;
    QRgb color = 0; // text or line or outline colour
    QRgb fill = 0;  // Rect: fill colour (alpha 0 = none)
    std::uint32_t textOffset = 0;
    std::uint16_t textLength = 0;
    std::uint16_t font = 0;   // Text: font index; Image: picture index
    std::uint16_t weight = 0; // Line / Rect outline: hundredths of a point (0 = no outline)
    ItemKind kind = ItemKind::Text;
    Alignment alignment = Alignment::Left;
    bool pageCount = false;
    // Image: draw scaled to the box (stretch), keep aspect, centre
    std::uint8_t imageMode = 0;
};

enum ImageMode : std::uint8_t { ImageStretch = 1, ImageKeepAspect = 2, ImageCenter = 4 };

struct Page {
    int number = 0; // 1-based
    std::vector<PageItem> items;
    QString texts;
};

/// The pages of one generation, with the page size they were laid out for. Moving back and
/// forth through them shows them exactly as first generated. `complete` turns true when the
/// generation ended; `pageCount` is then final.
class PageCache {
public:
    void clear(const PageSettings& settings);

    const PageSettings& settings() const { return settings_; }
    int pageCount() const { return static_cast<int>(pages_.size()); }
    bool complete() const { return complete_; }
    const Page& page(int index) const { return pages_.at(static_cast<std::size_t>(index)); }
    const FontSpec& font(int index) const { return fonts_.at(static_cast<std::size_t>(index)); }
    const QImage& picture(int index) const { return pictures_.at(static_cast<std::size_t>(index)); }

    /// The text of an item as it prints: page-count placeholders filled ("?" until known).
    QString text(const Page& page, const PageItem& item) const;
    /// Every text of a page in item order, resolved; handy for tests and searches.
    QStringList texts(int pageIndex) const;

    /// Bytes held by the pages (items, text buffers and the vectors' spare room), without the
    /// shared font and picture tables.
    std::size_t bytesUsed() const;

    // Building (the generator's side).
    std::uint16_t fontIndex(const FontSpec& font);
    std::uint16_t pictureIndex(const QImage& picture);
    void addPage(Page page) { pages_.push_back(std::move(page)); }
    void setComplete() { complete_ = true; }

private:
    PageSettings settings_;
    std::vector<Page> pages_;
    std::vector<FontSpec> fonts_;
    std::vector<QImage> pictures_;
    bool complete_ = false;
};

} // namespace korva::report
