// Page cache bookkeeping and text resolution.
#include "platform/report/page_cache.h"

#include "platform/report/report_error.h"

#include <QStringList>

namespace korva::report {

void PageCache::clear(const PageSettings& settings) {
    settings_ = settings;
    pages_.clear();
    fonts_.clear();
    pictures_.clear();
    complete_ = false;
}

QString PageCache::text(const Page& page, const PageItem& item) const {
    QString s = page.texts.mid(item.textOffset, item.textLength);
    if (item.pageCount)
        s.replace(QChar(1), complete_ ? QString::number(pageCount()) : QStringLiteral("?"));
    return s;
}

QStringList PageCache::texts(int pageIndex) const {
    const Page& p = page(pageIndex);
    QStringList out;
    for (const PageItem& item : p.items)
        if (item.kind == ItemKind::Text)
            out << text(p, item);
    return out;
}

std::size_t PageCache::bytesUsed() const {
    std::size_t bytes = pages_.capacity() * sizeof(Page);
    for (const Page& p : pages_)
        bytes += p.items.capacity() * sizeof(PageItem) +
                 static_cast<std::size_t>(p.texts.capacity()) * sizeof(QChar);
    return bytes;
}

std::uint16_t PageCache::fontIndex(const FontSpec& font) {
    for (std::size_t i = 0; i < fonts_.size(); ++i)
        if (fonts_[i] == font)
            return static_cast<std::uint16_t>(i);
    if (fonts_.size() >= 0xffff)
        throw ReportError(QStringLiteral("Too many fonts in one report"));
    fonts_.push_back(font);
    return static_cast<std::uint16_t>(fonts_.size() - 1);
}

std::uint16_t PageCache::pictureIndex(const QImage& picture) {
    for (std::size_t i = 0; i < pictures_.size(); ++i)
        if (pictures_[i].cacheKey() == picture.cacheKey())
            return static_cast<std::uint16_t>(i);
    if (pictures_.size() >= 0xffff)
        throw ReportError(QStringLiteral("Too many pictures in one report"));
    pictures_.push_back(picture);
    return static_cast<std::uint16_t>(pictures_.size() - 1);
}

} // namespace korva::report
