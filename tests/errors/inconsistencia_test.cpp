// The accounting inconsistency window: its rows, footer, header texts, report pages and printing.
#include "errors/processar_contabilizacao_inconsistencia.h"
#include "platform/grid/data_grid.h"
#include "platform/report/devices.h"
#include "platform/rtl/formatting.h"
#include "platform/ui/speed_button.h"
#include "session/routines.h"
#include "tests/errors/errors_fixture.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QtTest/QTest>

namespace korva::test {
namespace {

// A printer dialog that prints to a PDF file instead of a printer.
class PrintToFileService : public ui::ScriptedMessageService {
public:
    QString file;
    bool runPrintDialog(QPrinter& printer, bool allowPageRange,
                        const QStringList& fileTypes) override {
        // Lets the scripted service record the call, which printDialogCount() reports later. Its
        // answer is ignored, because this service accepts the dialog every time.
        ScriptedMessageService::runPrintDialog(printer, allowPageRange, fileTypes);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        return true;
    }
};

// Creates the output directory when needed; mkpath() also succeeds when it already exists.
QString outputPath(const QString& name) {
    QDir().mkpath(QStringLiteral(KORVA_TEST_OUTPUT_DIR));
    return QDir(QStringLiteral(KORVA_TEST_OUTPUT_DIR)).filePath(name);
}

class InconsistenciaTest : public ErrorsFixture {
protected:
    void SetUp() override {
        // The base class saves the original settings here, so the separators set below are undone
        // by its TearDown() as well.
        ErrorsFixture::SetUp();
        rtl::FormatSettings settings = rtl::formatSettings();
        settings.decimalSeparator = u',';
        settings.thousandSeparator = u'.';
        rtl::setFormatSettings(settings);
    }
    void TearDown() override {
        // Cleared before the base class releases the application, so the global does not keep
        // pointing to a window of a finished test.
        F_ProcessarContabilizacaoInconsistencia = nullptr;
        ErrorsFixture::TearDown();
    }
    TF_ProcessarContabilizacaoInconsistencia& create() {
        // The type of the window follows from the global passed in, which createForm() also fills.
        return *app->createForm(F_ProcessarContabilizacaoInconsistencia);
    }
    QString cell(TF_ProcessarContabilizacaoInconsistencia& window, int row, int column) {
        QAbstractItemModel* model = window.grid()->model();
        return model->data(model->index(row, column)).toString();
    }
};

TEST_F(InconsistenciaTest, TheGridListsTheRowsByDateThenSpeciesWithACountInItsFooter) {
    // 260 letters and the four characters of " fim" make 264. The expected grid text stops at 250,
    // so the ending must be missing there.
    const QString longText = QString(260, u'a') + QStringLiteral(" fim");
    // Inserted out of order on purpose: 04/03 has to come first, and within 05/03 NFE comes before
    // REQ although REQ was inserted earlier.
    leaveInconsistencies({
        {1, "05/03/2024", 12, "REQ", "1001", QStringLiteral("Saída sem objeto de custo")},
        {7, "05/03/2024", 9, "NFE", "77", longText},
        {1, "04/03/2024", 3, "TRA", "5", QStringLiteral("Família sem conta de estoque")},
    });
    auto& window = create();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Inconsistências Contábeis"));
    EXPECT_EQ(window.size(), QSize(885, 560));
    EXPECT_FALSE(window.isVisible()) << "created, not shown";

    QAbstractItemModel* model = window.grid()->model();
    const QStringList captions{QStringLiteral("Empresa"),   QStringLiteral("Data"),
                               QStringLiteral("Chave"),     QStringLiteral("Espécie"),
                               QStringLiteral("Documento"), QStringLiteral("Descrição")};
    // Covers the first five columns only; the width of the description column is not checked.
    const int widths[] = {76, 74, 69, 126, 146};
    // The loop below indexes captions by column, so a wrong count has to end the test here.
    ASSERT_EQ(model->columnCount(), captions.size());
    EXPECT_EQ(window.grid()->horizontalHeader()->defaultAlignment(), Qt::AlignCenter);
    for (int c = 0; c < captions.size(); ++c) {
        EXPECT_EQ(model->headerData(c, Qt::Horizontal).toString(), captions[c]);
        if (c < 5) {
            EXPECT_EQ(window.grid()->columnWidth(c), widths[c]) << c;
        }
    }
    ASSERT_EQ(model->rowCount(), 3);
    const QStringList expected[] = {
        {QStringLiteral("1"), QStringLiteral("04/03/2024"), QStringLiteral("3"),
         QStringLiteral("TRA"), QStringLiteral("5"),
         QStringLiteral("Família sem conta de estoque")},
        {QStringLiteral("7"), QStringLiteral("05/03/2024"), QStringLiteral("9"),
         QStringLiteral("NFE"), QStringLiteral("77"), longText.left(250)},
        {QStringLiteral("1"), QStringLiteral("05/03/2024"), QStringLiteral("12"),
         QStringLiteral("REQ"), QStringLiteral("1001"),
         QStringLiteral("Saída sem objeto de custo")},
    };
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < captions.size(); ++c)
            EXPECT_EQ(cell(window, r, c), expected[r][c]) << r << "," << c;
    EXPECT_EQ(window.footerText(), QStringLiteral("Total:3"));

