// The movement report run: hand-worked pages, shading, logo, preview, print and PDF.
#include "tests/report_movement/movement_fixture.h"

#include "platform/data/query.h"
#include "platform/report/devices.h"
#include "platform/report/report.h"
#include "platform/report/viewer.h"
#include "platform/rtl/errors.h"
#include "platform/ui/code_edit.h"
#include "platform/ui/speed_button.h"
#include "print/num_edit.h"
#include "print/preview.h"
#include "report_movement/movement_statements.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <array>

namespace korva::test {
namespace {

using Line = std::array<const char*, 10>; // a detail line's texts, left to right
using Block = std::array<const char*, 8>; // quantities, then values: before, in, out, closing

// March 2024, all warehouses, materials, families and groups.
const std::vector<Line> allLines = {
    {"04/03/2024", "E", "NFE", "N3", "1", "Fornecedora Alfa Ltda", "20,00", "20,00", "3,000",
     "60,00"},
    {"10/03/2024", "S", "REQ", "R3", "1", "Manutenção predial", "5,00", "15,00", "3,000", "15,00"},
    // A transfer shows its own warehouse as origin.
    {"07/03/2024", "S", "TRA", "T1", "1", "Almox Central", "30,00", "70,00", "2,000", "60,00"},
    // Two materials named PARAFUSO interleave by date.
    {"05/03/2024", "S", "REQ", "R1", "1", "Manutenção predial", "25,00", "-15,00", "1,500",
     "37,50"},
    {"06/03/2024", "E", "AJU", "A1", "1", "Ajuste de inventário - entrada", "5,00", "5,00", "4,000",
     "20,00"},
    {"08/03/2024", "E", "AJU", "A2", "1", "Ajuste de inventário - entrada", "3,00", "-12,00",
     "2,000", "6,00"},
    {"09/03/2024", "S", "REQ", "R2", "1", "Manutenção predial", "2,00", "3,00", "4,000", "8,00"},
    {"12/03/2024", "E", "NFE", "N4", "2", "Fornecedora Alfa Ltda", "5,00", "5,00", "4,200",
     "21,00"},
    {"07/03/2024", "E", "TRM", "T1", "2", "Almox Obra", "30,00", "30,00", "2,000", "60,00"},
    {"14/03/2024", "E", "AJU", "A3", "2", "Ajuste de inventário - entrada", "2,00", "2,00", "5,000",
     "10,00"},
};

// Blocks in footer order with the check box on: the closing figures come from the stock and
// the average cost at the final date. Material 10 costs 3,30 on 31/03 ((15 × 3 + 5 × 4,20) /
// 20); material 30 closes at -12 × 2,00 = -24,00, printed as 0,00.
const Block w1m10 = {"0,00", "20,00", "5,00", "15,00", "0,00", "60,00", "15,00", "49,50"};
// Closing value is closing stock times average cost, 70 × 2,00 = 140,00. The opening 100,00 is
// February's note; the exit of 30,00 is the transfer to warehouse 2.
const Block w1m20 = {"100,00", "0,00", "30,00", "70,00", "200,00", "0,00", "60,00", "140,00"};
// The stock closes at 10 + 3 - 25 = -12. The quantity is printed with its sign, while the negative
// value is printed as 0,00.
const Block w1m30 = {"10,00", "3,00", "25,00", "-12,00", "15,00", "6,00", "37,50", "0,00"};
const Block w1m40 = {"0,00", "5,00", "2,00", "3,00", "0,00", "20,00", "8,00", "12,00"};
// The average cost belongs to the material and not to the warehouse: 5 pieces close at 3,30 each,
// 16,50, although they came in at 4,20.
const Block w2m10 = {"0,00", "5,00", "0,00", "5,00", "0,00", "21,00", "0,00", "16,50"};
const Block w2m20 = {"0,00", "30,00", "0,00", "30,00", "0,00", "60,00", "0,00", "60,00"};
const Block w2m50 = {"0,00", "2,00", "0,00", "2,00", "0,00", "10,00", "0,00", "10,00"};

// Unchecked: the columns' arithmetic (material 10: 0 + 60 - 15 = 45; material 30:
// 15 + 6 - 37,50 = -16,50, printed as 0,00 while the quantity keeps its sign).
Block withValue(Block block, const char* value) {
    // The block was passed by value, so the shared constant keeps its own closing value. Index 7
    // is the last figure, the closing value.
    block[7] = value;
    return block;
}

/// Where `line` starts in `texts` at or after `from`; -1 when it is not there.
qsizetype find(const QStringList& texts, const std::vector<QString>& line, qsizetype from) {
    // Compares the whole line with a window that slides one text at a time. The bound keeps the
    // window inside the list, so a line longer than the remaining texts gives -1 without any
    // access.
    for (qsizetype i = from; i + static_cast<qsizetype>(line.size()) <= texts.size(); ++i) {
        bool same = true;
        for (std::size_t k = 0; same && k < line.size(); ++k)
            same = texts.at(i + static_cast<qsizetype>(k)) == line[k];
        if (same)
            return i;
    }
    return -1;
}

// The size is a template parameter so that lines of 10 and blocks of 8 texts share it. The
// literals hold accents and are read as UTF-8.
template <std::size_t N> std::vector<QString> strings(const std::array<const char*, N>& a) {
    std::vector<QString> out;
    for (const char* s : a)
        out.push_back(QString::fromUtf8(s));
    return out;
}

/// The detail lines must appear in this order.
void expectLines(const QStringList& texts, const std::vector<Line>& lines) {
    // Each search starts just after the start of the previous match, so the order is enforced and
    // a line cannot match the same place twice. Other texts may stand in between, and additional
    // detail lines go unnoticed; the totals and blocks cover those.
    qsizetype at = 0;
    for (const Line& line : lines) {
        const qsizetype found = find(texts, strings(line), at);
        // A failure returns from this helper only, and the calling test goes on. The message names
        // the line by its date and document.
        ASSERT_GE(found, 0) << "line " << line[0] << " " << line[3] << " missing or out of order";
        at = found + 1;
    }
}

/// The eight figures of every material block, in print order.
std::vector<Block> blocksOf(const QStringList& texts, std::vector<QByteArray>& storage) {
    // The blocks hold pointers into the byte arrays in `storage`, which is why the caller supplies
    // it: it must live, unchanged, for as long as the blocks are used.
    std::vector<Block> blocks;
    storage.clear();
    storage.reserve(texts.size());
    // The loop looks 3 texts back and 10 ahead, and its limits keep both inside the list. A report
    // without blocks gives an empty vector.
    for (qsizetype i = 3; i + 10 < texts.size(); ++i) {
        // A block is recognised by two captions, "Saldo Anterior" three texts before "Saldo
        // Atual". The material header's caption ends in a colon and so does not match.
        if (texts.at(i) != QStringLiteral("Saldo Atual") ||
            texts.at(i - 3) != QStringLiteral("Saldo Anterior"))
            continue;
        Block b{};
        for (int k = 0; k < 8; ++k) {
            // The figures begin three texts after "Saldo Atual"; the two texts between are
            // skipped. k = 0 to 3 are the quantities and 4 to 7 the values, the order of Block.
            storage.push_back(texts.at(i + 3 + k).toUtf8());
            b[static_cast<std::size_t>(k)] = storage.back().constData();
        }
        blocks.push_back(b);
    }
    return blocks;
}

void expectBlocks(const QStringList& texts, const std::vector<Block>& expected) {
    std::vector<QByteArray> storage;
    const std::vector<Block> blocks = blocksOf(texts, storage);
    // The sizes must agree before the loop indexes `expected`, so this check ends the helper when
    // they differ.
    ASSERT_EQ(blocks.size(), expected.size());
    // Both sides are turned into strings first, since comparing two Blocks directly would compare
    // pointers and not their text.
    for (std::size_t i = 0; i < blocks.size(); ++i)
        EXPECT_EQ(strings(blocks[i]), strings(expected[i])) << "block " << i;
}

/// The text right after `caption` (a label and its figure), counted over the whole report.
QStringList after(const QStringList& texts, const QString& caption, int count = 1) {
    // A caption too close to the end to have `count` texts after it is ignored. Several texts are
    // joined with a bar, so a total line reads "90,00|206,50" and can be compared as one string.
    QStringList found;
    for (qsizetype i = 0; i + count < texts.size(); ++i)
        if (texts.at(i) == caption)
            found << texts.mid(i + 1, count).join(u'|');
    return found;
}

using ReportRunTest = MovementWindowTest;

TEST_F(ReportRunTest, APreviewPrintsTheHandWorkedLinesBlocksAndTotals) {
    // March has movements on both sides of it: February's notes give the opening balances of
    // materials 20 and 30, and the exit of 2 April must stay out of every figure.
    setPeriod(QStringLiteral("01/03/2024"), QStringLiteral("31/03/2024"));
    // The time printed in the page footer is fixed, so the test can compare it literally further
    // down.
    window->ppReport1().setPrintTime(rtl::DateTime::fromDate(2024, 4, 1));
    recordedStatements().clear();
    int pages = 0;
    // The page count is taken inside the script because the preview form no longer exists once
    // preview() returns.
    preview([&](TF_Preview& p) { pages = p.viewer()->pageCount(); });
    EXPECT_EQ(pages, 2);
    EXPECT_TRUE(recordedSql().contains(movementReportStatement())); // the one copy is sent
    EXPECT_FALSE(window->Q_Relatorio().active());                   // closed after the preview
    EXPECT_TRUE(F_Preview.isNull());

    const QStringList texts = reportTexts();
    for (const char* filter :
         {"01/03/2024 a 31/03/2024", "0 - < todas > ", "0 - < todas >", "- < todos >"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(filter))) << filter;
    expectLines(texts, allLines);
    // The lines of materials 30 and 40 alternate by date, 5, 6, 8 and 9 March, so each gets two
    // blocks. Both blocks of a material show the figures of the whole period, not a part for each
    // stretch of lines.
    expectBlocks(texts, {w1m10, w1m20, w1m30, w1m40, w1m30, w1m40, w2m10, w2m20, w2m50});
    // Warehouse totals by warehouse code, and the summary's stock value (49,50 + 140 - 24 + 12
    // + 16,50 + 60 + 10).
    const QStringList warehouses = after(texts, QStringLiteral("Almoxarifado:"), 2);
    // Only the pairs that name a warehouse are kept from the matches of the caption.
    EXPECT_EQ(warehouses.filter(QStringLiteral("Almox")),
              (QStringList{"1|Almox Central", "2|Almox Obra"}));
    // Entries and exits are added up alike, without a sign. Warehouse 1 has 20 + 5 + 30 + 25 + 5 +
    // 3 + 2 = 90 and warehouse 2 has 5 + 30 + 2 = 37; the values are summed in the same way.
    EXPECT_EQ(after(texts, QStringLiteral("Totais"), 2),
              (QStringList{"90,00|206,50", "37,00|91,00"}));
    // Each material counts once per warehouse even where its block is printed twice, and material
    // 30 enters with its real -24,00 and not with the printed 0,00.
    EXPECT_EQ(after(texts, QStringLiteral("Valor Total")), QStringList{"264,00"});
    // Material headers: a new one at every change of code, so PARAFUSO twice each.
    const QStringList materials =
        after(texts, QStringLiteral("Material:"), 6).filter(QStringLiteral("Und:"));
    EXPECT_EQ(materials.first(), QStringLiteral("10|ARRUELA LISA|Und:|UN|Saldo Anterior:|0,00"));
    EXPECT_EQ(materials.filter(QStringLiteral("PARAFUSO")),
              (QStringList{"30|PARAFUSO|Und:|UN|Saldo Anterior:|10,00",
                           "40|PARAFUSO|Und:|UN|Saldo Anterior:|0,00",
                           "30|PARAFUSO|Und:|UN|Saldo Anterior:|10,00",
                           "40|PARAFUSO|Und:|UN|Saldo Anterior:|0,00"}));
    // The page footer on both pages, with the printing time.
    EXPECT_EQ(after(texts, QStringLiteral("Emissão")),
              (QStringList{"01/04/2024 00:00:00", "01/04/2024 00:00:00"}));
    EXPECT_EQ(texts.count(QStringLiteral("KORVA - Sistemas Corporativos")), 2);

    // For a person to look at: the pages and the window, in the build tree.
    QDir output(QStringLiteral(KORVA_TEST_OUTPUT_DIR));
    output.mkpath(QStringLiteral("."));
    for (int i = 0; i < pages; ++i)
        report::writePng(window->ppReport1().pages(), i,
                         output.filePath(QStringLiteral("movement_page%1.png").arg(i + 1)));
    window->grab().save(output.filePath(QStringLiteral("movement_window.png")));
}

TEST_F(ReportRunTest, WithoutTheCheckBoxTheClosingFiguresAreTheColumnsArithmetic) {
    setPeriod(QStringLiteral("01/03/2024"), QStringLiteral("31/03/2024"));
    control<QCheckBox>("ckbCustoMedio")->setChecked(false);
    preview();
    const QStringList texts = reportTexts();
    // Only material 10 changes, because its two purchase prices make the average cost differ from
    // the prices of its lines: 45,00 and 21,00 replace 49,50 and 16,50.
    expectBlocks(texts, {withValue(w1m10, "45,00"), w1m20, w1m30, w1m40, w1m30, w1m40,
                         withValue(w2m10, "21,00"), w2m20, w2m50});
    // The stock value does not follow the check box. Adding up the columns' arithmetic, with
    // -16,50 for material 30, would give 271,50.
    EXPECT_EQ(after(texts, QStringLiteral("Valor Total")), QStringList{"264,00"});
}

TEST_F(ReportRunTest, ExitsOnlyListExitsWhileTheBlocksKeepThePeriodsEntries) {
    setPeriod(QStringLiteral("01/03/2024"), QStringLiteral("31/03/2024"));
    control<QRadioButton>("RB_Saidas")->setChecked(true);
    preview();
    const QStringList texts = reportTexts();
    // The running balance starts at the opening balance and counts only the listed exits: material
    // 10 goes from 0 to -5,00, and material 40 from 0 to -2,00, although both had entries in
    // March.
    expectLines(texts, {{"10/03/2024", "S", "REQ", "R3", "1", "Manutenção predial", "5,00", "-5,00",
                         "3,000", "15,00"},
                        {"07/03/2024", "S", "TRA", "T1", "1", "Almox Central", "30,00", "70,00",
                         "2,000", "60,00"},
                        {"05/03/2024", "S", "REQ", "R1", "1", "Manutenção predial", "25,00",
                         "-15,00", "1,500", "37,50"},
                        {"09/03/2024", "S", "REQ", "R2", "1", "Manutenção predial", "2,00", "-2,00",
                         "4,000", "8,00"}});
    EXPECT_FALSE(texts.contains(QStringLiteral("NFE")));
    // With the entries gone, materials 30 and 40 no longer alternate, so each has one block. The
    // figures are the same as in the full report, entries included.
    expectBlocks(texts, {w1m10, w1m20, w1m30, w1m40});
    EXPECT_EQ(after(texts, QStringLiteral("Totais"), 2), QStringList{"62,00|120,50"});
    // Warehouse 2 has no exits in March and drops out: 49,50 + 140 - 24 + 12 = 177,50.
    EXPECT_EQ(after(texts, QStringLiteral("Valor Total")), QStringList{"177,50"});
}

TEST_F(ReportRunTest, FiltersReachTheHeaderAndTheQuery) {
    setPeriod(QStringLiteral("01/03/2024"), QStringLiteral("31/03/2024"));
    // The codes are typed and left with Tab so that the edits' exit handling runs; the header
    // texts checked below need the names that belong to the codes.
    typeInto("Edit_Almoxarifado", QStringLiteral("1"));
    typeInto("Edit_Familia", QStringLiteral("1"));
    setMemo(QStringLiteral("12"));
    control<QRadioButton>("RB_Entradas")->setChecked(true);
    preview();
    QStringList texts = reportTexts();
    for (const char* filter : {"1 - Almox Central", "1 - Elétricos", "12", "0 - < todas > "})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(filter))) << filter;
    // Group 12, entries, warehouse 1: the entries of materials 10, 40 and 30, whose running
    // balances count entries only.
    expectLines(texts, {allLines[0],
                        allLines[4],
                        {"08/03/2024", "E", "AJU", "A2", "1", "Ajuste de inventário - entrada",
                         "3,00", "13,00", "2,000", "6,00"}});
    EXPECT_FALSE(texts.contains(QStringLiteral("CABO FLEXIVEL")));
    // The three entries give 20 + 5 + 3 = 28 pieces and 60 + 20 + 6 = 86 in value.
    EXPECT_EQ(after(texts, QStringLiteral("Totais"), 2), QStringList{"28,00|86,00"});

