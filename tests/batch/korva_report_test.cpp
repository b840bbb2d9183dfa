// korva-report as a user runs it: bad input gives a clear message, status 2 and no file.
#include "demo_fixture.h"
#include "tests/output/python_reader.h"
#include "tests/support/small_disk.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <array>
#include <csignal>
#include <gtest/gtest.h>
#include <map>
#include <sys/types.h>

namespace korva::batch::test {
namespace {

using output::test::havePython;
using output::test::readBack;

// Each case runs the real program once with a single thing wrong, then checks status, message,
// both streams and the folder's listing. The input files are made first, in the folder the outputs
// would go to, so the listing also shows that none of them was removed or joined by another.
TEST(KorvaReportTest, BadInputIsRefusedWithStatus2AndNothingWritten) {
    const QString folder = freshFolder(QStringLiteral("bad-input"));
    const QString db = demoDatabase();
    QFile::copy(db, folder + QStringLiteral("/not-a-database.pdf")); // stays untouched
    // Three kinds of unusable file get three different messages: none.db, which is not there,
    // "cannot read"; this text file, "cannot open"; the zero-length one, "not a suite database".
    // The cases below keep them apart.
    QFile garbage(folder + QStringLiteral("/garbage.db"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("this is not a suite database");
    // QFile buffers its writes and korva-report reads the file from another process. Left open,
    // the file could still look empty there, and this case would turn into the empty-file one.
    garbage.close();
    QFile empty(folder + QStringLiteral("/empty.db"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    // The database under names an output could take: a link, and a copy named like a CSV.
    ASSERT_TRUE(QFile::link(db, folder + QStringLiteral("/base.pdf")));
    const QString csvDatabase = folder + QStringLiteral("/suite.csv");
    ASSERT_TRUE(QFile::copy(db, csvDatabase));
    // For a folder x/bad this spells x/bad/../bad/suite.csv: the same file as csvDatabase under a
    // different string. Comparing the two options as text would miss it; only the resolved file
    // gives it away.
    const QString csvDatabaseElsewise = folder + QStringLiteral("/../") +
                                        QFileInfo(folder).fileName() + QStringLiteral("/suite.csv");
    // Taken once all the input files exist and before the first run. A file added to the folder
    // after this line would make every case fail.
    const QStringList before = filesIn(folder);

    // The cases share this path without clearing it between runs, because not one of them may
    // create it.
    const QString out = folder + QStringLiteral("/relatorio.pdf");
    struct Case {
        const char* what;
        QStringList arguments;
        const char* message;
    };
    // The four arguments of a valid period, picked by index in the cases that replace the
    // database, so that the dates are not what is refused there.
    const QString period[] = {QStringLiteral("--from"), QStringLiteral("01/01/2024"),
                              QStringLiteral("--to"), QStringLiteral("31/12/2024")};
    // Puts the demo database and the valid period in front of a case's own options, which leaves
    // those options as the only reason to refuse the run.
    auto with = [&](QStringList extra) {
        return QStringList{
                   QStringLiteral("--database"), db, period[0], period[1], period[2], period[3]} +
               extra;
    };
    // Each message is a fragment to be found in standard error, not the whole text. The server
    // case points at port 1 of the local machine, where nothing is expected to listen, and carries
    // a password in its connection string so that the loop can check it is not echoed. The
    // database of the "--balances" case is itself named .csv, so its ending is a valid one and
    // only its identity can be refused.
    const Case cases[] = {
        {"reversed period",
         {QStringLiteral("--database"), db, QStringLiteral("--from"), QStringLiteral("02/01/2024"),
          QStringLiteral("--to"), QStringLiteral("01/01/2024"), QStringLiteral("--output"), out},
         "the period is reversed"},
        {"empty period",
         {QStringLiteral("--database"), db, QStringLiteral("--from"), QString(),
          QStringLiteral("--to"), QStringLiteral("01/01/2024"), QStringLiteral("--output"), out},
         "--from needs a date"},
        {"bad group code",
         with({QStringLiteral("--family"), QStringLiteral("1"), QStringLiteral("--groups"),
               QStringLiteral("1;2"), QStringLiteral("--output"), out}),
         "is not a group code"},
        {"missing database",
         {QStringLiteral("--database"), folder + QStringLiteral("/none.db"), period[0], period[1],
          period[2], period[3], QStringLiteral("--output"), out},
         "cannot read the suite database"},
        {"not a database",
         {QStringLiteral("--database"), garbage.fileName(), period[0], period[1], period[2],
          period[3], QStringLiteral("--output"), out},
         "cannot open the suite database"},
        {"a server that does not answer",
         {QStringLiteral("--database"),
          QStringLiteral("host=127.0.0.1 port=1 dbname=suite user=demo password=s3cr3t-Pa55"),
          period[0], period[1], period[2], period[3], QStringLiteral("--output"), out},
         "cannot open the suite database "},
        {"an empty file",
         {QStringLiteral("--database"), empty.fileName(), period[0], period[1], period[2],
          period[3], QStringLiteral("--output"), out},
         "not a suite database"},
        {"the output is the database through a link",
         with({QStringLiteral("--output"), folder + QStringLiteral("/base.pdf")}),
         "--output names the suite database"},
        {"the balances are the database in another spelling",
         {QStringLiteral("--database"), csvDatabase, period[0], period[1], period[2], period[3],
          QStringLiteral("--output"), out, QStringLiteral("--balances"), csvDatabaseElsewise},
         "--balances names the suite database"},
        {"output folder missing",
         with({QStringLiteral("--output"), folder + QStringLiteral("/no/such/relatorio.pdf")}),
         "does not exist"},
        {"balances folder missing",
         with({QStringLiteral("--output"), out, QStringLiteral("--balances"),
               folder + QStringLiteral("/no/saldos.csv")}),
         "does not exist"},
        {"unknown format", with({QStringLiteral("--output"), folder + QStringLiteral("/r.odt")}),
         "--output must end in"},
        {"unknown material",
         with({QStringLiteral("--material"), QStringLiteral("999999"), QStringLiteral("--output"),
               out}),
         "Material Inválido"},
        {"unknown family",
         with({QStringLiteral("--family"), QStringLiteral("999999"), QStringLiteral("--output"),
               out}),
         "Familia Inválido"},
        {"user without the print right",
         with({QStringLiteral("--user"), QStringLiteral("consulta"), QStringLiteral("--output"),
               out}),
         "the user consulta has no access to print the stock movement report"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new process for each case, so no state of a refused run reaches the next one.
        const ProgramRun run = runKorvaReport(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << qPrintable(run.err);
        // The program's own prefix must come first, so a library warning printed ahead of the
        // message fails here too.
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("korva-report: ")));
        // The fragments are narrow literals and some hold accents, as in "Material Inválido", so
        // they are decoded as UTF-8 before the search.
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << qPrintable(run.err);
        // Qt prints a warning with this name when the variable is not set. It would mean nothing
        // to the user and must not surround the message.
        EXPECT_FALSE(run.err.contains(QStringLiteral("XDG_RUNTIME_DIR")));
        // Looks for the first part of the password only, so a message that cuts the connection
        // string short is caught as well.
        EXPECT_FALSE(run.err.contains(QStringLiteral("s3cr3t"))) << "a password is never shown";
        EXPECT_TRUE(run.out.isEmpty()) << qPrintable(run.out);
        EXPECT_EQ(filesIn(folder), before) << "nothing written, nothing left behind";
    }
}

// Runs the same filters twice, once for the workbook with the balances and once for the CSV, and
// reads the files back through Python instead of the project's own code. The line count and the
// total that the first run prints are the yardstick for all three files, so the filters must stay
// identical in both runs.
TEST(KorvaReportTest, ExportsOpenInTheToolsPeopleUse) {
    if (!havePython())
        GTEST_SKIP() << "python3 is not installed";
    const QString folder = freshFolder(QStringLiteral("exports"));
    const QString book = folder + QStringLiteral("/relatorio.xlsx");
    const QString csv = folder + QStringLiteral("/relatorio.csv");
    const QString saldos = folder + QStringLiteral("/saldos.csv");
    const QStringList filters = {QStringLiteral("--database"), demoDatabase(),
                                 QStringLiteral("--from"),     QStringLiteral("01/07/2024"),
                                 QStringLiteral("--to"),       QStringLiteral("31/12/2024")};
    const ProgramRun toBook =
        runKorvaReport(filters + QStringList{QStringLiteral("--output"), book,
                                             QStringLiteral("--balances"), saldos});
    ASSERT_EQ(toBook.exitCode, 0) << qPrintable(toBook.err);
    const ProgramRun toCsv = runKorvaReport(filters + QStringList{QStringLiteral("--output"), csv});
    ASSERT_EQ(toCsv.exitCode, 0) << qPrintable(toCsv.err);

    // The closing line: "N pages, N detail lines, total stock value V, written to PATH".
    const QRegularExpression closing(
        QStringLiteral("^korva-report: (\\d+) pages, (\\d+) detail lines, total stock value "
                       "(-?\\d+\\.\\d\\d), written to (.+)\\n$"));
    // The groups are 1 pages, 2 detail lines, 3 total and 4 path. The pattern is anchored at both
    // ends, so any additional line on standard output breaks the match.
    const auto line = closing.match(toBook.out);
    ASSERT_TRUE(line.hasMatch()) << qPrintable(toBook.out);
    EXPECT_EQ(line.captured(4), book);
    const int details = line.captured(2).toInt();
    const double total = line.captured(3).toDouble();
    // With no detail line the checks of the first data row, rows[1] and row 2 of the sheet, would
    // have nothing to read, so the test stops here.
    ASSERT_GT(details, 0);

    QString error;
    // The same error string serves every read in this test and is checked straight after each one,
    // before the rows are used.
    const QJsonArray rows = readBack(QStringLiteral("csv"), csv, &error)["rows"].toArray();
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    // One row per detail line plus the header: 10 detail lines give 11 rows.
    ASSERT_EQ(rows.size(), details + 1);
    const QStringList header = rows[0].toVariant().toStringList();
    // Both names and order are fixed here. The checks below go by position: index 4 is DATA_SALDO
    // and index 20 is VALOR_TOTAL_ESTOQUE, so a column inserted before them must move those
    // indexes too.
    EXPECT_EQ(header, (QStringList{"SEQUENCIAL_MATERIAL",
                                   "CODIGO_MATERIAL",
                                   "NOME",
                                   "CODIGO_UNIDADE_MEDIDA",
                                   "DATA_SALDO",
                                   "DOCUMENTO",
                                   "OPERACAO",
                                   "ESPECIE",
                                   "CODIGO_ALMOXARIFADO",
                                   "ALMOXARIFADO",
                                   "ESTOQUE_ANTERIOR",
                                   "ESTOQUE_ATUAL",
                                   "QUANTIDADE",
                                   "VALOR_UNITARIO",
                                   "CODIGO_EMPRESA",
                                   "TOTAL",
                                   "TOTAL_QUANTIDADE",
                                   "TOTAL_NOTAS",
                                   "ORIGEM",
                                   "VALOR_ESTOQUE",
                                   "VALOR_TOTAL_ESTOQUE"}));
    const QStringList first = rows[1].toVariant().toStringList();
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^2024-\\d\\d-\\d\\d$")).match(first[4]).hasMatch())
        << qPrintable(first[4]);
    // The closing line has the total rounded to cents, while the CSV may carry more places.
    // Rounding moves a value by half a cent at most, hence 0.005.
    EXPECT_NEAR(first[20].toDouble(), total, 0.005);

    const QJsonArray balances = readBack(QStringLiteral("csv"), saldos, &error)["rows"].toArray();
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    EXPECT_EQ(balances[0].toVariant().toStringList(),
              (QStringList{"CODIGO_ALMOXARIFADO", "CODIGO_MATERIAL", "SALDO_ANTERIOR_QTD",
                           "SALDO_ANTERIOR_VALOR", "ENTRADAS_QTD", "ENTRADAS_VALOR", "SAIDAS_QTD",
                           "SAIDAS_VALOR", "SALDO_ATUAL_QTD", "SALDO_ATUAL_VALOR"}));

    const QJsonArray sheets = readBack(QStringLiteral("xlsx"), book, &error)["sheets"].toArray();
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    ASSERT_EQ(sheets.size(), 3);
    const QJsonObject lines = sheets[0].toObject();
    const QJsonObject blocks = sheets[1].toObject();
    EXPECT_EQ(lines["name"].toString(), QStringLiteral("Movimentação"));
    // The frozen pane is named by the first cell that scrolls: A2 keeps row 1, the header, in
    // view.
    EXPECT_EQ(lines["frozen"].toString(), QStringLiteral("A2"));
    // The filter covers fourteen columns, A to N, and the header with every detail line: 10 detail
    // lines give A1:N11.
    EXPECT_EQ(lines["autofilter"].toString(), QStringLiteral("A1:N%1").arg(details + 1));
    const QJsonObject cells = lines["cells"].toObject();
    EXPECT_TRUE(cells["A1"].toObject()["bold"].toBool());
    // A workbook stores a date as a plain number, so only the cell's format makes it show as a
    // day.
    EXPECT_EQ(cells["F2"].toObject()["fmt"].toString(), QStringLiteral("dd/mm/yyyy"));
    // Type n is a number. The same figure stored as text would look right on screen but would not
    // add up in a formula.
    EXPECT_EQ(cells["K2"].toObject()["t"].toString(), QStringLiteral("n"));
    EXPECT_EQ(cells["K2"].toObject()["fmt"].toString(), QStringLiteral("#,##0.00;-#,##0.00"));
    // The part after the semicolon is for negatives: -1.5 shows as (1.500) in this column, while
    // the K column above writes its negatives with a minus sign.
    EXPECT_EQ(cells["M2"].toObject()["fmt"].toString(), QStringLiteral("#,##0.000;(#,##0.000)"));

    // Saldos: a row per block (the same figures as the balances CSV), a bold row per warehouse
    // and the total stock value last.
    EXPECT_EQ(blocks["name"].toString(), QStringLiteral("Saldos"));
    const QJsonObject saldosCells = blocks["cells"].toObject();
    // Every figure is a decimal at its places (quantities four, values two or more: never a binary
    // artefact such as 3569.6999999999994), and the sheet's cell holds that very number.
    const QRegularExpression quantityText(QStringLiteral("^-?\\d+\\.\\d{4}$"));
    const QRegularExpression valueText(QStringLiteral("^-?\\d+\\.\\d{2,10}$"));
    // Row 0 is the header, so the blocks start at 1.
    for (qsizetype b = 1; b < balances.size(); ++b) {
        const QStringList figures = balances[b].toVariant().toStringList();
        ASSERT_EQ(figures.size(), 10);
        // Columns 0 and 1 are the warehouse and material codes. After them quantity and value
        // alternate, so an even index is a quantity and an odd one a value: 2 is
        // SALDO_ANTERIOR_QTD, 3 is SALDO_ANTERIOR_VALOR.
        for (int i = 2; i < 10; ++i)
            EXPECT_TRUE((i % 2 == 0 ? quantityText : valueText).match(figures[i]).hasMatch())
                << "row " << b << ": " << qPrintable(figures.join(QLatin1Char(',')));
    }
    const QStringList firstBlock = balances[1].toVariant().toStringList();
    // The sheet's columns D to K hold the CSV's columns 2 to 9 in the same order, so D2 is set
    // against firstBlock[2] and K2 against firstBlock[9]. The comparison is exact because both
    // sides are parsed from decimal text.
    const char* figureColumns = "DEFGHIJK";
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(saldosCells[QStringLiteral("%1%2").arg(QLatin1Char(figureColumns[i])).arg(2)]
                      .toObject()["v"]
                      .toString()
                      .toDouble(),
                  firstBlock[i + 2].toDouble())
            << figureColumns[i];
    int warehouseRows = 0;
    int lastRow = 0;
    // The keys are cell addresses and come in text order, where C10 stands before C2, so the last
    // row has to be searched for as a maximum. Dropping one character leaves the row number: C12
    // gives 12. That holds only for single-letter columns; AA12 would leave A12, which reads as 0.
    for (auto it = saldosCells.begin(); it != saldosCells.end(); ++it) {
        const int row = it.key().mid(1).toInt();
        lastRow = std::max(lastRow, row);
        if (it.key().startsWith(QLatin1Char('C')) &&
            it.value().toObject()["v"].toString().startsWith(QStringLiteral("Totais ")))
            ++warehouseRows;
    }
    EXPECT_GT(warehouseRows, 0);
    // The header, one row per block, one per warehouse and the final total: 12 blocks in 3
    // warehouses end at row 1 + 12 + 3 + 1 = 17. A blank or repeated row would move the end.
    EXPECT_EQ(lastRow, 1 + (balances.size() - 1) + warehouseRows + 1);
    EXPECT_EQ(saldosCells[QStringLiteral("C%1").arg(lastRow)].toObject()["v"].toString(),
              QStringLiteral("Valor Total"));
    EXPECT_TRUE(saldosCells[QStringLiteral("C%1").arg(lastRow)].toObject()["bold"].toBool());
    EXPECT_NEAR(
        saldosCells[QStringLiteral("M%1").arg(lastRow)].toObject()["v"].toString().toDouble(),
        total, 0.005);

    // Gráfico: a row per warehouse with the sums of its blocks' closing, entries and exits
    // values, and a column chart drawn from exactly those cells.
    const QJsonObject grafico = sheets[2].toObject();
    EXPECT_EQ(grafico["name"].toString(), QStringLiteral("Gráfico"));
    const QJsonObject graficoCells = grafico["cells"].toObject();
    // A cell that is not there reads as 0, because an absent JSON value becomes an empty string
    // and then a zero.
    const auto number = [](const QJsonObject& sheetCells, const QString& cell) {
        return sheetCells[cell].toObject()["v"].toString().toDouble();
    };
    // Keyed by the code as a number, so the CSV and the sheet need not write it the same way.
    std::map<double, std::array<double, 3>> sums; // warehouse -> closing, entries, exits
    for (qsizetype b = 1; b < balances.size(); ++b) {
        const QStringList figures = balances[b].toVariant().toStringList();
        auto& sum = sums[figures[0].toDouble()];
        // Only the value columns are summed: 9 is SALDO_ATUAL_VALOR, 5 ENTRADAS_VALOR and 7
        // SAIDAS_VALOR. Their order in the array is the order of the sheet's columns C, D and E.
        sum[0] += figures[9].toDouble();
        sum[1] += figures[5].toDouble();
        sum[2] += figures[7].toDouble();
    }
    // Counted before the loop below, whose lookup with operator[] adds an entry of zeros for a
    // code the CSV does not have. Such a code then shows up as wrong sums and leaves this count
    // alone.
    const int warehouses = static_cast<int>(sums.size());
    ASSERT_EQ(warehouses, warehouseRows);
    for (int row = 2; row < 2 + warehouses; ++row) {
        const auto& sum = sums[number(graficoCells, QStringLiteral("A%1").arg(row))];
        // i picks the column as well as the sum: 0 is C, closing; 1 is D, entries; 2 is E, exits.
        // The data starts in row 2, under the header.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(number(graficoCells, QStringLiteral("%1%2").arg(QChar(u'C' + i)).arg(row)),
                        sum[static_cast<std::size_t>(i)], 0.005)
                << "row " << row;
    }
    const QJsonArray charts = grafico["charts"].toArray();
    ASSERT_EQ(charts.size(), 1);
    const QJsonObject chart = charts[0].toObject();
    EXPECT_EQ(chart["kind"].toString(), QStringLiteral("barChart"));
    EXPECT_EQ(chart["title"].toString(), QStringLiteral("Estoque por almoxarifado"));
    const QJsonArray series = chart["series"].toArray();
    ASSERT_EQ(series.size(), 3);
    // A reference names the sheet, quoted or not as the writer chose.
    const auto reference = [](const QJsonObject& s, const char* key) {
        return s[QLatin1String(key)].toString().remove(u'\'');
    };
    // Series i is drawn from column C + i: its name is the header cell, its values are the rows
    // below, and all three share the categories in column B. With 3 warehouses the first series
    // reads C1 for its name, B2 to B4 for the categories and C2 to C4 for the values.
    for (int i = 0; i < 3; ++i) {
        const QJsonObject s = series[i].toObject();
        const QChar column(u'C' + i);
        EXPECT_EQ(reference(s, "name"), QStringLiteral("Gráfico!$%1$1").arg(column));
        EXPECT_EQ(reference(s, "categories"),
                  QStringLiteral("Gráfico!$B$2:$B$%1").arg(warehouses + 1));
        EXPECT_EQ(reference(s, "values"),
                  QStringLiteral("Gráfico!$%1$2:$%1$%2").arg(column).arg(warehouses + 1));
    }
}

// Where the system names no locale (a fresh machine), the user's language gives the figures
// their separators; a named locale or the override variables still decide.
TEST(KorvaReportTest, FiguresFollowTheUsersLanguageWhereTheSystemNamesNoLocale) {
    const QString folder = freshFolder(QStringLiteral("language"));
    const QString pdf = folder + QStringLiteral("/relatorio.pdf");
    // Both patterns ask for at least one thousands group, so 1.234,56 matches only this one and
    // 1,234.56 only the next. A smaller figure such as 12,50 matches neither, so the period must
    // hold an amount of a thousand or more.
    const QRegularExpression brazilian(QStringLiteral("\\b\\d{1,3}(\\.\\d{3})+,\\d\\d\\b"));
    const QRegularExpression american(QStringLiteral("\\b\\d{1,3}(,\\d{3})+\\.\\d\\d\\b"));
    struct Case {
        const char* what;
        QStringList environment;
        const QRegularExpression* expected;
        const QRegularExpression* absent;
    };
    // LC_ALL outranks LC_NUMERIC, which outranks LANG, so all three are listed along with the
    // program's own two variables. One left over from the machine running the tests could decide
    // the result. Each case appends its own setting after these names.
    const QStringList noLocale = {QStringLiteral("LC_ALL"), QStringLiteral("LC_NUMERIC"),
                                  QStringLiteral("LANG"), QStringLiteral("KORVA_DECIMAL_SEPARATOR"),
                                  QStringLiteral("KORVA_THOUSAND_SEPARATOR")};
    const Case cases[] = {
        {"no locale", noLocale, &brazilian, &american},
        {"C", noLocale + QStringList{QStringLiteral("LANG=C")}, &brazilian, &american},
        {"C.UTF-8", noLocale + QStringList{QStringLiteral("LC_ALL=C.UTF-8")}, &brazilian,
         &american},
        {"a named locale", noLocale + QStringList{QStringLiteral("LANG=en_US.UTF-8")}, &american,
         &brazilian},
        {"the overrides",
         noLocale + QStringList{QStringLiteral("KORVA_DECIMAL_SEPARATOR=."),
                                QStringLiteral("KORVA_THOUSAND_SEPARATOR=,")},
         &american, &brazilian},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun run =
            runKorvaReport({QStringLiteral("--database"), demoDatabase(), QStringLiteral("--from"),
                            QStringLiteral("01/03/2024"), QStringLiteral("--to"),
                            QStringLiteral("31/03/2024"), QStringLiteral("--output"), pdf},
                           c.environment);
        // Every case writes to the same path. Going on after a failed run would read the PDF of
        // the case before it and could pass on old figures.
        ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
        QProcess text;
        // The final "-" sends the text to standard output instead of a file, and -layout keeps the
        // figures of a line together as they stand on the page.
        text.start(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        ASSERT_TRUE(text.waitForFinished(60000));
        const QString pages = QString::fromUtf8(text.readAllStandardOutput());
        EXPECT_TRUE(c.expected->match(pages).hasMatch()) << qPrintable(pages.left(2000));
        // One figure in the other style is enough to fail, so a report that mixes the two is
        // caught even though the expected style was found.
        EXPECT_FALSE(c.absent->match(pages).hasMatch())
            << qPrintable(c.absent->match(pages).captured());
    }
}

// A period without movements still writes the report's blank page, and says why it is blank.
TEST(KorvaReportTest, AnEmptyResultWritesTheBlankPageAndSaysSo) {
    const QString folder = freshFolder(QStringLiteral("empty"));
    const QString pdf = folder + QStringLiteral("/relatorio.pdf");
    // The period lies in 2030, for which the demo data has no movements. An empty result is a
    // success here: status 0, a message on standard output and a file.
    const ProgramRun run =
        runKorvaReport({QStringLiteral("--database"), demoDatabase(), QStringLiteral("--from"),
                        QStringLiteral("01/01/2030"), QStringLiteral("--to"),
                        QStringLiteral("31/01/2030"), QStringLiteral("--output"), pdf});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_TRUE(run.out.contains(
        QStringLiteral("no movements from 01/01/2030 to 31/01/2030 for the filters given")))
        << qPrintable(run.out);
    EXPECT_TRUE(run.out.contains(QStringLiteral("0 detail lines"))) << qPrintable(run.out);
    EXPECT_EQ(filesIn(folder), QStringList{QStringLiteral("relatorio.pdf")});
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A PDF starts with these five bytes, so this tells a real document from an empty or cut-off
    // file.
    EXPECT_TRUE(file.read(5) == "%PDF-");
}

// A missing or unreadable file gives an empty array, the same as an empty file. Callers compare
// with text that is not empty, so a lost file still fails their check.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because a fatal assertion of GoogleTest can only leave a function that returns
// nothing. It ends this helper and not the calling test. The content reaches the disk when the
// QFile is destroyed on return.
void writeContent(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// On a disk that fills up no output is reported as written, however much of it got in: the
// run fails with the system's reason in the user's language, naming the file, the previous
// file stays, and no temporary file is left.
TEST(KorvaReportTest, AFullDiskFailsTheRunAndKeepsThePreviousFile) {
    const QString folder = freshFolder(QStringLiteral("full-disk"));
    const QString disk = folder + QStringLiteral("/disk");
    // The small disk is set up on this folder, so the folder has to exist first.
    QDir().mkpath(disk);
    korva::test::SmallDisk small(disk, "256k");
    if (!small.mounted())
        GTEST_SKIP() << "no disk of the test's own: " << small.reason().constData();
    // A folder outside the small disk, for the PDF of the balances case: that file has room
    // enough, so only the balances can fail.
    const QString other = freshFolder(QStringLiteral("full-disk-other"));
    struct Case {
        const char* what;
        QString output;
        QString balances;
        // The file on the small disk that holds the old content before the run and must still hold
        // it afterwards.
        QString keeps;
        std::vector<int> roomsKiB; // each below the file's size (the balances: about 41 KiB)
    };
    const Case cases[] = {
        {"PDF",
         disk + QStringLiteral("/relatorio.pdf"),
         {},
         disk + QStringLiteral("/relatorio.pdf"),
         {4, 20, 36, 100}},
        {"workbook",
         disk + QStringLiteral("/relatorio.xlsx"),
         {},
         disk + QStringLiteral("/relatorio.xlsx"),
         {4, 20, 36, 100}},
        {"CSV",
         disk + QStringLiteral("/relatorio.csv"),
         {},
         disk + QStringLiteral("/relatorio.csv"),
         {4, 20, 36, 100}},
        {"balances",
         other + QStringLiteral("/relatorio.pdf"),
         disk + QStringLiteral("/saldos.csv"),
         disk + QStringLiteral("/saldos.csv"),
         {4, 20, 36}},
    };
    for (const Case& c : cases) {
        for (const int room : c.roomsKiB) {
            SCOPED_TRACE(std::string(c.what) + ", room " + std::to_string(room) + " KiB");
            // The filler of the round before still takes up the disk, so it goes first to let the
            // previous file be written.
            QFile::remove(disk + QStringLiteral("/filler"));
            // Written before the filler so that its 4 KiB page is secured. With a room of 20 the
            // filler then takes 232 KiB, and 4 + 232 + 20 makes up the 256.
            writeContent(c.keeps, "the previous good file");
            // The disk's 256 KiB less the previous file's page and the room.
            writeContent(disk + QStringLiteral("/filler"), QByteArray((252 - room) * 1024, 'x'));
            QStringList arguments = {QStringLiteral("--database"), demoDatabase(),
                                     QStringLiteral("--from"),     QStringLiteral("01/01/2024"),
                                     QStringLiteral("--to"),       QStringLiteral("31/12/2024"),
                                     QStringLiteral("--output"),   c.output};
            if (!c.balances.isEmpty())
                arguments << QStringLiteral("--balances") << c.balances;
            const ProgramRun run = runKorvaReport(arguments);
            // Status 1 is a run that failed on valid input; status 2 is kept for input that is
            // refused.
            EXPECT_EQ(run.exitCode, 1) << qPrintable(run.out) << qPrintable(run.err);
            EXPECT_TRUE(run.out.isEmpty()) << qPrintable(run.out);
            // In the demo user's language, naming the file as the user named it.
            EXPECT_TRUE(run.err.contains(QStringLiteral("Não foi possível gravar %1: ")
                                             .arg(c.balances.isEmpty() ? c.output : c.balances)))
                << qPrintable(run.err);
            EXPECT_TRUE(run.err.contains(QStringLiteral("Não há mais espaço no dispositivo")))
                << qPrintable(run.err);
            EXPECT_EQ(contentOf(c.keeps), QByteArray("the previous good file"));
            // The previous file and the filler are all that may be on the disk. A temporary file
            // left over would also take space from the next round.
            EXPECT_EQ(filesIn(disk),
                      (QStringList{QStringLiteral("filler"), QFileInfo(c.keeps).fileName()}))
                << "no temporary file left";
            // The next case keeps a file of another name, and the listing above allows only one
            // beside the filler.
            QFile::remove(c.keeps);
        }
    }
    // In the balances case the PDF could be written in full, yet it must not appear either: the
    // outputs of a run are put in place together or not at all.
    EXPECT_TRUE(filesIn(other).isEmpty()) << "nothing put in place when one file failed";
}

// Interrupted, a run writes nothing, leaves nothing and says so, in the run's language: the
// user's once the module runs, korva-report's own before; a run killed outright leaves its
// temporary file, which the next run in that folder removes.
TEST(KorvaReportTest, AnInterruptedRunLeavesNothingBehind) {
    const QString folder = freshFolder(QStringLiteral("interrupted"));
    const QString pdf = folder + QStringLiteral("/relatorio.pdf");
    const QStringList arguments = {QStringLiteral("--database"), demoDatabase(),
                                   QStringLiteral("--from"),     QStringLiteral("01/01/2024"),
                                   QStringLiteral("--to"),       QStringLiteral("31/12/2024"),
                                   QStringLiteral("--output"),   pdf};
    struct Interrupted {
        int status;
        QString err;
    };
    // Runs korva-report until its temporary file shows (when `writing`, until the module's own
    // shows beside it: the module runs, in its user's language), then sends `signal`.
    const auto interrupt = [&](int signal, bool writing) {
        QProcess process;
        process.setProcessEnvironment(korvaReportEnvironment());
        process.start(QStringLiteral(KORVA_REPORT_PROGRAM), arguments);
        EXPECT_TRUE(process.waitForStarted());
        QElapsedTimer waited;
        waited.start();
        // Checks about every millisecond and stops when the files show, the run ends or a minute
        // has passed. Counting files works only if the folder is empty at the start, so every call
        // depends on the one before having left nothing.
        while (waited.elapsed() < 60000 && process.state() == QProcess::Running &&
               filesIn(folder).size() < (writing ? 2 : 1))
            process.waitForFinished(1);
        QString err;
        // Never kill(0): a run already over has no id, and 0 would be the test's own group.
        if (process.state() == QProcess::Running && process.processId() > 0)
            ::kill(static_cast<pid_t>(process.processId()), signal);
        // Waits for the end of the process, so that its last message is in standard error and its
        // files are settled before the caller looks.
        process.waitForFinished(60000);
        err += QString::fromUtf8(process.readAllStandardError());
        // A run that handles the signal ends normally and gives its own exit code. One killed by
        // it has no such code, so the number a shell would show is formed here: SIGKILL is 9 and
        // gives 137.
        return Interrupted{
            process.exitStatus() == QProcess::NormalExit ? process.exitCode() : 128 + signal, err};
    };
    // Sent while both temporary files exist, so each of the three signals has to clean up after
    // the program and after the module.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        const Interrupted run = interrupt(signal, true);
        EXPECT_EQ(run.status, 128 + signal);
        EXPECT_TRUE(run.err.endsWith(
            QStringLiteral("korva-report: interrompido; nenhum arquivo foi gravado\n")))
            << qPrintable(run.err);
        EXPECT_TRUE(filesIn(folder).isEmpty()) << qPrintable(filesIn(folder).join(u' '));
    }
    // Sent as soon as one temporary file shows. The module may or may not have started by the time
    // the signal arrives, so the message is accepted in either language.
    const Interrupted early = interrupt(SIGTERM, false);
    EXPECT_EQ(early.status, 128 + SIGTERM);
    EXPECT_TRUE(
        early.err.endsWith(QStringLiteral("korva-report: interrupted; nothing was written\n")) ||
        early.err.endsWith(
            QStringLiteral("korva-report: interrompido; nenhum arquivo foi gravado\n")))
        << qPrintable(early.err);
    EXPECT_TRUE(filesIn(folder).isEmpty()) << qPrintable(filesIn(folder).join(u' '));

    // SIGKILL cannot be handled, so the run gets no chance to tidy up. This comes last because its
    // leftover would upset the file count of another interrupted run.
    EXPECT_EQ(interrupt(SIGKILL, false).status, 128 + SIGKILL);
    ASSERT_FALSE(filesIn(folder).isEmpty()) << "killed outright, it could not clean up";
    // What stays must be recognisable as temporary: a file under the report's final name would
    // pass for a finished one.
    for (const QString& left : filesIn(folder))
        EXPECT_TRUE(left.contains(QStringLiteral(".korva"))) << qPrintable(left);

    // Uses the same arguments and so the same folder, where the leftover of the killed run still
    // lies.
    const ProgramRun next = runKorvaReport(arguments);
    ASSERT_EQ(next.exitCode, 0) << qPrintable(next.err);
    EXPECT_EQ(filesIn(folder), QStringList{QStringLiteral("relatorio.pdf")})
        << "the next run removed the stale temporary file";
}

// A file name that is not UTF-8 cannot be kept as it was given: refused, nothing written.
TEST(KorvaReportTest, ANameThatIsNotUtf8IsRefused) {
    const QString folder = freshFolder(QStringLiteral("not-utf8"));
    // QProcess passes its arguments as UTF-8: the shell puts the raw byte in.
    QProcess process;
    process.setProcessEnvironment(korvaReportEnvironment());
    // After -c and the script, sh numbers the arguments from $0: the program, the database and the
    // start of the path. printf writes the octal byte 377, which is 0xFF and occurs nowhere in
    // valid UTF-8, so the name ends in that byte and .csv. exec replaces the shell with
    // korva-report, so the exit code and the messages are the program's own.
    process.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"),
                   QStringLiteral("exec \"$0\" --database \"$1\" --from 01/01/2024 --to 31/01/2024 "
                                  "--output \"$2$(printf '\\377').csv\""),
                   QStringLiteral(KORVA_REPORT_PROGRAM), demoDatabase(),
                   folder + QStringLiteral("/relat")});
    ASSERT_TRUE(process.waitForFinished(120000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 2) << qPrintable(err);
    EXPECT_TRUE(err.startsWith(QStringLiteral("korva-report: --output is not valid UTF-8")))
        << qPrintable(err);
    EXPECT_TRUE(filesIn(folder).isEmpty()) << qPrintable(filesIn(folder).join(u' '));
}

// A scheduled run: the period by its word, the file named by the period's days, and nothing
// said when all goes well (the journal keeps failures only).
TEST(KorvaReportTest, AQuietScheduledRunNamesItsFileByThePeriodAndSaysNothing) {
    const QString folder = freshFolder(QStringLiteral("scheduled"));
    // No shell stands in between, so {from} and {to} reach korva-report as typed and are filled in
    // by the program.
    const ProgramRun run = runKorvaReport({QStringLiteral("--database"), demoDatabase(),
                                           QStringLiteral("--period"), QStringLiteral("last-month"),
                                           QStringLiteral("--quiet"), QStringLiteral("--output"),
                                           folder + QStringLiteral("/relatorio-{from}-{to}.pdf")});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_TRUE(run.out.isEmpty()) << qPrintable(run.out);
    EXPECT_TRUE(run.err.isEmpty()) << qPrintable(run.err);
    // Last month is worked out from the first day of this one: a month back is its first day, a
    // day back its last. On 15 March 2024 that gives relatorio-2024-02-01-2024-02-29.pdf. In
    // January the same steps lead to December of the year before.
    const QDate month(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    EXPECT_EQ(filesIn(folder), QStringList{QStringLiteral("relatorio-%1-%2.pdf")
                                               .arg(month.addMonths(-1).toString(Qt::ISODate),
                                                    month.addDays(-1).toString(Qt::ISODate))});
}

// Help that was asked for is a success, so it comes with status 0 on standard output, where it can
// be piped, and needs no database or period.
TEST(KorvaReportTest, HelpGoesToStandardOutput) {
    const ProgramRun run = runKorvaReport({QStringLiteral("--help")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("usage: korva-report")));
}

} // namespace
} // namespace korva::batch::test
