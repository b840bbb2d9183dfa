// Writing tables as XLSX workbooks, through libxlsxwriter.
#pragma once

#include "platform/output/table.h"
#include "platform/rtl/variant.h"

#include <QString>
#include <memory>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace korva::output {

class OutputFile;

/// The spreadsheet number format for a display pattern of the report: "#,0.00;-#,0.00" gives
/// "#,##0.00;-#,##0.00", "dd/mm/yyyy hh:nn:ss" gives "dd/mm/yyyy hh:mm:ss". Literal text is
/// quoted; an empty pattern gives "General".
QString spreadsheetFormat(const QString& pattern);

class XlsxWorkbook;

/// One sheet of a workbook, as a table: a bold header row that stays frozen while scrolling and
/// carries an auto filter over all rows. Rows are written top to bottom, once each (the
/// workbook streams them to disk, so memory stays small whatever the row count).
///
/// Cells are typed by their value: numbers as numbers, dates as date serials with the column's
/// format (a date column without one shows dd/mm/yyyy), texts as texts (never as formulas),
/// Booleans as Booleans, Null and Empty as empty cells. When a sheet is full (the format's row
/// limit), the rows go on in a continuation sheet "Name (2)" with the same header.
class XlsxSheet {
public:
    ~XlsxSheet();
    XlsxSheet(const XlsxSheet&) = delete;
    XlsxSheet& operator=(const XlsxSheet&) = delete;

    /// Writes the next row; `values` may be shorter than the header (the rest stays empty).
    /// Throws OutputError when the library refuses a cell.
    void writeRow(const std::vector<rtl::Variant>& values, RowStyle style = RowStyle::Plain);
    /// Data rows written so far (all continuation sheets together).
    long long rowCount() const { return rows_; }

    /// Puts a clustered column chart of this sheet's data rows written so far (of the current
    /// part) below them, drawn by the spreadsheet from the cells: the categories from
    /// `categoryColumn`, one series per column of `valueColumns` (0-based), named by its
    /// header. Nothing when no row was written. Throws OutputError when the library refuses it.
    void insertColumnChart(const QString& title, int categoryColumn,
                           const std::vector<int>& valueColumns);

private:
    friend class XlsxWorkbook;
    XlsxSheet(XlsxWorkbook& book, QString name, TableColumns columns);
    void startPart();
    void finishPart();

    XlsxWorkbook& book_;
    QString name_;
    TableColumns columns_;
    std::vector<lxw_format*> plainFormats_;
    std::vector<lxw_format*> totalFormats_;
    lxw_worksheet* sheet_ = nullptr;
    int parts_ = 0;
    long long rowInPart_ = 0;
    long long rows_ = 0;
};

/// A workbook written to one file. The file is complete only after close() succeeded: the
/// library finished it and verifyWritten() found it whole on the disk. Write it to an
/// OutputFile and commit that afterwards. The destructor of a workbook that was not closed
/// releases it without finishing the file.
class XlsxWorkbook {
public:
    /// `maxRowsPerSheet` (header included) lowers the format's limit, for tests.
    explicit XlsxWorkbook(const QString& path, long long maxRowsPerSheet = 0);
    /// Into `file`'s temporary path; errors name its target.
    explicit XlsxWorkbook(OutputFile& file, long long maxRowsPerSheet = 0);
    ~XlsxWorkbook();
    XlsxWorkbook(const XlsxWorkbook&) = delete;
    XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

    /// Adds a sheet after the others; `name` must be a valid sheet name (at most 31 characters,
    /// none of []:*?/\) unique in the workbook. The sheet lives as long as the workbook.
    XlsxSheet& addSheet(const QString& name, TableColumns columns);
    /// Finishes the file; throws OutputError naming the file when it cannot be written.
    void close();

private:
    friend class XlsxSheet;
    XlsxWorkbook(const QString& path, const QString& shownAs, long long maxRowsPerSheet);
    lxw_format* format(const QString& pattern, bool bold);
    [[noreturn]] void fail(const QString& what, int code = -1) const;

    QString path_;
    QString shownAs_;
    lxw_workbook* workbook_ = nullptr;
    lxw_format* headerFormat_ = nullptr;
    lxw_format* dateFormats_[2] = {};
    long long maxRows_;
    std::vector<std::unique_ptr<XlsxSheet>> sheets_;
};

} // namespace korva::output