    // A material filter: its own family, all groups.
    typeInto("Edit_Material", QStringLiteral("20"));
    control<QRadioButton>("RB_Todos")->setChecked(true);
    preview();
    texts = reportTexts();
    // contains() on a string list compares whole texts, so the trailing space is part of what is
    // expected.
    EXPECT_TRUE(texts.contains(QStringLiteral("20 - CABO FLEXIVEL ")));
    expectLines(texts, {allLines[2]});
    // The warehouse filter from the first run still applies, so the transfer's entry in warehouse
    // 2 does not appear.
    expectBlocks(texts, {w1m20});
}

TEST_F(ReportRunTest, ShadingAlternatesFromAPlainFirstLineInEveryRun) {
    setPeriod(QStringLiteral("01/03/2024"), QStringLiteral("31/03/2024"));
    // Reads the first page only, so it depends on all ten March lines fitting there.
    const auto shadedDates = [this] {
        // The dates of the detail lines under a shading rectangle.
        QStringList dates;
        const report::PageCache& pages = window->ppReport1().pages();
        const report::Page& page = pages.page(0);
        for (const report::PageItem& shade : page.items) {
            // Picks out the shading by its fill and a height of at most 4, which leaves other
            // rectangles on the page aside.
            if (shade.kind != report::ItemKind::Rect || qRed(shade.fill) != 235 || shade.h > 4.0f)
                continue;
            // Page items are not linked to each other, so the line is found by position: a text at
            // the same height, within 0.01, and at the left edge, where the date stands.
            for (const report::PageItem& item : page.items)
                if (item.kind == report::ItemKind::Text && std::abs(item.y - shade.y) < 0.01f &&
                    item.x < 10)
                    dates << pages.text(page, item);
        }
        return dates;
    };
    // These are the second, fourth, sixth, eighth and tenth of the lines in `allLines`. If the
    // phase carried over wrongly between runs, the other five dates would appear.
    const QStringList expected = {"10/03/2024", "05/03/2024", "08/03/2024", "12/03/2024",
                                  "14/03/2024"};
    preview();
    EXPECT_EQ(shadedDates(), expected);
    EXPECT_EQ(window->movimento().x, 1); // ten lines: back to the plain phase
    messages->queuePrintDialog(false);   // a print run generates too, and shades the same way
    print();
    EXPECT_EQ(shadedDates(), expected);
    preview();
    EXPECT_EQ(shadedDates(), expected);
}

