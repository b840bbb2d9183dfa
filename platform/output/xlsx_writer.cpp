// XLSX workbooks through libxlsxwriter: typed cells, display formats, frozen header, filters.
#include "platform/output/xlsx_writer.h"

#include "platform/output/zip_parts.h"

#include "platform/output/output_error.h"
#include "platform/output/output_file.h"
#include "platform/rtl/language.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <cmath>

namespace korva::output {
namespace {

// The date format of date cells in a column that has no format of its own.
const QString defaultDatePattern = QStringLiteral("dd/mm/yyyy");

// One d, y, h, n or s in either case makes the whole pattern a date: "mm/yyyy" counts through its
// y, "#,0.00" does not. An m alone does not decide it. writeRow asks the same question to choose a
// date cell's format.
bool isDatePattern(const QString& pattern) {
    for (const QChar c : pattern) {
        const char l = c.toLower().toLatin1();
        if (l == 'd' || l == 'y' || l == 'h' || l == 'n' || l == 's')
            return true;
    }
    return false;
}

// A date pattern in the spreadsheet's words: minutes are "mm" there, "nn" here.
QString dateFormat(const QString& pattern) {
    QString result = pattern;
    // "hh:nn:ss.zzz" becomes "hh:mm:ss.000". The month's own "mm" needs no change, since the
    // spreadsheet tells minutes from months by the hours or seconds beside them.
    result.replace(QStringLiteral("nn"), QStringLiteral("mm"), Qt::CaseInsensitive);
    result.replace(QStringLiteral("zzz"), QStringLiteral("000"), Qt::CaseInsensitive);
    return result;
}

// The digit run of one numeric section ("#,0.00") in the spreadsheet's form ("#,##0.00").
QString digitRun(const QString& run) {
    const qsizetype point = run.indexOf(QLatin1Char('.'));
    QString integer = point < 0 ? run : run.left(point);
    // The fraction keeps its leading point, so it can be appended as it stands; a run without a
    // point has an empty one.
    const QString fraction = point < 0 ? QString() : run.mid(point);
    if (!integer.contains(QLatin1Char(',')))
        return integer + fraction;
    // Grouping: the spreadsheet's canonical "#,##0" with as many fixed digits as asked.
    const auto zeros = static_cast<int>(integer.count(QLatin1Char('0')));
    // At least one zero is kept, so "#,#" comes out as "#,##0" too.
    const QString fixed(std::max(zeros, 1), QLatin1Char('0'));
    QString grouped =
        fixed.size() <= 3 ? QString(4 - fixed.size(), QLatin1Char('#')) + fixed : fixed;
    // Padding to four characters leaves one in front of the comma. "#,0.00" has one zero: "0" is
    // padded to "###0", the comma goes in at 1 and gives "#,##0", then ".00" follows. Four zeros
    // need no padding and give "0,000".
    grouped.insert(grouped.size() - 3, QLatin1Char(','));
    return grouped + fraction;
}

// One section: the digit run converted, literal text quoted.
QString numericSection(const QString& section) {
    // Literal text collects in `literal` until a digit run or the end of the section flushes it,
    // so adjoining quoted and bare characters end up in one pair of quotes.
    QString result;
    QString literal;
    auto flushLiteral = [&] {
        if (literal.isEmpty())
            return;
        // Text made only of these characters may stand bare in a number format, so the minus of
        // "-#,0.00" stays unquoted. One other character puts the whole text in quotes: "R$ "
        // becomes "\"R$ \"". A % is quoted as well, which makes it plain text; bare, it would have
        // the spreadsheet multiply the value by 100.
        bool plain = true;
        for (const QChar c : literal)
            plain = plain && QStringLiteral("-+()$ /:").contains(c);
        result += plain ? literal : QLatin1Char('"') + literal + QLatin1Char('"');
        literal.clear();
    };
    qsizetype i = 0;
    bool digitsDone = false;
    while (i < section.size()) {
        const QChar c = section[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype end = section.indexOf(c, i + 1);
            // The quotes themselves are dropped, as flushLiteral adds its own where needed. A
            // quote without a partner takes the rest of the section as text.
            literal += section.mid(i + 1, (end < 0 ? section.size() : end) - i - 1);
            i = end < 0 ? section.size() : end + 1;
        } else if (!digitsDone && QStringLiteral("#0,.").contains(c)) {
            // Text in front of the digits must go out first to keep its place.
            flushLiteral();
            qsizetype j = i;
            while (j < section.size() && QStringLiteral("#0,.").contains(section[j]))
                ++j;
            result += digitRun(section.mid(i, j - i));
            // Only the first run of digits is the number's; later ones are text, so "0/0" gives
            // 0"/0".
            digitsDone = true;
            i = j;
        } else {
            literal += c;
            ++i;
        }
    }
    // Writes the text after the digits: "#,0 kg" ends as #,##0" kg".
    flushLiteral();
    return result;
}

} // namespace

QString spreadsheetFormat(const QString& pattern) {
    if (pattern.isEmpty())
        return QStringLiteral("General");
    // Dates are settled before the split, so a date pattern is converted as one piece and never
    // reaches the digit rules.
    if (isDatePattern(pattern))
        return dateFormat(pattern);
    // Sections keep their order and an empty one keeps its place, because the spreadsheet gives
    // them meaning by position: positive, negative, zero.
    QStringList sections;
    for (const QString& section : pattern.split(QLatin1Char(';')))
        sections << numericSection(section);
    return sections.join(QLatin1Char(';'));
}

// --- Workbook -----------------------------------------------------------------------------

XlsxWorkbook::XlsxWorkbook(const QString& path, long long maxRowsPerSheet)
    : XlsxWorkbook(path, path, maxRowsPerSheet) {}

// Only the two paths are kept, not `file` itself, so committing stays with the caller.
XlsxWorkbook::XlsxWorkbook(OutputFile& file, long long maxRowsPerSheet)
    : XlsxWorkbook(file.temporaryPath(), file.targetPath(), maxRowsPerSheet) {}

// A limit of 0 or 1 means the format's own, since one row would hold just the header. Larger
// values are capped at LXW_ROW_MAX.
XlsxWorkbook::XlsxWorkbook(const QString& path, const QString& shownAs, long long maxRowsPerSheet)
    : path_(path), shownAs_(shownAs),
      maxRows_(maxRowsPerSheet > 1 ? std::min<long long>(maxRowsPerSheet, LXW_ROW_MAX)
                                   : LXW_ROW_MAX) {
    // Constant memory: each sheet streams its rows to a temporary file as they come.
    QByteArray tmp = QFile::encodeName(QDir::tempPath());
    lxw_workbook_options options{};
    // In this mode a finished row leaves memory once a later one begins, so cells have to be
    // written in rising row order. startPart writes row 0 and writeRow only moves down from there.
    options.constant_memory = LXW_TRUE;
    // The options hold a bare pointer into `tmp`, which therefore has to outlive the call that
    // makes the workbook.
    options.tmpdir = tmp.data();
    workbook_ = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!workbook_)
        throw cannotWrite(shownAs_,
                          rtl::Texts{"a pasta de trabalho não pôde ser criada",
                                     "no se pudo crear el libro", "the workbook could not be made"}
                              .pick());
    // Bold with no number format; the header cells of all sheets share it.
    headerFormat_ = format(QString(), true);
}

