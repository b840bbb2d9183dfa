// A table model over the cached result of a query: one grid column per bound field.
#pragma once

#include "platform/data/query.h"

#include <QAbstractTableModel>
#include <optional>
#include <vector>

namespace korva::grid {

/// One column of a grid: the field it shows (by name, without regard to case), its title and how
/// it shows the value.
struct Column {
    QString fieldName;              // empty: the column carries no field and shows nothing
    std::optional<QString> caption; // none: the field name
    bool visible = true;
    bool checkBox = false; // a 0/1 field shown as a check box, editable in the cached result
    QString checkedValue = QStringLiteral("1");
    QString uncheckedValue = QStringLiteral("0");
};

/// Reads the rows of a query in place (no copy, no widget per row): row r of the model is row
/// r + 1 of the query. The columns are either one per field of the result, in result order
/// (automatic, the default), or the list given to setColumns(). The model follows the query:
/// it resets when the query opens or closes and updates a row when one is posted. A check-box
/// column writes through the query's cached updates (edit, set, post on that row); the query
/// must be in cached-update mode for it.
class QueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit QueryModel(QObject* parent = nullptr);
    ~QueryModel() override;

    data::Query* query() const { return query_; }
    void setQuery(data::Query* query);

    /// Fixed columns; an empty list returns to automatic columns.
    void setColumns(std::vector<Column> columns);
    bool automaticColumns() const { return fixed_.empty(); }
    /// The columns in force (for automatic ones, as the open result gives them).
    const std::vector<Column>& columns() const { return effective_; }
    /// Changes one fixed column. Throws rtl::Error outside the fixed columns.
    void setColumn(int index, const Column& column);
    /// The 0-based field of the query shown in `column`; -1 when none.
    int fieldIndex(int column) const;
    /// The value shown at `row`, `column` (Null without a field).
    rtl::Variant value(int row, int column) const;
    /// The value's display text: numbers without grouping, dates in the short date format.
    QString displayText(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

Q_SIGNALS:
    /// The query opened, closed or moved to another row (1-based; 0 when empty).
    void queryReset();
    void currentRecordChanged(int recNo);

private:
    void onQueryEvent(data::Query::Event event);
    void rebuild();
    bool isChecked(int row, int column) const;

    data::Query* query_ = nullptr;
    int observer_ = 0;
    std::vector<Column> fixed_;
    std::vector<Column> effective_;
    std::vector<int> fieldIndexes_;
};

} // namespace korva::grid
