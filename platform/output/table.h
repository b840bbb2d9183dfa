// The shape of an exported table: its columns, and how a row is set off.
#pragma once

#include <QString>
#include <vector>

namespace korva::output {

/// One column of an exported table. `name` heads the column. `format` is the display pattern
/// of the report's numbers and dates ("#,0.00;-#,0.00", "dd/mm/yyyy"); a spreadsheet shows the
/// cells of the column with it, a CSV file ignores it. `width` is the spreadsheet column width
/// in characters (0: the reader's default).
struct TableColumn {
    QString name;
    QString format;
    double width = 0;
};

using TableColumns = std::vector<TableColumn>;

/// How a spreadsheet row is set off: a total row is bold.
enum class RowStyle { Plain, Total };

} // namespace korva::output