// close() clears workbook_ before the library frees the book, so this never frees it a second
// time.
XlsxWorkbook::~XlsxWorkbook() {
    // Never finished: release it without writing the file.
    if (workbook_)
        lxw_workbook_free(workbook_);
}

// Adds the library's text for `code` in brackets and names the file as the user knows it, shownAs_
// rather than path_. It always throws, so callers go on without a check.
void XlsxWorkbook::fail(const QString& what, int code) const {
    throw cannotWrite(shownAs_,
                      QStringLiteral("%1 (%2)").arg(
                          what, QString::fromUtf8(lxw_strerror(static_cast<lxw_error>(code)))));
}

// Each call makes a new format, owned by the library's workbook and freed with it. Callers keep
// the pointer and reuse it instead of asking again per cell.
lxw_format* XlsxWorkbook::format(const QString& pattern, bool bold) {
    lxw_format* f = workbook_add_format(workbook_);
    if (!f)
        fail(QStringLiteral("no memory for a cell format"), LXW_ERROR_MEMORY_MALLOC_FAILED);
    if (bold)
        format_set_bold(f);
    if (!pattern.isEmpty())
        format_set_num_format(f, spreadsheetFormat(pattern).toUtf8().constData());
    return f;
}

XlsxSheet& XlsxWorkbook::addSheet(const QString& name, TableColumns columns) {
    if (!workbook_)
        fail(QStringLiteral("the workbook is closed"));
    // Held by pointer, so the returned reference stays valid when sheets_ grows. The sheet's
    // constructor already writes its header row.
    sheets_.push_back(std::unique_ptr<XlsxSheet>(new XlsxSheet(*this, name, std::move(columns))));
    return *sheets_.back();
}

