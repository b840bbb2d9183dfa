// Read-only data grid.
#include "platform/ui/data_grid.h"

#include <QHeaderView>

namespace korva::ui {

// Configures a table view that can be navigated but not edited, and reports and moves its
// selection through the current cell. With no current cell, the row and column read as -1.
DataGrid::DataGrid(QWidget* parent) : QTableView(parent) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(true);
    QHeaderView* titles = horizontalHeader();
    titles->setSectionsClickable(true);
    titles->setHighlightSections(true);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    QFont bold = titles->font();
    bold.setBold(true);
    titles->setFont(bold);
    verticalHeader()->setVisible(true);
}

int DataGrid::columnCount() const {
    return model() ? model()->columnCount(rootIndex()) : 0;
}

int DataGrid::selectedColumn() const {
    QModelIndex current = currentIndex();
    return current.isValid() ? current.column() : -1;
}

int DataGrid::currentRow() const {
    QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void DataGrid::setSelectedColumn(int column) {
    // With three columns, 0 to 2 pass. Without a model the call ends here, before model() is
    // dereferenced below.
    if (!model() || column < 0 || column >= columnCount())
        return;
    int row = currentRow() < 0 ? 0 : currentRow();
    // Row 0 is only a fallback: in a model without rows, 0 >= 0 returns and the current cell stays
    // as it was.
    if (row >= model()->rowCount(rootIndex()))
        return;
    setCurrentIndex(model()->index(row, column, rootIndex()));
}

} // namespace korva::ui
