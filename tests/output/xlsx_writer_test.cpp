// XLSX output: typed cells, display formats, bold frozen header, filters, read back as a package.
#include "platform/output/output_error.h"
#include "platform/output/xlsx_writer.h"
#include "python_reader.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace korva::output::test {
namespace {

using rtl::DateTime;
using rtl::Variant;

// Checks how report display patterns translate into spreadsheet formats, then writes real
// workbooks and reads them back through Python. The format table needs no file, while the workbook
// tests share a fixture that supplies a temporary path and skips when python3 is absent. Each
// round trip adds sheets, writes rows, closes the workbook and compares the JSON that the reader
// returns. The last test covers failure: a refused sheet name and a path that cannot be written.
TEST(SpreadsheetFormat, ReportPatternsBecomeSpreadsheetFormats) {
    // The short grouping "#,0" grows to "#,##0", but "#,000" and "0,000.0" pass unchanged. Literal
    // text ends up in double quotes together with its blank, so 'R$' and the space after it become
    // "R$ ". Minutes change from nn to mm.
    const std::pair<const char*, const char*> cases[] = {
        {"", "General"},
        {"#,0.00;-#,0.00", "#,##0.00;-#,##0.00"},
        {"#,0.000;(#,0.000)", "#,##0.000;(#,##0.000)"},
        {"##,###,###,##0.00", "#,##0.00"},
        {"#,000", "#,000"},
        {"0,000.0", "0,000.0"},
        {"0", "0"},
        {"0.00", "0.00"},
        {"Total: #,0.00", "\"Total: \"#,##0.00"},
        {"'R$' #,0.00", "\"R$ \"#,##0.00"},
        {"dd/mm/yyyy", "dd/mm/yyyy"},
        {"dd/mm/yyyy hh:nn:ss", "dd/mm/yyyy hh:mm:ss"},
    };
    for (const auto& [pattern, expected] : cases)
        EXPECT_EQ(spreadsheetFormat(QString::fromUtf8(pattern)), QString::fromUtf8(expected))
            << pattern;
}

class XlsxWriterTest : public ::testing::Test {
protected:
    // A skip raised in SetUp keeps the test body from running, so the tests can call the reader
    // without checking for Python themselves.
    void SetUp() override {
        if (!havePython())
            GTEST_SKIP() << "python3 is not installed";
    }
    // The sheets as Python's zipfile and XML parser see them.
    QJsonArray sheets(const QString& file) {
        QString error;
        const QJsonDocument read = readBack(QStringLiteral("xlsx"), file, &error);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this function
        // returns an array. After a reader failure the array is empty, and the size assertion in
        // the test stops it there.
        EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
        return read.object().value(QStringLiteral("sheets")).toArray();
    }
    // An absent sheet key or cell gives an empty object instead of an error. The check that a null
    // leaves no cell relies on this.
    static QJsonObject cell(const QJsonObject& sheet, const char* ref) {
        return sheet.value(QStringLiteral("cells")).toObject().value(QLatin1String(ref)).toObject();
    }
    // Must stay declared before path, whose initializer calls it; members are initialized in
    // declaration order. The folder is removed with the fixture.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("relatorio.xlsx"));
};

TEST_F(XlsxWriterTest, CellsAreTypedAndFormattedUnderABoldFrozenFilteredHeader) {
    {
        XlsxWorkbook book(path);
        // This reference is used again after the second addSheet, so adding a sheet must not move
        // the earlier ones.
        XlsxSheet& lines =
            book.addSheet(QStringLiteral("Movimentação"),
                          {{QStringLiteral("DATA_SALDO"), QStringLiteral("dd/mm/yyyy"), 11},
                           {QStringLiteral("ORIGEM"), {}, 30},
                           {QStringLiteral("QUANTIDADE"), QStringLiteral("#,0.00;-#,0.00")},
                           {QStringLiteral("CODIGO"), {}}});
        // The text starts like a formula and holds both a tag and a ready-made entity. It must
        // come back character for character, so "&amp;" has to be escaped once more in the XML.
        lines.writeRow({Variant::fromDate(DateTime::fromDate(2024, 3, 5)),
                        Variant::fromUString(QStringLiteral("=SUM(A1:A9) <b>&amp;")),
                        Variant::fromDouble(-1234.5), Variant::fromInteger(17)});
        // Three values for four columns: a row may be shorter than the header, and the remaining
        // cells are left out.
        lines.writeRow({Variant::null(), Variant(), Variant::fromDouble(0.1)});
        XlsxSheet& totals =
            book.addSheet(QStringLiteral("Saldos"),
                          {{QStringLiteral("Nome"), {}},
                           {QStringLiteral("Valor"), QStringLiteral("#,0.00;(#,0.00)")}});
        totals.writeRow(
            {Variant::fromUString(QStringLiteral("Parafuso")), Variant::fromDouble(10)});
        totals.writeRow(
            {Variant::fromUString(QStringLiteral("Valor Total")), Variant::fromDouble(10)},
            RowStyle::Total);
        // The header is not counted: two rows here, although the filter range below ends at row 3.
        EXPECT_EQ(lines.rowCount(), 2);
        book.close();
    }
    const QJsonArray read = sheets(path);
    ASSERT_EQ(read.size(), 2);
    const QJsonObject first = read[0].toObject();
    EXPECT_EQ(first.value("name").toString(), QStringLiteral("Movimentação"));
    EXPECT_EQ(first.value("frozen").toString(), QStringLiteral("A2"));
    EXPECT_EQ(first.value("autofilter").toString(), QStringLiteral("A1:D3"));

    struct Expect {
        const char* ref;
        const char* type;
        const char* value;
        const char* format;
        bool bold;
    };
    // The header cells are text in General format even where the column has a display format, as
    // C1 shows. For A2, 1 January 2024 is serial day 45292, and 31 + 29 + 4 days later is 45356.
    const Expect lines[] = {
        {"A1", "str", "DATA_SALDO", "General", true},
        {"C1", "str", "QUANTIDADE", "General", true},
        {"A2", "n", "45356", "dd/mm/yyyy", false},               // serial day of 2024-03-05
        {"B2", "str", "=SUM(A1:A9) <b>&amp;", "General", false}, // text, never a formula
        {"C2", "n", "-1234.5", "#,##0.00;-#,##0.00", false},
        {"D2", "n", "17", "General", false},
        {"C3", "n", "0.1", "#,##0.00;-#,##0.00", false},
    };
    for (const Expect& e : lines) {
        // Names the cell in a failure message, since all rows of the table share the same four
        // checks.
        SCOPED_TRACE(e.ref);
        const QJsonObject c = cell(first, e.ref);
        EXPECT_EQ(c.value("t").toString(), QLatin1String(e.type));
        EXPECT_EQ(c.value("v").toString(), QString::fromUtf8(e.value));
        EXPECT_EQ(c.value("fmt").toString(), QLatin1String(e.format));
        EXPECT_EQ(c.value("bold").toBool(), e.bold);
    }
    EXPECT_TRUE(cell(first, "A3").isEmpty()) << "null stays an empty cell";

    const QJsonObject second = read[1].toObject();
    EXPECT_EQ(second.value("name").toString(), QStringLiteral("Saldos"));
    EXPECT_EQ(second.value("autofilter").toString(), QStringLiteral("A1:B3"));
    EXPECT_FALSE(cell(second, "A2").value("bold").toBool());
    EXPECT_TRUE(cell(second, "A3").value("bold").toBool()) << "total rows are bold";
    // The total style adds bold and keeps the column's own number format.
    EXPECT_EQ(cell(second, "B3").value("fmt").toString(), QStringLiteral("#,##0.00;(#,##0.00)"));
}

TEST_F(XlsxWriterTest, AFullSheetGoesOnInAContinuationSheetWithTheSameHeader) {
    {
        XlsxWorkbook book(path, 3); // header and two rows per sheet
        XlsxSheet& sheet =
            book.addSheet(QStringLiteral("Movimentação"), {{QStringLiteral("N"), {}}});
        // With two rows to a sheet the values split as 1 and 2, 3 and 4, then 5. The caller keeps
        // writing through the same reference while the sheets change underneath.
        for (int i = 1; i <= 5; ++i)
            sheet.writeRow({Variant::fromInteger(i)});
        // Counts rows over all the continuation sheets, not those of the current one.
        EXPECT_EQ(sheet.rowCount(), 5);
        book.close();
    }
    const QJsonArray read = sheets(path);
    ASSERT_EQ(read.size(), 3);
    const char* names[] = {"Movimentação", "Movimentação (2)", "Movimentação (3)"};
    // The last sheet holds one row, so its filter stops at row 2.
    const char* filters[] = {"A1:A3", "A1:A3", "A1:A2"};
    for (int i = 0; i < 3; ++i) {
        const QJsonObject sheet = read[i].toObject();
        EXPECT_EQ(sheet.value("name").toString(), QString::fromUtf8(names[i]));
        EXPECT_EQ(cell(sheet, "A1").value("v").toString(), QStringLiteral("N"));
        EXPECT_EQ(sheet.value("frozen").toString(), QStringLiteral("A2"));
        EXPECT_EQ(sheet.value("autofilter").toString(), QLatin1String(filters[i]));
        // The first value on each sheet is 1, 3 and 5, which shows that no row is lost or repeated
        // at a break.
        EXPECT_EQ(cell(sheet, "A2").value("v").toString(), QString::number(2 * i + 1));
    }
}

// A chart is drawn by the spreadsheet from the sheet's own cells: categories, values and the
// series' names are references to them; a sheet without rows gets no chart.
TEST_F(XlsxWriterTest, AColumnChartReferencesTheRowsWrittenAboveIt) {
    {
        XlsxWorkbook book(path);
        XlsxSheet& empty = book.addSheet(QStringLiteral("Vazio"), {{QStringLiteral("A"), {}}});
        // Accepted without an error on a sheet that has no rows; the read-back below finds no
        // chart there.
        empty.insertColumnChart(QStringLiteral("Nada"), 0, {0});
        XlsxSheet& sheet = book.addSheet(QStringLiteral("Gráfico"), {{QStringLiteral("Nome"), {}},
                                                                     {QStringLiteral("Um"), {}},
                                                                     {QStringLiteral("Dois"), {}}});
        for (int i = 1; i <= 4; ++i)
            sheet.writeRow({Variant::fromUString(QStringLiteral("A%1").arg(i)),
                            Variant::fromInteger(i), Variant::fromInteger(10 * i)});
        // Column numbers count from zero: names come from A, values from B and C. Four rows under
        // the header make each range run from row 2 to row 5.
        sheet.insertColumnChart(QStringLiteral("Título"), 0, {1, 2});
        book.close();
    }
    const QJsonArray read = sheets(path);
    ASSERT_EQ(read.size(), 2);
    EXPECT_TRUE(read[0].toObject().value("charts").toArray().isEmpty());
    const QJsonArray charts = read[1].toObject().value("charts").toArray();
    ASSERT_EQ(charts.size(), 1);
    const QJsonObject chart = charts[0].toObject();
    EXPECT_EQ(chart.value("kind").toString(), QStringLiteral("barChart"));
    EXPECT_EQ(chart.value("title").toString(), QStringLiteral("Título"));
    const QJsonArray series = chart.value("series").toArray();
    ASSERT_EQ(series.size(), 2);
    const char* columns = "BC";
    for (int i = 0; i < 2; ++i) {
        const QJsonObject s = series[i].toObject();
        // Quotes around the sheet name are dropped before comparing, so a reference passes whether
        // or not the writer quotes the accented name.
        const auto ref = [&s](const char* key) { return s.value(key).toString().remove(u'\''); };
        EXPECT_EQ(ref("name"), QStringLiteral("Gráfico!$%1$1").arg(QLatin1Char(columns[i])));
        EXPECT_EQ(ref("categories"), QStringLiteral("Gráfico!$A$2:$A$5"));
        EXPECT_EQ(ref("values"),
                  QStringLiteral("Gráfico!$%1$2:$%1$5").arg(QLatin1Char(columns[i])));
    }
}

TEST_F(XlsxWriterTest, FailuresAreReportedNotLeftAsBrokenFiles) {
    // A sheet name the format refuses.
    {
        XlsxWorkbook book(path);
        // The name is refused when the sheet is added, so the caller learns of it before writing
        // rows.
        EXPECT_THROW(book.addSheet(QStringLiteral("Saldos [1]"), {{QStringLiteral("A"), {}}}),
                     OutputError);
    }
    EXPECT_FALSE(QFile::exists(path)) << "a workbook never closed writes no file";
    // A folder that does not exist: the error comes at close, naming the file.
    const QString nowhere = dir.filePath(QStringLiteral("missing/relatorio.xlsx"));
    // Creating the workbook, adding the sheet and writing the row stay outside the try block: none
    // of them may throw for the absent folder.
    XlsxWorkbook book(nowhere);
    book.addSheet(QStringLiteral("Saldos"), {{QStringLiteral("A"), {}}})
        .writeRow({Variant::fromInteger(1)});
    try {
        book.close();
        FAIL() << "an unwritable workbook was reported as written";
    } catch (const OutputError& e) {
        EXPECT_TRUE(e.message().contains(nowhere)) << qPrintable(e.message());
    }
}

} // namespace
} // namespace korva::output::test