void XlsxWorkbook::close() {
    if (!workbook_)
        fail(QStringLiteral("the workbook is already closed"));
    // The filters must be set while the library still holds the sheets. This also clears each
    // sheet_, so a later writeRow is refused before it reaches a freed worksheet.
    for (auto& sheet : sheets_)
        sheet->finishPart();
    lxw_workbook* book = workbook_;
    // workbook_close frees the book whether it succeeds or not. Clearing the member first keeps
    // the destructor off it when one of the checks below throws.
    workbook_ = nullptr;
    const lxw_error error = workbook_close(book);
    // The library's word is not enough (a write it lost), nor its reason (a zip error where the
    // disk is full): a whole workbook is a zip that ends with its central directory's end
    // record, and the file on the disk says what went wrong.
    const QByteArrayView zipEnd("PK\x05\x06", 4);
    if (error != LXW_NO_ERROR) {
        // When this check throws, its reason replaces the library's; otherwise the library's error
        // is reported next.
        verifyWritten(path_, zipEnd, shownAs_);
        fail(rtl::Texts{"o arquivo não pôde ser concluído", "el archivo no se pudo terminar",
                        "the file could not be finished"}
                 .pick(),
             error);
    }
    verifyWritten(path_, zipEnd, shownAs_);
    // Each sheet was streamed to a scratch file first (constant memory), whose lost writes the
    // library never sees: the parts themselves must read back whole.
    if (const QString damage = damagedZipPart(path_); !damage.isEmpty())
        throw cannotWrite(shownAs_, rtl::Texts{"o arquivo ficou incompleto (%1)",
                                               "el archivo quedó incompleto (%1)",
                                               "the file is incomplete (%1)"}
                                        .pick()
                                        .arg(damage));
}

// --- Sheet --------------------------------------------------------------------------------

XlsxSheet::XlsxSheet(XlsxWorkbook& book, QString name, TableColumns columns)
    : book_(book), name_(std::move(name)), columns_(std::move(columns)) {
    // finishPart takes size() - 1 as the last filter column, which an empty list would make wrap
    // around.
    if (columns_.empty() || columns_.size() > LXW_COL_MAX)
        book_.fail(QStringLiteral("sheet %1 has no columns or too many").arg(name_));
    // Formats are shared by pattern, so a workbook holds few of them.
    QHash<QString, lxw_format*> plain;
    // Both maps get the same keys, so one lookup serves for the two. Plain cells without a pattern
    // use no format (null), while total cells need one even then, for the bold. The maps last only
    // for this constructor: columns of one sheet share formats, another sheet makes its own.
    QHash<QString, lxw_format*> total;
    for (const TableColumn& column : columns_) {
        if (!plain.contains(column.format)) {
            plain.insert(column.format,
                         column.format.isEmpty() ? nullptr : book_.format(column.format, false));
            total.insert(column.format, book_.format(column.format, true));
        }
        // These lists run parallel to columns_, so writeRow finds a cell's format by its column
        // index.
        plainFormats_.push_back(plain.value(column.format));
        totalFormats_.push_back(total.value(column.format));
    }
    // Index 0 is plain and 1 is bold. The first sheet makes the pair and later sheets reuse it.
    for (int i = 0; i < 2; ++i)
        if (!book_.dateFormats_[i])
            book_.dateFormats_[i] = book_.format(defaultDatePattern, i == 1);
    startPart();
}

