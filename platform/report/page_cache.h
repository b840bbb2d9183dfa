// Generated pages kept as compact lists of positioned items, ready for any device to draw.
#pragma once

#include "platform/report/layout.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <cstdint>
#include <list>
#include <memory>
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
///
/// At most memoryBudget() bytes of pages stay in memory: beyond it the oldest pages go, in the
/// same compact form, to a temporary file of the user's (mode 0600, unnamed, gone with the cache
/// or the process), and page() reads them back when asked, keeping the last few it read.
class PageCache {
public:
    static constexpr std::size_t defaultMemoryBudget = 32u << 20;

    PageCache();
    ~PageCache();
    PageCache(const PageCache&) = delete;
    PageCache& operator=(const PageCache&) = delete;

    void clear(const PageSettings& settings);

    std::size_t memoryBudget() const { return budget_; }
    void setMemoryBudget(std::size_t bytes);

    const PageSettings& settings() const { return settings_; }
    int pageCount() const { return static_cast<int>(pages_.size()); }
    bool complete() const { return complete_; }
    /// The page at 0-based `index`. The reference stays valid until page() has read eight
    /// other pages back from the file (or the cache is cleared). Throws ReportError when the
    /// temporary file cannot be read.
    const Page& page(int index) const;
    const FontSpec& font(int index) const { return fonts_.at(static_cast<std::size_t>(index)); }
    const QImage& picture(int index) const { return pictures_.at(static_cast<std::size_t>(index)); }

    /// The text of an item as it prints: page-count placeholders filled ("?" until known).
    QString text(const Page& page, const PageItem& item) const;
    /// Every text of a page in item order, resolved; handy for tests and searches.
    QStringList texts(int pageIndex) const;

    /// Bytes held in memory by the pages (items, text buffers and the vectors' spare room, the
    /// pages read back included), without the shared font and picture tables.
    std::size_t bytesUsed() const;
    /// Pages now in the temporary file.
    int pagesOnDisk() const { return spilled_; }

    // Building (the generator's side).
    std::uint16_t fontIndex(const FontSpec& font);
    std::uint16_t pictureIndex(const QImage& picture);
    /// Throws ReportError when a page cannot be written to the temporary file.
    void addPage(Page page);
    void setComplete() { complete_ = true; }

private:
    struct Entry {
        std::unique_ptr<Page> resident; // null once in the file
        std::int64_t offset = 0;
        std::uint32_t items = 0, textLength = 0;
        int number = 0;
    };
    static std::size_t bytesOf(const Page& page);
    void spillOldest();

    PageSettings settings_;
    std::vector<Entry> pages_;
    std::size_t budget_ = defaultMemoryBudget;
    std::size_t residentBytes_ = 0;
    std::size_t nextToSpill_ = 0;
    int spilled_ = 0;
    int file_ = -1;
    std::int64_t fileEnd_ = 0;
    // Pages read back, newest first: (index, page).
    mutable std::list<std::pair<int, Page>> readBack_;
    std::vector<FontSpec> fonts_;
    std::vector<QImage> pictures_;
    bool complete_ = false;
};

} // namespace korva::report
