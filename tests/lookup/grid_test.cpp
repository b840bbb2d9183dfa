// The grid layer over a query: model, check-box column, cell colours, footer, texts.
#include "platform/grid/data_grid.h"
#include "platform/grid/grid_texts.h"
#include "tests/lookup/lookup_fixture.h"

#include <QHeaderView>
#include <QtTest/QTest>

namespace korva::test {
namespace {

using grid::Column;
using grid::DataGrid;

// Gives each test a grid on a query over the warehouse table that is still closed, so that a test
// can set columns or change the SQL before opening it. The column numbers used in the tests follow
// the SELECT: 0 is SEL, 1 the code, 2 the name and 3 ATIVO.
class GridTest : public LookupTest {
protected:
    void SetUp() override {
        LookupTest::SetUp();
        query = std::make_unique<data::Query>();
        query->setDatabaseName(QStringLiteral("Data_Base"));
        query->setCachedUpdates(true);
        // SEL is a constant 0 and not a table column, which gives the check-box tests a mark that
        // starts out unchecked.
        query->addSql(QStringLiteral("SELECT 0 SEL, CODIGO_ALMOXARIFADO, NOME, ATIVO FROM "
                                     "KORVA_MAT.ALMOXARIFADO ORDER BY CODIGO_ALMOXARIFADO"));
        view = std::make_unique<DataGrid>();
        view->resize(400, 200);
        view->setQuery(query.get());
    }
    void TearDown() override {
        // The grid goes before the query it shows, and both go before the base class takes down
        // what they run on.
        view.reset();
        query.reset();
        LookupTest::TearDown();
    }

    QModelIndex cell(int row, int column) { return view->model()->index(row, column); }