    // The checks are done by now. The window is enlarged and saved as an image for viewing, and
    // nothing is compared with it.
    window.resize(1100, 600);
    window.show();
    window.grab().save(outputPath(QStringLiteral("inconsistencias.png")));
}

TEST_F(InconsistenciaTest, TheFooterCountFollowsEveryOpening) {
    struct Case {
        int rows;
        const char* footer;
    };
    auto& window = create();
    // Carries on from case to case, so each one adds only the missing rows: none, then 1, then 999
    // to reach 1000. It also serves as CHAVE, which therefore runs from 0 to 999 without repeats.
    int left = 0;
    // The dot in Total:1.000 is the thousand separator chosen in SetUp().
    for (const Case& c : {Case{0, "Total:0"}, Case{1, "Total:1"}, Case{1000, "Total:1.000"}}) {
        std::vector<InconsistencyRow> rows;
        for (; left < c.rows; ++left)
            rows.push_back({1, "01/02/2024", left, "NFE", "1", QStringLiteral("x")});
        leaveInconsistencies(rows);
        // The window was created before these rows existed, so the query has to run again for the
        // footer to count them.
        window.Q_Inconsistencia.close();
        window.Q_Inconsistencia.open();
        EXPECT_EQ(window.footerText(), QString::fromLatin1(c.footer));
    }
}

TEST_F(InconsistenciaTest, HeaderTextsNameTheCompanyAndTheServerDateTwice) {
    auto& window = create();
    EXPECT_EQ(window.empresaContabil(), QStringLiteral("INDúSTRIA LTDA"));
    // The expected day comes from the server, as the window's does, and not from the local clock.
    // The period starts and ends on that same day.
    const QString today = rtl::formatDateTime(QStringLiteral("dd/mm/yyyy"), DataServidor());
    EXPECT_EQ(window.periodoContabil(), today + QStringLiteral(" a ") + today);
}

TEST_F(InconsistenciaTest, TheReportPrintsEveryRowWholeUnderItsHeader) {
    QString longText;
    // Builds palavra0 to palavra39, so the first and last words show later whether the text was
    // cut at either end.
    for (int i = 0; i < 40; ++i)
        longText += QStringLiteral("palavra%1 ").arg(i);
    longText = longText.trimmed();
    std::vector<InconsistencyRow> rows;
    // Only the first row gets the long text. 120 rows are enough to fill more than one page, which
    // the header checks need.
    for (int i = 0; i < 120; ++i)
        rows.push_back({1, "05/03/2024", 100 + i, "NFE", "9",
                        i == 0 ? longText : QStringLiteral("Família sem conta")});
    leaveInconsistencies(rows);
    auto& window = create();
    window.generateReport();
    const report::PageCache& pages = window.Relatorio.pages();
    // With a single page the loop below would not show that the header is repeated.
    ASSERT_GE(pages.pageCount(), 2);
    int details = 0;
    for (int p = 0; p < pages.pageCount(); ++p) {
        const QStringList texts = pages.texts(p);
        EXPECT_TRUE(texts.contains(QStringLiteral("Relação Inconsistências Contabilização"))) << p;
        EXPECT_TRUE(texts.contains(QStringLiteral("INDúSTRIA LTDA"))) << p;
        EXPECT_TRUE(texts.contains(window.periodoContabil())) << p;
        EXPECT_TRUE(texts.contains(QStringLiteral("Descrição"))) << p;
        // Pages are indexed from 0 but numbered from 1 in print.
        EXPECT_TRUE(texts.contains(QString::number(p + 1))) << "page number on page " << p;
        EXPECT_TRUE(texts.contains(QStringLiteral("Korva - Sistemas Corporativos - RB"))) << p;
        // Each row prints its species once, so the sum over the pages is the number of rows. A row
        // lost or repeated at a page break would move it away from 120.
        details += static_cast<int>(texts.filter(QStringLiteral("NFE")).size());
    }
    EXPECT_EQ(details, 120);
    // The long description prints whole, wrapped over several lines.
    const QString firstPage = pages.texts(0).join(u' ');
    EXPECT_TRUE(firstPage.contains(QStringLiteral("palavra0")));
    EXPECT_TRUE(firstPage.contains(QStringLiteral("palavra39")));
    // More than one text piece on the page holds a word of the description, which shows that it
    // was broken into lines.
    EXPECT_GT(pages.texts(0).filter(QStringLiteral("palavra")).size(), 1);
    report::writePdf(pages, outputPath(QStringLiteral("inconsistencias.pdf")));
    report::writePng(pages, 0, outputPath(QStringLiteral("inconsistencias-1.png")));
}

TEST_F(InconsistenciaTest, ImprimePrintsThroughThePrinterDialogAndSairCloses) {
    leaveInconsistencies({{1, "05/03/2024", 1, "NFE", "1", QStringLiteral("Família sem conta")}});
    auto printing = std::make_unique<PrintToFileService>();
    printing->file = outputPath(QStringLiteral("inconsistencias-impressas.pdf"));
    // A file from an earlier run would satisfy the size check below even if nothing had been
    // printed.
    QFile::remove(printing->file);
    // Kept for the checks, because the move below empties printing. This service takes the place
    // of the one in messages, so the rest of the test asks service instead.
    PrintToFileService* service = printing.get();
    app->setMessageService(std::move(printing));
    auto& window = create();
    window.component<ui::SpeedButton>(QStringLiteral("B_Imprime"))->click();
    EXPECT_EQ(service->printDialogCount(), 1);
    EXPECT_GT(QFileInfo(service->file).size(), 0);
    EXPECT_TRUE(service->messages().empty());

    // The same window is shown twice, so the first closing must leave it usable for the second.
    for (const char* way : {"B_Sair", "Esc"}) {
        SCOPED_TRACE(way);
        bool closed = false;
        // Queued before showModal(), which runs it while the window is shown. The callback returns
        // None, so it is the button or action that has to hide the window. As closed starts out
        // false, the check after showModal() also fails if the callback never ran.
        service->queueModal([&](ui::Form& form) {
            // Triggers the action itself; no key press is sent.
            if (QByteArray(way) == "Esc")
                form.component<QAction>(QStringLiteral("Sair1"))->trigger();
            else
                form.component<ui::SpeedButton>(QStringLiteral("B_Sair"))->click();
            closed = !form.isVisible();
            return ui::ModalResult::None;
        });
        window.showModal();
        EXPECT_TRUE(closed);
    }
}

} // namespace
} // namespace korva::test