// The worksheet and the formats belong to the library's workbook, which is already freed when the
// sheets are destroyed, so their pointers must not be used here.
XlsxSheet::~XlsxSheet() = default;

void XlsxSheet::startPart() {
    ++parts_;
    // A sheet name may have 31 characters. Cutting the name to 25 leaves six for the suffix,
    // enough up to " (999)".
    const QString title =
        parts_ == 1 ? name_ : QStringLiteral("%1 (%2)").arg(name_.left(25)).arg(parts_);
    const QByteArray utf8 = title.toUtf8();
    // Adding a sheet reports failure only as null; checking the name first gives the library's
    // exact error, also for a continuation title that is already taken.
    if (const lxw_error invalid = workbook_validate_sheet_name(book_.workbook_, utf8.constData());
        invalid != LXW_NO_ERROR)
        book_.fail(QStringLiteral("sheet name \"%1\"").arg(title), invalid);
    sheet_ = workbook_add_worksheet(book_.workbook_, utf8.constData());
    if (!sheet_)
        book_.fail(QStringLiteral("sheet %1").arg(title), LXW_ERROR_MEMORY_MALLOC_FAILED);
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        const auto col = static_cast<lxw_col_t>(c);
        const double width = columns_[c].width > 0 ? columns_[c].width : LXW_DEF_COL_WIDTH;
        worksheet_set_column(sheet_, col, col, width, nullptr);
        if (const lxw_error e = worksheet_write_string(
                sheet_, 0, col, columns_[c].name.toUtf8().constData(), book_.headerFormat_);
            e != LXW_NO_ERROR)
            book_.fail(QStringLiteral("header of sheet %1").arg(title), e);
    }
    worksheet_freeze_panes(sheet_, 1, 0);
    // The header is row 0, so this count of the part's data rows is also the index of its last
    // one. rows_ is not reset, as it counts over all parts.
    rowInPart_ = 0;
}

void XlsxSheet::finishPart() {
    if (!sheet_)
        return;
    // The last row is known only now. Ten rows in three columns give a filter from (0, 0) to (10,
    // 2); without data rows it covers the header alone.
    worksheet_autofilter(sheet_, 0, 0, static_cast<lxw_row_t>(rowInPart_),
                         static_cast<lxw_col_t>(columns_.size() - 1));
    sheet_ = nullptr;
}