TEST_F(ReportRunTest, TheLogoIsFetchedOnceForTheWindowsLife) {
    // The logo has to be stored before the first run, since the window fetches it once. TearDown
    // removes it again.
    setLogo(1, smallBitmap());
    setPeriod(QStringLiteral("01/03/2024"), QStringLiteral("31/03/2024"));
    recordedStatements().clear();
    preview();
    preview();
    // Two previews ran since the record was cleared, so a single SELECT shows that the second one
    // reused the image.
    EXPECT_EQ(recordedSql().filter(QStringLiteral("SELECT LOGOTIPO")).size(), 1);
    const report::PageCache& pages = window->ppReport1().pages();
    int images = 0;
    for (const report::PageItem& item : pages.page(0).items)
        images += item.kind == report::ItemKind::Image ? 1 : 0;
    EXPECT_EQ(images, 1);
}

TEST_F(ReportRunTest, AnEmptyResultGivesABlankReportWithoutBlocks) {
    // A period before the ledger's first movement, so the query returns no rows.
    setPeriod(QStringLiteral("01/01/2023"), QStringLiteral("31/01/2023"));
    recordedStatements().clear();
    preview();
    EXPECT_GE(window->ppReport1().pages().pageCount(), 1);
    std::vector<QByteArray> storage;
    EXPECT_TRUE(blocksOf(reportTexts(), storage).empty());
    // Without a material there is nothing to look up, so no opening balance may be asked for.
    EXPECT_TRUE(recordedSql().filter(QStringLiteral("SALDO_ANTERIOR(:MATERIAL")).isEmpty());
}

