// The data grid over a query.
#include "platform/grid/data_grid.h"

#include "platform/grid/grid_texts.h"
#include "platform/rtl/formatting.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>
#include <limits>
#include <optional>

namespace korva::grid {

/// Paints a cell in the colours that DataGrid::cellStyle() gives it.
class DataGrid::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(DataGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    // cellStyle() runs for each painted cell, so a custom-draw handler is called on every repaint
    // and should stay cheap.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const CellStyle style = grid_->cellStyle(index.row(), index.column());
        QStyleOptionViewItem cell(option);
        // With these flags left set, the style would draw its own selection and focus marks over
        // the background filled below.
        cell.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        // An invalid background means no fill, so the grid's own background shows through.
        if (style.background.isValid())
            painter->fillRect(option.rect, style.background);
        cell.palette.setColor(QPalette::Text, style.textColor);
        cell.palette.setColor(QPalette::HighlightedText, style.textColor);
        QStyledItemDelegate::paint(painter, cell, index);
    }

private:
    DataGrid* grid_;
};

/// The strip under the rows that shows the summaries, aligned with the columns.
class DataGrid::Footer : public QWidget {
public:
    explicit Footer(DataGrid* grid) : QWidget(grid), grid_(grid) {}

protected:
    // Takes section positions and sizes from the live header, and the texts from footerText(),
    // which works them out anew on every paint.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        painter.setPen(palette().mid().color());
        painter.drawLine(0, 0, width(), 0);
        painter.setPen(palette().text().color());
        const QHeaderView* header = grid_->horizontalHeader();
        // The strip starts at the left edge of the row header (see updateGeometries()), while
        // section positions count from the viewport, so the row header's width is added.
        const int offset =
            grid_->verticalHeader()->isVisible() ? grid_->verticalHeader()->width() : 0;
        for (int c = 0; c < header->count(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            const QString text = grid_->footerText(c);
            if (text.isEmpty())
                continue;
            // With a row header 20 wide and a column at 100 that is 80 wide, the cell starts at
            // 121 and is 76 wide, which leaves 3 pixels free at the column's right edge.
            const QRect cell(offset + header->sectionViewportPosition(c) + 1, 1,
                             header->sectionSize(c) - 4, height() - 2);
            painter.drawText(cell, Qt::AlignRight | Qt::AlignVCenter, text);
        }
    }

private:
    DataGrid* grid_;
};

namespace {

const QColor selectedRowBackground(10, 36, 106);

} // namespace

DataGrid::DataGrid(QWidget* parent)
    : ui::DataGrid(parent), model_(new QueryModel(this)), footer_(new Footer(this)) {
    setModel(model_);
    // The view does not take ownership of a delegate; the grid owns it as its QObject parent.
    setItemDelegate(new Delegate(this));
    horizontalHeader()->setAttribute(Qt::WA_Hover);
    horizontalHeader()->setMouseTracking(true);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    footer_->hide();
    // The model emits queryReset after endResetModel(), so the header already has its new sections
    // when afterReset() hides and sizes them.
    connect(model_, &QueryModel::queryReset, this, [this] { afterReset(); });
    connect(model_, &QueryModel::currentRecordChanged, this, [this](int r) { followRecord(r); });
    // The footer is a separate widget that does not scroll or resize with the columns, so it must
    // be repainted on each change of width, scroll position or data.
    connect(horizontalHeader(), &QHeaderView::sectionResized, footer_,
            qOverload<>(&QWidget::update));
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, footer_,
            qOverload<>(&QWidget::update));
    connect(model_, &QAbstractItemModel::dataChanged, footer_, qOverload<>(&QWidget::update));
}

DataGrid::~DataGrid() = default;

void DataGrid::setQuery(data::Query* query) {
    model_->setQuery(query);
}

void DataGrid::setColumns(std::vector<Column> columns) {
    // The flags must be in place before the model call: setColumns() emits queryReset, and
    // afterReset() reads hidden_ during that call.
    hidden_.clear();
    for (const Column& column : columns)
        hidden_.push_back(!column.visible);
    model_->setColumns(std::move(columns));
}

