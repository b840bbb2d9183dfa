// Read-only data grid over any item model, with clickable column titles.
#pragma once

#include <QTableView>

namespace korva::ui {

/// A read-only grid over a QAbstractItemModel: bold clickable titles (a title click raises the
/// window's TitleClick event with the column), a row indicator, a current cell whose column is
/// the selected column, and Tab moving between cells.
class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);

    /// The number of columns of the model (0 without one).
    int columnCount() const;
    /// The column of the current cell; -1 without one.
    int selectedColumn() const;
    /// Moves the current cell to `column` in the current row (row 0 when there is none).
    /// Out-of-range columns are ignored.
    void setSelectedColumn(int column);
    /// The row of the current cell; -1 without one.
    int currentRow() const;
};

} // namespace korva::ui