    std::unique_ptr<data::Query> query;
    std::unique_ptr<DataGrid> view;
};

TEST_F(GridTest, AutomaticColumnsFollowTheQueryAndReadItsRowsInPlace) {
    EXPECT_EQ(view->model()->columnCount(), 0) << "closed: no columns";
    query->open();
    ASSERT_EQ(view->model()->rowCount(), 4);
    ASSERT_EQ(view->model()->columnCount(), 4);
    EXPECT_EQ(view->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("NOME"));
    EXPECT_EQ(cell(2, 2).data().toString(), QStringLiteral("ALMOXARIFADO ANTIGO"));
    EXPECT_EQ(cell(0, 1).data().toString(), QStringLiteral("10"));
    EXPECT_EQ(view->fieldName(3), QStringLiteral("ATIVO"));
    query->close();
    EXPECT_EQ(view->model()->rowCount(), 0);
}

TEST_F(GridTest, TheCurrentRowAndTheQueryRecordFollowEachOther) {
    query->open();
    EXPECT_EQ(view->currentRow(), 0);
    // Records count from 1 and grid rows from 0, so record 3 is row 2, and row 1 below is record
    // 2.
    query->moveTo(3);
    EXPECT_EQ(view->currentRow(), 2);
    view->setCurrentIndex(cell(1, 2));
    EXPECT_EQ(query->recNo(), 2);
    EXPECT_EQ(query->fieldByName(QStringLiteral("NOME")).asString(),
              QStringLiteral("ALMOXARIFADO DE OBRAS"));
}

TEST_F(GridTest, FixedColumnsBindFieldsByNameAndHiddenOnesStillCarryThem) {
    Column sel;
    // Written in lower case on purpose: it still has to bind to the field SEL.
    sel.fieldName = QStringLiteral("sel");
    sel.checkBox = true;
    // An empty caption that was set keeps the header blank. The next column sets none, so its
    // header shows the field name as written here, Nome.
    sel.caption = QString();
    Column name;
    name.fieldName = QStringLiteral("Nome");
    Column unbound;
    Column flag;
    flag.fieldName = QStringLiteral("ATIVO");
    flag.visible = false;
    view->setColumns({sel, name, unbound, flag});
    query->open();
    ASSERT_EQ(view->model()->columnCount(), 4);
    EXPECT_EQ(view->model()->headerData(0, Qt::Horizontal).toString(), QString());
    EXPECT_EQ(view->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nome"));
    EXPECT_EQ(cell(0, 2).data().toString(), QString()) << "a column without a field";
    EXPECT_TRUE(view->isColumnHidden(3));
    // Hidden columns have to stay readable, because a drawing handler can depend on them, as the
    // colour test below does.
    EXPECT_EQ(view->displayText(2, 3), QStringLiteral("0")) << "the hidden flag is readable";
    EXPECT_EQ(cell(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_FALSE(cell(0, 0).data(Qt::DisplayRole).isValid()) << "a check box shows no text";
}

TEST_F(GridTest, ACheckBoxClickPostsIntoTheCachedResultOnly) {
    Column sel;
    sel.fieldName = QStringLiteral("SEL");
    sel.checkBox = true;
    Column name;
    name.fieldName = QStringLiteral("NOME");
    view->setColumns({sel, name});
    query->open();
    view->show();
    // Cleared after the opening, so that the query's own SELECT does not count as traffic caused
    // by the click.
    recordedStatements().clear();
    // visualRect() gives viewport coordinates, which is why the click below is sent to the
    // viewport and not to the grid.
    const QRect box = view->visualRect(cell(1, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_EQ(cell(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(query->value(1, 0).toInt64(), 1);
    // The click also moves the query to the clicked row: row 1 is record 2.
    EXPECT_EQ(query->recNo(), 2);
    EXPECT_EQ(query->state(), data::Query::State::Browse) << "posted";
    EXPECT_TRUE(recordedStatements().isEmpty()) << "nothing goes to the server";

    // Without cached updates the query refuses, and the mark is not taken.
    query->close();
    query->setCachedUpdates(false);
    query->open();
    // Calls the model directly, so that the exception reaches the test without passing through
    // Qt's event handling.
    EXPECT_ANY_THROW(view->model()->setData(cell(0, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(query->value(0, 0).toInt64(), 0);
}

TEST_F(GridTest, CellColoursComeFromTheSelectedRowThenTheHandler) {
    query->open();
    view->setRowSelect(true);
    view->setSelectedRowColors(Qt::white, QColor(10, 36, 106));
    // Opening the query makes row 0 the current one, so this row takes the selected colours.
    grid::CellStyle selected = view->cellStyle(0, 2);
    EXPECT_TRUE(selected.selectedRow);
    EXPECT_EQ(selected.textColor, QColor(Qt::white));
    EXPECT_EQ(selected.background, QColor(10, 36, 106));
    EXPECT_FALSE(view->cellStyle(1, 2).selectedRow);

    // The handler receives a style that already holds the selection, so it can leave the selected
    // row alone. It reads ATIVO by its column number, 3, and only row 2 is checked for red.
    view->setCustomDrawCell([](const DataGrid& g, grid::CellStyle& style) {
        if (!style.selectedRow && g.displayText(style.row, 3) == QLatin1String("0"))
            style.textColor = Qt::red;
    });
    EXPECT_EQ(view->cellStyle(2, 1).textColor, QColor(Qt::red)) << "the inactive warehouse";
    EXPECT_NE(view->cellStyle(1, 1).textColor, QColor(Qt::red));
    // What is painted follows: the inactive row's text is red in the grabbed image.
    view->show();
    const QImage image = view->grab().toImage();
    // The grabbed image covers the whole grid with its header, while visualRect() counts from the
    // viewport, so the rectangle is shifted by the viewport's position.
    const QRect rect = view->visualRect(cell(2, 2)).translated(view->viewport()->pos());
    bool red = false;
    for (int x = rect.left(); x < rect.right() && !red; ++x)
        for (int y = rect.top(); y < rect.bottom() && !red; ++y) {
            const QColor c = image.pixelColor(x, y);
            // Smoothed letter edges mix with the background, so a clearly red pixel is enough and
            // an exact match is not required.
            red = c.red() > 180 && c.green() < 80 && c.blue() < 80;
        }
    EXPECT_TRUE(red);
}

TEST_F(GridTest, FooterSummariesUseTheDisplayPattern) {
    struct Case {
        const char* name;
        grid::Summary summary;
        QString text;
    };
    // The four codes add up to 100, so their average is 100 / 4 = 25. In a pattern the point
    // stands for the decimal separator in use, so 0.0 gives 25,0, and the comma in ,0 asks for
    // thousands grouping, which 100 is too small to show.
    const Case cases[] = {
        {"sum with a pattern",
         {1, grid::Summary::Kind::Sum, QStringLiteral("Total:,0")},
         QStringLiteral("Total:100")},
        {"count",
         {2, grid::Summary::Kind::Count, QStringLiteral("0 itens")},
         QStringLiteral("4 itens")},
        {"average",
         {1, grid::Summary::Kind::Average, QStringLiteral("0.0")},
         QStringLiteral("25,0")},
        {"max without pattern", {1, grid::Summary::Kind::Max, QString()}, QStringLiteral("40")},
        {"min", {3, grid::Summary::Kind::Min, QStringLiteral("0")}, QStringLiteral("0")},
    };
    query->open();
    view->setFooterVisible(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->setSummaries({c.summary});
        EXPECT_EQ(view->footerText(c.summary.column), c.text);
        // Looks at a column without a summary: column 0, or column 1 if the summary itself is on
        // 0.
        EXPECT_EQ(view->footerText(c.summary.column == 0 ? 1 : 0), QString());
    }
    // Thousands grouping in the pattern, on a larger figure.
    auto big = openQuery(QStringLiteral("SELECT 1234567 V FROM DUAL"));
    view->setQuery(big.get());
    view->setSummaries({{0, grid::Summary::Kind::Sum, QStringLiteral("Total:,0")}});
    EXPECT_EQ(view->footerText(0), QStringLiteral("Total:1.234.567"));
    // The query in big ends with this test, but the grid lives until TearDown(), so it has to let
    // go of it here.
    view->setQuery(nullptr);
}

TEST_F(GridTest, AnEmptyResultShowsTheTranslatedNoDataText) {
    query->clearSql();
    // The condition is never true, so the query opens with its column but without rows.
    query->addSql(QStringLiteral("SELECT NOME FROM KORVA_MAT.ALMOXARIFADO WHERE 1 = 0"));
    query->open();
    EXPECT_EQ(grid::text(grid::texts::noDataKey, grid::texts::noDataBuiltIn),
              QStringLiteral("<No data to display>"));
    // A provider answers for every key, so it hands back the built-in text for those it does not
    // translate.
    grid::setTextProvider([](const QString& key, const QString& builtIn) {
        return key == QLatin1String(grid::texts::noDataKey) ? QStringLiteral("<Sem dados>")
                                                            : builtIn;
    });
    EXPECT_EQ(grid::text(grid::texts::noDataKey, grid::texts::noDataBuiltIn),
              QStringLiteral("<Sem dados>"));
    view->show();
    (void)view->grab(); // paints the text without failing
    // The provider is shared by all grids, so it would still be in force in later tests.
    grid::setTextProvider({});
}

TEST_F(GridTest, DeferredStartUpAndShutDownRunInOrderAndOnce) {
    QStringList log;
    grid::registerUnit(
        QStringLiteral("A"), [&] { log << "start A"; }, [&] { log << "stop A"; });
    grid::registerUnit(
        QStringLiteral("B"), [&] { log << "start B"; }, [&] { log << "stop B"; });
    grid::startUp();
    // The second call must do nothing, since the log below holds each start once. The same goes
    // for the second shutDown().
    grid::startUp();
    EXPECT_TRUE(grid::startedUnits().contains(QStringLiteral("B")));
    grid::shutDown();
    grid::shutDown();
    // Units stop in the reverse order of their start.
    EXPECT_EQ(log, (QStringList{"start A", "start B", "stop B", "stop A"}));
    EXPECT_TRUE(grid::startedUnits().isEmpty());
    // Answers x to every key, so the built-in text can come back only if shutDown() removes the
    // provider.
    grid::setTextProvider([](const QString&, const QString&) { return QStringLiteral("x"); });
    grid::startUp();
    grid::shutDown();
    EXPECT_EQ(grid::text(grid::texts::noDataKey, grid::texts::noDataBuiltIn),
              QStringLiteral("<No data to display>"))
        << "the shut-down removes a module's translation";
}

TEST_F(GridTest, ALargeResultMakesNoWidgetPerRowAndFitsWidthsToTheRowsInView) {
    query->clearSql();
    // There is no join condition, so the rows multiply: 11 * 11 * 11 * 4 = 5324.
    query->addSql(QStringLiteral("SELECT A.CODIGO_MATERIAL, B.NOME, C.CODIGO_MATERIAL C3, "
                                 "D.NOME ALMOX FROM KORVA_MAT.MATERIAL A, KORVA_MAT.MATERIAL B, "
                                 "KORVA_MAT.MATERIAL C, KORVA_MAT.ALMOXARIFADO D"));
    query->open();
    ASSERT_EQ(view->model()->rowCount(), 11 * 11 * 11 * 4);
    // Counted before the grid is first shown and painted. A widget for each row would add
    // thousands afterwards.
    const int widgetsBefore = static_cast<int>(view->findChildren<QWidget*>().size());
    view->show();
    (void)view->grab();
    EXPECT_EQ(static_cast<int>(view->findChildren<QWidget*>().size()), widgetsBefore);
    EXPECT_LT(widgetsBefore, 40);
    EXPECT_GT(view->columnWidth(1), view->fontMetrics().horizontalAdvance(QStringLiteral("TUBO")))
        << "fitted to the names in view";
    view->setAutoWidth(true);
    EXPECT_EQ(view->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
}

} // namespace
} // namespace korva::test
