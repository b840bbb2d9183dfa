// The data grid: a read-only view of a query with a check-box column, custom cell colours,
// hidden field columns, fitted or shared widths and a footer of summaries.
#pragma once

#include "platform/grid/query_model.h"
#include "platform/ui/data_grid.h"

#include <QColor>
#include <functional>
#include <vector>

namespace korva::grid {

class DataGrid;

/// What a cell-drawing handler sees and may change for one cell. The grid fills the
/// background (when valid) and then draws the content in textColor.
struct CellStyle {
    int row = -1;    // model row (the query's record number less one)
    int column = -1; // grid column
    bool selectedRow = false;
    QColor textColor;  // the grid's default, or its selected-row colour
    QColor background; // invalid: the grid's own background
};
using CustomDrawCell = std::function<void(const DataGrid& grid, CellStyle& style)>;

/// A footer summary over every row of the result, shown under `column` with `format`, a
/// display pattern of rtl::formatFloat ("Total:,0"; empty: the plain number).
struct Summary {
    enum class Kind { Sum, Count, Min, Max, Average };
    int column = 0;
    Kind kind = Kind::Sum;
    QString format;
};

/// A grid over a query (setQuery), reading the query's cached result through QueryModel: the
/// rows are never copied and no widget is made per row. The grid's current row and the query's
/// current record follow each other. Columns are automatic (one per field) or fixed
/// (setColumns): fixed columns may be hidden while still carrying a field, and one may be a
/// check-box column that edits a 0/1 field in the query's cached result. With automatic widths
/// the columns share the grid's width; otherwise each is fitted to its content whenever the
/// query opens. An empty result shows the translated text "<No data to display>".
class DataGrid : public ui::DataGrid {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    QueryModel& queryModel() { return *model_; }
    const QueryModel& queryModel() const { return *model_; }
    data::Query* query() const { return model_->query(); }
    void setQuery(data::Query* query);

    void setColumns(std::vector<Column> columns);
    const std::vector<Column>& columns() const { return model_->columns(); }
    void setColumnVisible(int column, bool visible);
    bool columnVisible(int column) const;
    /// The field name shown in `column` (empty when none).
    QString fieldName(int column) const;
    /// The display text of `column` at `row`.
    QString displayText(int row, int column) const { return model_->displayText(row, column); }

    bool autoWidth() const { return autoWidth_; }
    void setAutoWidth(bool on);
    /// Fits every visible column to its title and the rows in view.
    void fitColumnsToContent();

    /// Highlights the whole current row rather than the current cell.
    void setRowSelect(bool on);
    /// The colours of the current row (invalid: the palette's highlight colours).
    void setSelectedRowColors(const QColor& text, const QColor& background);
    void setCustomDrawCell(CustomDrawCell handler) { customDraw_ = std::move(handler); }
    /// The colours a cell is drawn with: the defaults, then the custom-drawing handler.
    CellStyle cellStyle(int row, int column) const;

    void setFooterVisible(bool on);
    bool footerVisible() const { return footerVisible_; }
    void setSummaries(std::vector<Summary> summaries);
    /// The footer text under `column` (empty without a summary there).
    QString footerText(int column) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    class Delegate;
    class Footer;
    void afterReset();
    void followRecord(int recNo);
    void applyWidths();

    QueryModel* model_;
    Footer* footer_;
    CustomDrawCell customDraw_;
    std::vector<Summary> summaries_;
    std::vector<bool> hidden_;
    QColor selectedText_;
    QColor selectedBackground_;
    bool autoWidth_ = false;
    bool rowSelect_ = false;
    bool footerVisible_ = false;
    bool syncing_ = false;
};

} // namespace korva::grid