TEST_F(ReportRunTest, AFailureWhileGeneratingIsShownAndThePreviewStillLetsGo) {
    setPeriod(QStringLiteral("01/03/2024"), QStringLiteral("31/03/2024"));
    // The error is raised from a band's print event, which happens in the middle of generating.
    // The handler stays set on the report, so the print further down fails in the same way.
    window->ppReport1().setBeforePrint(QStringLiteral("ppGroupFooterBand2"), [] {
        throw rtl::Error(QStringLiteral("ORA-00600: falha de teste"));
    });
    preview();
    // The list is compared as a whole, so the error must be shown exactly once and with its own
    // text.
    EXPECT_EQ(takeMessages(), QStringList{QStringLiteral("ORA-00600: falha de teste")});
    EXPECT_TRUE(F_Preview.isNull());
    EXPECT_FALSE(window->Q_Relatorio().active());
    EXPECT_FALSE(window->botaoClicado()); // the next click runs again

    print(); // fails while generating, before the printer dialog
    EXPECT_EQ(takeMessages(), QStringList{QStringLiteral("ORA-00600: falha de teste")});
    EXPECT_EQ(messages->printDialogCount(), 0);
}

TEST_F(ReportRunTest, ThePreviewPagesThroughAReportOfSeveralPages) {
    setPeriod(QStringLiteral("01/06/2024"), QStringLiteral("30/06/2024"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("preview.pdf"));
    // The path is set directly because this print starts from the preview's own button and not
    // through print().
    messages->pdfPath = pdf;
    preview([&](TF_Preview& p) {
        report::Viewer* v = p.viewer();
        // Three pages are the least for which page 2 is neither the first nor the last, so each
        // jump below really changes the page. On a failure the script returns early and the
        // preview still closes.
        ASSERT_GE(v->pageCount(), 3);
        const int last = v->pageCount();
        p.findChild<ui::SpeedButton*>(QStringLiteral("SpeedButton6"))->click();
        EXPECT_EQ(v->absolutePageNo(), last);
        EXPECT_EQ(p.pageEdit()->value(), last);
        QTest::keyClick(p.pageEdit(), Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(v->absolutePageNo(), 1);
        // The old number is selected so that the typed one replaces it; without this the digit
        // would be added to it.
        p.pageEdit()->selectAll();
        QTest::keyClicks(p.pageEdit(), QStringLiteral("2"));
        QTest::keyClick(p.pageEdit(), Qt::Key_Return);
        EXPECT_EQ(v->absolutePageNo(), 2);
        p.findChild<ui::SpeedButton*>(QStringLiteral("B_Imprime"))->click();
    });
    EXPECT_EQ(messages->printDialogCount(), 1);
    EXPECT_TRUE(QFile::exists(pdf));
    const QStringList texts = reportTexts();
    EXPECT_EQ(texts.count(QStringLiteral("Movimentação de Materiais")),
              window->ppReport1().pages().pageCount()); // the header on every page
    // 100 entries of 2 and 100 exits of 1 from an opening balance of 0.
    EXPECT_EQ(after(texts, QStringLiteral("Totais"), 2), QStringList{"300,00|300,00"});
}

TEST_F(ReportRunTest, PrintGoesThroughThePrinterDialogAndKeepsTheQueryOpen) {
    setPeriod(QStringLiteral("01/03/2024"), QStringLiteral("31/03/2024"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    // The first dialog is refused, which must leave no file behind. The pages have been made by
    // then and the query stays open, unlike after a preview.
    messages->queuePrintDialog(false);
    print(pdf);
    EXPECT_EQ(messages->printDialogCount(), 1);
    EXPECT_FALSE(QFile::exists(pdf)); // cancelled
    EXPECT_TRUE(window->Q_Relatorio().active());

    // The query is still open from the refused run, so this also checks that a changed filter
    // takes effect on the next print.
    control<QRadioButton>("RB_Entradas")->setChecked(true);
    print(pdf);
    EXPECT_EQ(messages->printDialogCount(), 2);
    // The rest of the test reads the file, so there is no point in going on without it.
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_TRUE(window->Q_Relatorio().active());
    EXPECT_TRUE(messages->modalRuns().empty()); // no preview

    QProcess p;
    // The final dash sends the extracted text to standard output. The test needs the pdftotext
    // program on the machine; if it cannot be started, waitForFinished returns false and the test
    // fails.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished());
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* expected : {"Movimentação de Materiais", "Fornecedora Alfa Ltda", "Totais",
                                 // entries only: 49,50 - 24 + 12 + 16,50 + 60 + 10
                                 "Valor Total", "124,00", "KORVA - Sistemas Corporativos"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    // This cost object is the counterpart of the REQ exits alone, so its name would betray an exit
    // in the file.
    EXPECT_FALSE(text.contains(QStringLiteral("Manutenção predial"))); // entries only
}

// The pages are made under a progress window: it names the page being made, and "Cancelar"
// stops before the printer dialog, with nothing printed; the next print works.
TEST_F(ReportRunTest, PrintMakesThePagesUnderAProgressWindowThatCanStopThem) {
    setPeriod(QStringLiteral("01/03/2024"), QStringLiteral("31/03/2024"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    // The cancel is queued before the print and hits the first progress window, the one for making
    // the pages, so the printer dialog is never reached.
    messages->queueProgressCancel();
    print(pdf);
    EXPECT_EQ(messages->printDialogCount(), 0);
    EXPECT_FALSE(QFile::exists(pdf));

    // Clears the texts of the stopped run, so the progress text checked below must come from the
    // complete one.
    messages->clearRecord();
    print(pdf);
    EXPECT_EQ(messages->printDialogCount(), 1);
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_TRUE(messages->progressTexts().contains(
        QStringLiteral("Gerando a página %1…").arg(window->ppReport1().pages().pageCount())));
}

// Writing the file goes on under a progress window too; "Cancelar" there leaves no file of any
// kind, not even a temporary one, and the window prints again.
TEST_F(ReportRunTest, ACancelledWriteLeavesNoFile) {
    // The whole year includes the 200 movements of June, which makes a report of several pages to
    // write.
    setPeriod(QStringLiteral("01/01/2024"), QStringLiteral("31/12/2024"));
    QTemporaryDir dir;
    // The three names differ in their suffix, so the cancelled write is tried for each kind of
    // file.
    for (const char* name : {"report.pdf", "report.xlsx", "report.csv"}) {
        SCOPED_TRACE(name);
        const QString file = dir.filePath(QString::fromLatin1(name));
        messages->clearRecord();
        // The two answers are used up in order: the first lets the pages be made and the second
        // stops the writing. The other way round, the run would end before the printer dialog.
        messages->queueProgressRun();    // the pages are made
        messages->queueProgressCancel(); // the write is stopped
        print(file);
        EXPECT_EQ(messages->printDialogCount(), 1);
        // Hidden files are listed too, so a temporary file whose name starts with a dot would also
        // be found.
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        ASSERT_FALSE(messages->progressTexts().isEmpty());
        // The last progress text shows where the run stopped: in the writing, not in the making of
        // the pages.
        EXPECT_TRUE(messages->progressTexts().back().startsWith(QStringLiteral("Gravando")))
            << qPrintable(messages->progressTexts().back());
        EXPECT_TRUE(messages->messages().empty()) << "a cancel is no error";
    }
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    // The same window and a path whose write was cancelled before; with no cancel queued, the file
    // must now be complete enough to exist.
    print(pdf);
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_TRUE(messages->progressTexts().contains(
        QStringLiteral("Gravando a página 1 de %1…").arg(window->ppReport1().pages().pageCount())));
}

} // namespace
} // namespace korva::test