// Records the flag as well as hiding the section, because afterReset() applies hidden_ again after
// every model reset. A negative column is ignored.
void DataGrid::setColumnVisible(int column, bool visible) {
    if (column < 0)
        return;
    // Columns skipped by the growth stay visible: hiding column 3 with no flags stored gives
    // false, false, false, true.
    if (column >= static_cast<int>(hidden_.size()))
        hidden_.resize(static_cast<std::size_t>(column) + 1, false);
    hidden_[static_cast<std::size_t>(column)] = !visible;
    setColumnHidden(column, !visible);
    footer_->update();
}

// A column without a stored flag counts as visible as long as it exists.
bool DataGrid::columnVisible(int column) const {
    if (column < 0 || column >= static_cast<int>(hidden_.size()))
        return column >= 0 && column < columnCount();
    return !hidden_[static_cast<std::size_t>(column)];
}

QString DataGrid::fieldName(int column) const {
    // An index of 0 or more is found only while a query is set and open, so query() needs no null
    // check of its own here.
    const int field = model_->fieldIndex(column);
    return field < 0 ? QString() : model_->query()->field(field).name();
}

void DataGrid::setAutoWidth(bool on) {
    autoWidth_ = on;
    applyWidths();
}

// Does not change autoWidth_, so with automatic widths on, the next reset stretches the columns
// again.
void DataGrid::fitColumnsToContent() {
    // The header sizes stretched sections itself, so it must leave that mode before fitted widths
    // can hold.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    resizeColumnsToContents();
}

void DataGrid::applyWidths() {
    if (autoWidth_)
        horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    else
        fitColumnsToContent();
}

// Selection behaviour alone is not enough: the highlight comes from cellStyle(), which reads
// rowSelect_, hence the repaint.
void DataGrid::setRowSelect(bool on) {
    rowSelect_ = on;
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    viewport()->update();
}

void DataGrid::setSelectedRowColors(const QColor& text, const QColor& background) {
    selectedText_ = text;
    selectedBackground_ = background;
    viewport()->update();
}

// The highlight follows the current index, not the selection model. Without row select only the
// current cell counts as selected. Each invalid colour falls back to the palette by itself, so a
// caller may set just one of the two.
CellStyle DataGrid::cellStyle(int row, int column) const {
    CellStyle style;
    style.row = row;
    style.column = column;
    const QModelIndex current = currentIndex();
    style.selectedRow =
        current.isValid() && current.row() == row && (rowSelect_ || current.column() == column);
    if (style.selectedRow) {
        style.textColor =
            selectedText_.isValid() ? selectedText_ : palette().color(QPalette::HighlightedText);
        style.background = selectedBackground_.isValid() ? selectedBackground_
                                                         : palette().color(QPalette::Highlight);
    } else {
        style.textColor = palette().color(QPalette::Text);
    }
    // The handler runs last, so it sees the defaults and selectedRow and can override the
    // highlight too.
    if (customDraw_)
        customDraw_(*this, style);
    return style;
}

void DataGrid::setFooterVisible(bool on) {
    footerVisible_ = on;
    footer_->setVisible(on);
    // Reserves or releases the strip's space at once through the bottom viewport margin.
    updateGeometries();
}

void DataGrid::setSummaries(std::vector<Summary> summaries) {
    summaries_ = std::move(summaries);
    footer_->update();
}

// Scans every row on each call. The first summary listed for the column wins, and blank values are
// skipped: 2, blank, 4 gives Sum 6, Count 2, Min 2, Max 4 and Average 3.
QString DataGrid::footerText(int column) const {
    for (const Summary& summary : summaries_) {
        if (summary.column != column)
            continue;
        const int rows = model_->rowCount();
        double result = 0;
        int counted = 0;
        // Empty until the first value, since starting from 0 would give a minimum of 0 for a
        // column of positive numbers.
        std::optional<double> low, high;
        for (int r = 0; r < rows; ++r) {
            const rtl::Variant v = model_->value(r, column);
            if (v.isBlank())
                continue;
            ++counted;
            // Count leaves before the conversion to a number, so it also works on text columns.
            if (summary.kind == Summary::Kind::Count)
                continue;
            const double x = v.toDouble();
            result += x;
            low = low ? std::min(*low, x) : x;
            high = high ? std::max(*high, x) : x;
        }
        switch (summary.kind) {
        case Summary::Kind::Sum:
            break;
        case Summary::Kind::Count:
            result = counted;
            break;
        case Summary::Kind::Min:
            result = low.value_or(0);
            break;
        case Summary::Kind::Max:
            result = high.value_or(0);
            break;
        case Summary::Kind::Average:
            // Guards the division when each value is blank; Sum, Min and Max give 0 in that case
            // too.
            result = counted ? result / counted : 0;
            break;
        }
        return summary.format.isEmpty() ? rtl::floatToString(result)
                                        : rtl::formatFloat(summary.format, result);
    }
    return {};
}

