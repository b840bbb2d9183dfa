// Lays out the bands of a report into pages, row by row.
#include "platform/report/generator.h"

#include "platform/report/progress.h"
#include "platform/report/report_error.h"
#include "platform/rtl/formatting.h"

#include <algorithm>
#include <cmath>

namespace korva::report {
namespace {

// Lays a report out by walking its dataset one row per step(). The constructor ties bands and
// field names to indexes and loads the first row; each step prints the group headers that open,
// the detail band and the group footers that close. printBand lays a band into pending_ and
// pendingTexts_ in band-relative coordinates, breaks the page if the band does not fit, and
// placePending moves the items onto the open page; closePage hands that page to the cache. Call
// step() until it returns true: the call that handles the last row also prints the summary and
// marks the cache complete.
QRgb rgba(const QColor& c) {
    return c.isValid() ? c.rgba() : 0;
}

std::uint16_t hundredthsOfPoint(double weight) {
    // A weight of 0.75 is stored as 75; negative weights become 0 and anything above 655.35 is
    // held at 65535, so the cast cannot wrap.
    return static_cast<std::uint16_t>(std::clamp(std::lround(weight * 100.0), 0L, 65535L));
}

// The page-count text of a layout: its words are the layout's, the engine fills in the numbers.
// The count goes in as the placeholder the page cache fills once the count is known.
QString pageNofMText(const QString& format, int page) {
    QString text = format.isEmpty() ? QStringLiteral("{page}/{count}") : format;
    // Character 1 marks the place of the count, so one already in the layout's text must go before
    // ours is put in. Page 3 with the default format gives "3/" followed by that character.
    text.remove(QChar(1));
    text.replace(QLatin1String("{page}"), QString::number(page));
    text.replace(QLatin1String("{count}"), QString(QChar(1)));
    return text;
}

} // namespace

Generator::Generator(Report& report)
    : report_(report), layout_(report.layout_), cache_(report.cache_), data_(*report.dataset_) {
    // Taken once, so each page of this generation shows the same print time.
    printTime_ = report.fixedPrintTime_.value_or(rtl::DateTime::now());
    // These pointers point into layout_.bands, and printBand derives a band's index from them, so
    // bands must not be added or removed while the generator lives. A missing band stays null,
    // which printBand accepts.
    pageHeader_ = findBand(BandKind::PageHeader);
    pageFooter_ = findBand(BandKind::PageFooter);
    detail_ = findBand(BandKind::Detail);
    summary_ = findBand(BandKind::Summary);
    for (int g = 0; g < static_cast<int>(layout_.groups.size()); ++g) {
        groupHeaders_.push_back(findBand(BandKind::GroupHeader, g));
        groupFooters_.push_back(findBand(BandKind::GroupFooter, g));
    }

    names_ = data_.fieldNames();
    // A field's slot is its position in names_, the order readRow fills a record in. Upper-casing
    // the key makes lookups ignore case.
    for (int i = 0; i < names_.size(); ++i)
        index_.insert(names_[i].toUpper(), i);
    // Resolves names up front, so an unknown field stops the report here, before the cache is
    // cleared and any page is made.
    auto slotOf = [&](const QString& name, const QString& user) {
        const auto it = index_.constFind(name.toUpper());
        if (it == index_.constEnd())
            throw ReportError(QStringLiteral("%1: field '%2' not found").arg(user, name));
        return *it;
    };
    for (const Group& g : layout_.groups)
        breakSlots_.push_back(slotOf(g.breakField, g.name));
    // Built in the order of bands and components because dataText looks slots up by those two
    // indexes; -1 marks a component without a field.
    for (const Band& band : layout_.bands) {
        std::vector<int> slots;
        for (const Component& c : band.components)
            slots.push_back(c.field.isEmpty() ? -1 : slotOf(c.field, c.name));
        fieldSlots_.push_back(std::move(slots));
    }

    cache_.clear(layout_.page);
    const PageSettings& ps = layout_.page;
    // With height 297, bottom margin 10 and a footer 8 high the body ends at 279. The footer's
    // height is reserved whether or not the band is visible.
    bodyBottom_ = ps.height - ps.marginBottom - (pageFooter_ ? pageFooter_->height : 0.0);

    data_.first();
    noRows_ = data_.eof();
    if (!noRows_)
        readRow(current_);
}

Band* Generator::findBand(BandKind kind, int group) {
    for (Band& b : layout_.bands)
        if (b.kind == kind && b.group == group)
            return &b;
    return nullptr;
}

void Generator::readRow(Record& into) {
    // The size is set on each read because the swap in step() can hand over a record that has not
    // been filled yet.
    into.resize(static_cast<std::size_t>(names_.size()));
    for (int i = 0; i < names_.size(); ++i)
        into[static_cast<std::size_t>(i)] = data_.field(names_[i]);
}

// Reads the row active_ points at, so a handler on a group footer gets the row that closed the
// group, not the one already read ahead.
rtl::Variant Generator::field(const QString& name) const {
    const auto it = index_.constFind(name.toUpper());
    if (it == index_.constEnd())
        throw ReportError(QStringLiteral("Field '%1' not found").arg(name));
    if (active_->empty())
        throw ReportError(QStringLiteral("No current row to read field '%1' from").arg(name));
    return (*active_)[static_cast<std::size_t>(*it)];
}

bool Generator::step() {
    if (state_ == State::Done)
        return true;
    // Neither the page header nor the summary prints here, and no band handler runs.
    if (noRows_) {
        // No data: a single blank page.
        page_ = Page{};
        page_.number = 1;
        cache_.addPage(std::move(page_));
        cache_.setComplete();
        state_ = State::Done;
        return true;
    }
    if (state_ == State::Rows) {
        if (!pageOpen_)
            openPage();
        active_ = &current_;
        const std::size_t groups = layout_.groups.size();
        // The first row opens each group; later rows open from the outermost group that just
        // closed. When no group closed, openFrom_ equals the group count and the loop does
        // nothing.
        for (std::size_t g = firstRow_ ? 0 : openFrom_; g < groups; ++g)
            printBand(groupHeaders_[g]);
        printBand(detail_);
        firstRow_ = false;

        // The printed row becomes previous_ and the next one is read over the older record.
        // Reading ahead is what tells whether a group ends with this row.
        std::swap(previous_, current_);
        data_.next();
        const bool end = data_.eof();
        std::size_t closeFrom = groups;
        if (end) {
            closeFrom = 0;
        } else {
            readRow(current_);
            // Groups run from outermost to innermost, and the first changed break value closes
            // that group and those inside it, even if the inner values are equal. With three
            // groups and a change in group 1, footers 2 and 1 print, then headers 1 and 2 before
            // the next row.
            for (std::size_t g = 0; g < groups; ++g) {
                const auto slot = static_cast<std::size_t>(breakSlots_[g]);
                if (!(current_[slot] == previous_[slot])) {
                    closeFrom = g;
                    break;
                }
            }
        }
        // Footers see the last row of the group that closes.
        active_ = &previous_;
        for (std::size_t g = groups; g-- > closeFrom;)
            printBand(groupFooters_[g]);
        active_ = &current_;
        openFrom_ = closeFrom;
        ++rowsDone_;
        if (progressObserved()) {
            Progress progress =
                Progress::generating(rowsDone_, cache_.pageCount() + (pageOpen_ ? 1 : 0));
            progress.totalRows = data_.knownRowCount();
            notifyProgress(progress);
        }
        if (!end)
            return false;
        // At the end current_ holds no new row, so the summary reads the last printed one.
        active_ = &previous_;
        state_ = State::Summary;
    }
    printBand(summary_);
    closePage();
    cache_.setComplete();
    state_ = State::Done;
    return true;
}

void Generator::openPage() {
    // The number carries on from the page before, since closePage empties the items and texts but
    // leaves the number alone.
    const int number = page_.number + 1;
    page_ = Page{};
    page_.number = number;
    pageOpen_ = true;
    y_ = layout_.page.marginTop;
    bodyTop_ = y_;
    if (pageHeader_) {
        // Printed as fixed, because a header that could overflow would call openPage again from
        // inside openPage.
        printBand(pageHeader_, /*fixed=*/true);
        bodyTop_ = y_;
    }
}

void Generator::closePage() {
    if (pageFooter_ && pageFooter_->visible) {
        // The footer goes to its reserved place however far down the body reached.
        y_ = bodyBottom_;
        printBand(pageFooter_, /*fixed=*/true);
    }
    page_.items.shrink_to_fit();
    page_.texts.squeeze();
    cache_.addPage(std::move(page_));
    // A moved-from container has no promised content, so both are emptied before the next use.
    page_.items.clear();
    page_.texts.clear();
    pageOpen_ = false;
}

void Generator::printBand(Band* band, bool fixed) {
    if (!band)
        return;
    // Runs before the visibility test so that the handler can show or hide its own band.
    if (band->beforePrint)
        band->beforePrint();
    if (!band->visible)
        return;
    const auto index = static_cast<std::size_t>(band - layout_.bands.data());
    // The height has to be known before the fit test, as a memo can make the band taller than its
    // design height.
    const double height = layBand(*band, index);
    // With the body ending at 279, a band 12 high at 270 would reach 282 and moves on. A band
    // already at the top of the body stays, since a new page would give it no more room; the small
    // tolerance absorbs rounding in the sums.
    if (!fixed && y_ + height > bodyBottom_ + 1e-9 && y_ > bodyTop_ + 1e-9) {
        // Does not fit: the whole band goes to the next page, after that page's header.
        std::vector<PageItem> items = std::move(pending_);
        QString texts = std::move(pendingTexts_);
        pending_.clear();
        pendingTexts_.clear();
        // Closing and opening pages print the footer and header through the same pending buffers,
        // which is why this band's items are set aside first and put back afterwards.
        closePage();
        openPage();
        pending_ = std::move(items);
        pendingTexts_ = std::move(texts);
    }
    placePending(y_);
    y_ += height;
    if (band->afterPrint)
        band->afterPrint();
}

void Generator::placePending(double top) {
    // Taken before the append: if the page already holds 120 characters, an item with offset 5 in
    // the band's texts ends up at 125.
    const auto base = static_cast<std::uint32_t>(page_.texts.size());
    page_.texts += pendingTexts_;
    const auto dy = static_cast<float>(top);
    const auto dx = static_cast<float>(layout_.page.marginLeft);
    for (PageItem item : pending_) {
        item.y += dy;
        item.x += dx;
        if (item.kind == ItemKind::Text)
            item.textOffset += base;
        page_.items.push_back(item);
    }
    pending_.clear();
    pendingTexts_.clear();
}

void Generator::addText(const Component& c, const QString& text, double x, double y, double w,
                        double h, bool pageCount) {
    PageItem item;
    item.kind = ItemKind::Text;
    item.x = static_cast<float>(x);
    item.y = static_cast<float>(y);
    item.w = static_cast<float>(w);
    item.h = static_cast<float>(h);
    item.color = rgba(c.color);
    item.font = cache_.fontIndex(c.font);
    item.alignment = c.alignment;
    item.pageCount = pageCount;
    item.textOffset = static_cast<std::uint32_t>(pendingTexts_.size());
    // The length field has 16 bits, so longer text is cut at 65535 characters, and the same cut is
    // applied to the stored string to keep offsets in step.
    item.textLength = static_cast<std::uint16_t>(std::min<qsizetype>(text.size(), 0xffff));
    pendingTexts_ += text.left(item.textLength);
    pending_.push_back(item);
}

QString Generator::dataText(const Component& c, std::size_t bandIndex,
                            std::size_t componentIndex) const {
    const int slot = fieldSlots_[bandIndex][componentIndex];
    // Without a field the caption is printed, which is how a memo shows fixed text.
    if (slot < 0 || active_->empty())
        return c.caption;
    const rtl::Variant& v = (*active_)[static_cast<std::size_t>(slot)];
    if (v.isBlank())
        return {};
    if (c.displayFormat.isEmpty())
        return v.toString();
    if (v.type() == rtl::VarType::Date)
        return rtl::formatDateTime(c.displayFormat, v.toDateTime());
    if (v.isNumeric())
        return rtl::formatFloat(c.displayFormat, v.toDouble());
    return v.toString();
}

double Generator::layBand(const Band& band, std::size_t bandIndex) {
    double height = band.height;
    for (std::size_t i = 0; i < band.components.size(); ++i) {
        const Component& c = band.components[i];
        if (!c.visible)
            continue;
        switch (c.kind) {
        case ComponentKind::Label:
        case ComponentKind::DataText:
        case ComponentKind::SystemVariable: {
            QString text;
            bool pageCount = false;
            if (c.kind == ComponentKind::Label) {
                text = c.caption;
            } else if (c.kind == ComponentKind::DataText) {
                text = dataText(c, bandIndex, i);
            } else if (c.variable == SystemVariableKind::PrintDateTime) {
                text = rtl::formatDateTime(c.displayFormat.isEmpty()
                                               ? QStringLiteral("dd/mm/yyyy hh:nn:ss")
                                               : c.displayFormat,
                                           printTime_);
            } else if (c.variable == SystemVariableKind::PageNumber) {
                text = QString::number(page_.number);
            } else {
                text = pageNofMText(c.displayFormat, page_.number);
                pageCount = true;
            }
            // A height of 0 means one line of the component's font.
            const double h = c.height > 0 ? c.height : metrics_.lineHeight(c.font);
            double x = c.left;
            double w = c.width;
            if (c.autoSize) {
                // The page count is not known yet, so its placeholder is measured as a single
                // digit.
                w = metrics_.width(c.font,
                                   pageCount ? QString(text).replace(QChar(1), u'9') : text);
                // Keeps the designed box's right edge or centre: left 100, width 40 and a text 25
                // wide give x 115 when right-aligned and 107.5 when centred.
                if (c.width > 0 && c.alignment == Alignment::Right)
                    x = c.left + c.width - w;
                else if (c.width > 0 && c.alignment == Alignment::Center)
                    x = c.left + (c.width - w) / 2;
            }
            addText(c, text, x, c.top, w, h, pageCount);
            break;
        }
        case ComponentKind::Memo: {
            const QString text = dataText(c, bandIndex, i);
            const double lineHeight = metrics_.lineHeight(c.font);
            const QStringList lines = metrics_.wrap(c.font, text, c.width);
            double y = c.top;
            for (const QString& line : lines) {
                addText(c, line, c.left, y, c.width, lineHeight);
                y += lineHeight;
            }
            // Each wrapped line is an item of its own. A memo at top 2 with three lines of 5 ends
            // at 17 and stretches a band of height 10 to 17.
            height = std::max(height, y);
            break;
        }
        case ComponentKind::Line: {
            PageItem item;
            item.kind = ItemKind::Line;
            item.x = static_cast<float>(c.left);
            item.y = static_cast<float>(c.top);
            item.w = c.vertical ? 0.0F : static_cast<float>(c.width);
            item.h = c.vertical ? static_cast<float>(c.height) : 0.0F;
            item.color = rgba(c.color);
            item.weight = hundredthsOfPoint(c.weight);
            pending_.push_back(item);
            break;
        }
        case ComponentKind::Shape: {
            PageItem item;
            item.kind = ItemKind::Rect;
            item.x = static_cast<float>(c.left);
            item.y = static_cast<float>(c.top);
            item.w = static_cast<float>(c.width);
            item.h = static_cast<float>(c.height);
            item.fill = rgba(c.fillColor);
            item.color = rgba(c.outlineColor);
            item.weight = c.outline ? hundredthsOfPoint(c.weight) : 0;
            pending_.push_back(item);
            break;
        }
        case ComponentKind::Image: {
            if (c.picture.isNull())
                break;
            PageItem item;
            item.kind = ItemKind::Image;
            item.x = static_cast<float>(c.left);
            item.y = static_cast<float>(c.top);
            item.w = static_cast<float>(c.width);
            item.h = static_cast<float>(c.height);
            // For an image the font member carries the index of the picture in the cache.
            item.font = cache_.pictureIndex(c.picture);
            item.imageMode = static_cast<std::uint8_t>((c.stretch ? ImageStretch : 0) |
                                                       (c.keepAspect ? ImageKeepAspect : 0) |
                                                       (c.center ? ImageCenter : 0));
            pending_.push_back(item);
            break;
        }
        }
    }
    return height;
}

} // namespace korva::report