void XlsxSheet::insertColumnChart(const QString& title, int categoryColumn,
                                  const std::vector<int>& valueColumns) {
    if (!book_.workbook_ || !sheet_)
        book_.fail(QStringLiteral("sheet %1 is closed").arg(name_));
    // Without data the ranges below would run from row 1 back to row 0.
    if (rowInPart_ == 0)
        return;
    lxw_chart* chart = workbook_add_chart(book_.workbook_, LXW_CHART_COLUMN);
    if (!chart)
        book_.fail(QStringLiteral("chart of sheet %1").arg(name_), LXW_ERROR_MEMORY_MALLOC_FAILED);
    const QByteArray sheetName = name_.toUtf8();
    // The ranges end at the newest row as of this call, so rows written afterwards do not enter
    // the chart.
    const auto last = static_cast<lxw_row_t>(rowInPart_);
    const auto category = static_cast<lxw_col_t>(categoryColumn);
    for (const int valueColumn : valueColumns) {
        lxw_chart_series* added = chart_add_series(chart, nullptr, nullptr);
        if (!added)
            book_.fail(QStringLiteral("chart of sheet %1").arg(name_),
                       LXW_ERROR_MEMORY_MALLOC_FAILED);
        const auto column = static_cast<lxw_col_t>(valueColumn);
        chart_series_set_categories(added, sheetName.constData(), 1, category, last, category);
        chart_series_set_values(added, sheetName.constData(), 1, column, last, column);
        // The series is named by its column's header cell, so the legend follows the sheet.
        chart_series_set_name_range(added, sheetName.constData(), 0, column);
    }
    const QByteArray titleText = title.toUtf8();
    chart_title_set_name(chart, titleText.constData());
    chart_legend_set_position(chart, LXW_CHART_LEGEND_BOTTOM);
    lxw_chart_options placement{};
    placement.x_scale = 2;
    placement.y_scale = 1.5;
    // With ten rows, the data ends at index 10, row 11 stays empty and the chart starts at 12.
    // Rows written later would lie beneath it, so insert it after the last one.
    if (const lxw_error e = worksheet_insert_chart_opt(sheet_, last + 2, 0, chart, &placement);
        e != LXW_NO_ERROR)
        book_.fail(QStringLiteral("chart of sheet %1").arg(name_), e);
}

void XlsxSheet::writeRow(const std::vector<rtl::Variant>& values, RowStyle style) {
    if (!book_.workbook_ || !sheet_)
        book_.fail(QStringLiteral("sheet %1 is closed").arg(name_));
    // The header counts towards the limit. With a limit of 5 a part takes four data rows; the
    // fifth finds rowInPart_ at 4 and opens the next part.
    if (rowInPart_ + 1 >= book_.maxRows_) {
        finishPart();
        startPart();
    }
    const auto row = static_cast<lxw_row_t>(++rowInPart_);
    const bool total = style == RowStyle::Total;
    // Values beyond the last column are dropped.
    const std::size_t count = std::min(values.size(), columns_.size());
    for (std::size_t c = 0; c < count; ++c) {
        const auto col = static_cast<lxw_col_t>(c);
        lxw_format* f = total ? totalFormats_[c] : plainFormats_[c];
        const rtl::Variant& value = values[c];
        lxw_error e = LXW_NO_ERROR;
        // A plain blank writes nothing. In a total row the empty cell is written, so that it
        // carries the bold format.
        if (value.isBlank()) {
            if (total)
                e = worksheet_write_blank(sheet_, row, col, f);
        } else if (value.type() == rtl::VarType::Date) {
            // A date is stored as a number and only the format makes it read as a date, so a
            // column with a numeric pattern falls back to the default date format. `total` picks
            // the plain or bold one as index 0 or 1.
            lxw_format* df = isDatePattern(columns_[c].format) ? f : book_.dateFormats_[total];
            e = worksheet_write_number(sheet_, row, col, value.toDateTime().days(), df);
        } else if (value.type() == rtl::VarType::Boolean) {
            e = worksheet_write_boolean(sheet_, row, col, value.toBool(), f);
        } else if (value.isNumeric()) {
            // A cell cannot hold infinity or NaN as a number, so these become blank instead of
            // damaging the sheet.
            const double number = value.toDouble();
            e = std::isfinite(number) ? worksheet_write_number(sheet_, row, col, number, f)
                                      : worksheet_write_blank(sheet_, row, col, f);
        } else {
            e = worksheet_write_string(sheet_, row, col, value.toString().toUtf8().constData(), f);
        }
        // rows_ still excludes this row, so adding 1 gives its number counted from 1 across all
        // parts.
        if (e != LXW_NO_ERROR)
            book_.fail(QStringLiteral("row %1 of sheet %2").arg(rows_ + 1).arg(name_), e);
    }
    // Counted only once every cell was accepted; a row that failed is not part of rowCount().
    ++rows_;
}

} // namespace korva::output