// Brings the view back in line after a model reset: hidden columns first, then widths, then the
// current row.
void DataGrid::afterReset() {
    for (int c = 0; c < columnCount(); ++c)
        setColumnHidden(c, c < static_cast<int>(hidden_.size()) &&
                               hidden_[static_cast<std::size_t>(c)]);
    applyWidths();
    // recNo() is 0 for an empty result, which has no row to select.
    if (data::Query* q = query(); q && q->active() && q->recNo() > 0)
        followRecord(q->recNo());
    footer_->update();
    viewport()->update();
}

// The query-to-grid half of the row link; currentChanged() is the other half. Records count from 1
// and model rows from 0, so record 5 selects row 4.
void DataGrid::followRecord(int recNo) {
    if (syncing_ || recNo < 1 || recNo > model_->rowCount())
        return;
    // Keeps the user's column while it is visible, otherwise takes the first visible one. The loop
    // stops at the last column even if that is hidden.
    int column = selectedColumn();
    if (column < 0 || isColumnHidden(column)) {
        column = 0;
        while (column < columnCount() - 1 && isColumnHidden(column))
            ++column;
    }
    // Also covers a grid without columns, where column is 0 and columnCount() is 0.
    if (column >= columnCount())
        return;
    // setCurrentIndex() calls currentChanged(), which must not move the query in response.
    syncing_ = true;
    setCurrentIndex(model_->index(recNo - 1, column));
    syncing_ = false;
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    ui::DataGrid::currentChanged(current, previous);
    // The base class need not repaint the other cells of the old and new rows, whose colours can
    // depend on the current row.
    if (rowSelect_ || customDraw_)
        viewport()->update();
    data::Query* q = query();
    if (syncing_ || !current.isValid() || !q || !q->active())
        return;
    if (q->recNo() != current.row() + 1) {
        // moveTo() can report the new record back through currentRecordChanged; the flag makes
        // followRecord() ignore it.
        syncing_ = true;
        q->moveTo(current.row() + 1);
        syncing_ = false;
    }
}

// Runs the base layout first, then sets the margins again, because the base class reserves room
// only for the headers.
void DataGrid::updateGeometries() {
    ui::DataGrid::updateGeometries();
    const int footerHeight = footerVisible_ ? fontMetrics().height() + 8 : 0;
    setViewportMargins(verticalHeader()->isVisible() ? verticalHeader()->width() : 0,
                       horizontalHeader()->isVisible() ? horizontalHeader()->height() : 0, 0,
                       footerHeight);
    if (footerVisible_) {
        // Read after the margins are set, so the strip lands right below the reduced viewport. It
        // is widened to the left to run under the row header as well.
        const QRect area = viewport()->geometry();
        footer_->setGeometry(area.left() - viewportMargins().left(), area.bottom() + 1,
                             area.width() + viewportMargins().left(), footerHeight);
    }
}

void DataGrid::paintEvent(QPaintEvent* event) {
    ui::DataGrid::paintEvent(event);
    // A missing or closed query also has 0 rows, so the text appears then too.
    if (model_->rowCount() > 0)
        return;
    // A scroll area's paint event belongs to its viewport, so the painter must open there and not
    // on the grid itself.
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(viewport()->rect().adjusted(0, 8, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
                     text(texts::noDataKey, texts::noDataBuiltIn));
}

} // namespace korva::grid
