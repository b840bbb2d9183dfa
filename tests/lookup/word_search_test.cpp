// The word-search lookup dialogs TF_PesquisaGlobal2 and TF_PesquisaGlobal5: shared behaviour
// on both, then their differences.
#include "lookup/pesquisa_global2.h"
#include "lookup/pesquisa_global5.h"
#include "platform/grid/data_grid.h"
#include "platform/rtl/errors.h"
#include "platform/ui/speed_button.h"
#include "tests/lookup/lookup_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QtTest/QTest>
#include <functional>

namespace korva::test {
namespace {

// Checks two lookup dialogs that wrap the caller's statement in SELECT * FROM ( ... ) and add one
// marker line for the filter and one for the order; searches and title clicks edit the lines after
// those markers. The first tests loop over variants, which hides the different Open signatures,
// button names and option positions, and the later ones address each dialog directly. User actions
// are queued before the Open that runs them.
const QString warehouses =
    QStringLiteral("SELECT NOME, CODIGO_ALMOXARIFADO CODIGO FROM KORVA_MAT.ALMOXARIFADO");

/// One of the two dialogs behind a common face.
struct Variant {
    const char* name;
    std::function<WordSearchLookup*(ui::Application&)> make;
    /// Open with the common arguments (and no initial order).
    std::function<rtl::Variant(WordSearchLookup*, const QString&, int, int, int, pgStyle)> open;
    const char* searchButton;
    const char* contendo; // ComboBox2 position of "Contendo", 1-based
    // True where a search that leaves a single row accepts it and closes the dialog.
    bool acceptsOneRow;
};

const Variant variants[] = {
    {"TF_PesquisaGlobal2",
     [](ui::Application& app) -> WordSearchLookup* {
         return app.constructForm<TF_PesquisaGlobal2>();
     },
     [](WordSearchLookup* d, const QString& sql, int r, int f, int o, pgStyle s) {
         // The cast is unchecked: d must come from make of the same entry.
         return static_cast<TF_PesquisaGlobal2*>(d)->Open(sql, r, f, o, s);
     },
     "B_Pesquisa", "1", false},
    {"TF_PesquisaGlobal5",
     [](ui::Application& app) -> WordSearchLookup* {
         return app.constructForm<TF_PesquisaGlobal5>();
     },
     [](WordSearchLookup* d, const QString& sql, int r, int f, int o, pgStyle s) {
         // This Open takes one more argument, the initial order; a null QString means none.
         return static_cast<TF_PesquisaGlobal5*>(d)->Open(sql, r, f, o, s, QString());
     },
     "B_Localiza", "3", true},
};

class WordSearchTest : public LookupTest {
public:
    template <class T> T* child(WordSearchLookup* d, const char* name) {
        return d->findChild<T*>(QString::fromLatin1(name));
    }
    grid::DataGrid* grid(WordSearchLookup* d) { return child<grid::DataGrid>(d, "DBGrid1"); }
    // The marker line comes first in the result, so at(1) is the WHERE line once a search has run.
    QStringList tail(WordSearchLookup* d) {
        const QStringList sql = d->Query->sql();
        return sql.mid(sql.indexOf(QStringLiteral("/* Clausula WHERE */")));
    }
    void clickTitle(WordSearchLookup* d, int column) {
        QHeaderView* header = grid(d)->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, 5));
    }
    void search(WordSearchLookup* d, const QString& text) {
        child<QLineEdit>(d, "Word_Search")->setText(text);
        // F3 in the grid starts the search in both dialogs, whatever their search button is
        // called.
        pressKey(grid(d), Qt::Key_F3);
    }
};

// pgSingle hides the search area and leaves nothing after the two marker lines, so all four
// warehouses are listed. Row 3 holds key 30; rows in moveTo and the result column 2, CODIGO, both
// count from 1. The wrapped statement is still in Query after Open has closed it.
TEST_F(WordSearchTest, SingleStyleShowsTheWholeStatementAndReturnsTheCurrentKey) {
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        WordSearchLookup* d = v.make(*app);
        messages->queueModal([&](ui::Form&) {
            EXPECT_FALSE(child<QWidget>(d, "Panel1")->isVisible());
            EXPECT_FALSE(child<QWidget>(d, v.searchButton)->isVisible());
            EXPECT_EQ(d->Query->recordCount(), 4);
            const QStringList before = d->Query->sql();
            pressKey(grid(d), Qt::Key_F3);
            EXPECT_EQ(d->Query->sql(), before) << "F3 does nothing";
            d->Query->moveTo(3);
            pressKey(grid(d), Qt::Key_Return);
            return ui::ModalResult::None;
        });
        EXPECT_EQ(v.open(d, warehouses, 2, 1, 1, pgStyle::pgSingle).toInt64(), 30);
        EXPECT_FALSE(d->Query->active());
        EXPECT_EQ(d->Query->sql(),
                  (QStringList{QStringLiteral("SELECT * FROM ("), warehouses, QStringLiteral(")"),
                               QStringLiteral("/* Clausula WHERE */"),
                               QStringLiteral("/* Clausula ORDER BY */")}));
        // Cancel and Escape give Null.
        messages->queueModal([&](ui::Form&) {
            pressKey(grid(d), Qt::Key_Escape);
            return ui::ModalResult::None;
        });
        EXPECT_TRUE(v.open(d, warehouses, 2, 1, 1, pgStyle::pgSingle).isNull());
    }
}

// Filters, sorts and filters again in one showing. A new search replaces the WHERE line and keeps
// the order; a second click on the same title leaves it ascending. almox keeps three of the four
// rows, almoxarifado de only one, key 20, which the dialog with acceptsOneRow returns by itself.
TEST_F(WordSearchTest, SearchesAndTitleClicksEditTheStatementInPlace) {
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        WordSearchLookup* d = v.make(*app);
        messages->queueModal([&](ui::Form&) {
            EXPECT_EQ(child<QComboBox>(d, "ComboBox1")->currentText(), QStringLiteral("NOME"));
            EXPECT_EQ(child<QComboBox>(d, "ComboBox2")->currentText(), QStringLiteral("Contendo"));
            search(d, QStringLiteral("almox"));
            EXPECT_EQ(d->Query->recordCount(), 3);
            savePicture(d, QString::fromLatin1(v.name));
            clickTitle(d, 1);
            clickTitle(d, 1);
            const QStringList ordered{QStringLiteral("/* Clausula WHERE */"),
                                      QStringLiteral("WHERE Upper(\"NOME\") LIKE '%ALMOX%' "),
                                      QStringLiteral("/* Clausula ORDER BY */"),
                                      QStringLiteral("ORDER BY \"CODIGO\"")};
            EXPECT_EQ(tail(d), ordered) << "one ascending order line; the filter kept";
            search(d, QStringLiteral("almoxarifado de"));
            EXPECT_EQ(tail(d).last(), QStringLiteral("ORDER BY \"CODIGO\"")) << "order kept";
            EXPECT_EQ(tail(d).at(1),
                      QStringLiteral("WHERE Upper(\"NOME\") LIKE '%ALMOXARIFADO DE%' "));
            if (v.acceptsOneRow) {
                EXPECT_FALSE(d->isVisible()) << "one row accepted at once";
                return ui::ModalResult::None;
            }
            EXPECT_EQ(d->Query->recordCount(), 1);
            return ui::ModalResult::Cancel;
        });
        // Default field 1 selects NOME. Contendo is at position 1 in one dialog and 3 in the
        // other, so the number comes from the variant.
        const rtl::Variant result =
            v.open(d, warehouses, 2, 1, std::atoi(v.contendo), pgStyle::pgWordSearch);
        if (v.acceptsOneRow)
            EXPECT_EQ(result.toInt64(), 20);
        else
            EXPECT_TRUE(result.isNull());
    }
}

// A rejected statement fails in two ways. In Open it throws to the caller before anything is
// shown; from a search in the shown dialog it goes to the application's handler and the dialog
// stays. The second Open on the same object also shows that a failed one leaves it usable.
TEST_F(WordSearchTest, AStatementTheServerRejectsFailsOpenOrReachesTheHandlerWhenShown) {
    std::vector<QString> handled;
    app->setExceptionHandler([&](const std::exception& e) { handled.push_back(e.what()); });
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        WordSearchLookup* d = v.make(*app);
        // Drops the showing recorded for the previous variant; otherwise the check for an empty
        // modalRuns would fail on the second pass.
        messages->clearRecord();
        EXPECT_ANY_THROW(v.open(d, QStringLiteral("SELECT X FROM KORVA_MAT.NAO_EXISTE"), 1, 1, 1,
                                pgStyle::pgWordSearch));
        EXPECT_TRUE(messages->modalRuns().empty()) << "not shown";
        // The previous variant's search left an entry here, and the count of 1 below must come
        // from this search alone.
        handled.clear();
        messages->queueModal([&](ui::Form&) {
            child<QComboBox>(d, "ComboBox1")->setCurrentIndex(-1); // no column: "" is no name
            search(d, QStringLiteral("x"));
            EXPECT_EQ(handled.size(), 1u);
            EXPECT_EQ(grid(d)->model()->rowCount(), 0) << "an empty grid";
            EXPECT_EQ(tail(d).at(1), QStringLiteral("WHERE Upper(\"\") LIKE '%X%' "))
                << "the edited statement stays";
            EXPECT_TRUE(d->isVisible());
            return ui::ModalResult::Cancel;
        });
        v.open(d, warehouses, 2, 1, std::atoi(v.contendo), pgStyle::pgWordSearch);
    }
}

// In the first dialog Enter in ComboBox1 searches, finds one row for obras and moves to the grid
// without accepting it. In the second it takes the current row: x is typed but not searched for,
// and row 2 gives key 20.
TEST_F(WordSearchTest, EnterInTheSearchAreaSearchesInTheFirstAndAcceptsInTheSecond) {
    auto* g2 = app->constructForm<TF_PesquisaGlobal2>();
    messages->queueModal([&](ui::Form&) {
        child<QLineEdit>(g2, "Word_Search")->setText(QStringLiteral("obras"));
        pressKey(child<QComboBox>(g2, "ComboBox1"), Qt::Key_Return);
        EXPECT_EQ(g2->Query->recordCount(), 1);
        EXPECT_TRUE(g2->isVisible());
        EXPECT_EQ(g2->activeControl(), grid(g2));
        return ui::ModalResult::Cancel;
    });
    g2->Open(warehouses, 2, 1, 1, pgStyle::pgWordSearch);

    auto* g5 = app->constructForm<TF_PesquisaGlobal5>();
    messages->queueModal([&](ui::Form&) {
        EXPECT_EQ(g5->activeControl(), child<QWidget>(g5, "Word_Search"));
        EXPECT_FALSE(child<QWidget>(g5, "B_Localiza")->isEnabled()) << "no text yet";
        child<QLineEdit>(g5, "Word_Search")->setText(QStringLiteral("x"));
        EXPECT_TRUE(child<QWidget>(g5, "B_Localiza")->isEnabled());
        g5->Query->moveTo(2);
        pressKey(child<QComboBox>(g5, "ComboBox1"), Qt::Key_Return);
        return ui::ModalResult::None;
    });
    // The inner ORDER BY 2 sorts by code, so row 2 is 20 without relying on the table's own order.
    EXPECT_EQ(g5->Open(warehouses + QStringLiteral(" ORDER BY 2"), 2, 1, 1, pgStyle::pgWordSearch,
                       QString())
                  .toInt64(),
              20);
}

// ROWID is fetched, but its grid column is hidden and the field list leaves it out. Positions
// still count it: with ROWID, NOME, CODIGO the default field 3 selects CODIGO, the second entry
// offered. The initial order " CODIGO " is trimmed and quoted, and puts 10 in the first row.
TEST_F(WordSearchTest, TheSecondDialogSortsFromTheStartAndHidesRowid) {
    auto* g5 = app->constructForm<TF_PesquisaGlobal5>();
    messages->queueModal([&](ui::Form&) {
        EXPECT_EQ(g5->Query->sql().last(), QStringLiteral("ORDER BY \"CODIGO\""));
        EXPECT_EQ(g5->Query->value(0, 2).toInt64(), 10);
        QStringList offered;
        auto* fields = child<QComboBox>(g5, "ComboBox1");
        for (int i = 0; i < fields->count(); ++i)
            offered << fields->itemText(i);
        EXPECT_EQ(offered, (QStringList{QStringLiteral("NOME"), QStringLiteral("CODIGO")}));
        EXPECT_EQ(fields->currentText(), QStringLiteral("CODIGO")) << "DefaultField counts ROWID";
        EXPECT_FALSE(grid(g5)->columnVisible(0));
        EXPECT_TRUE(grid(g5)->columnVisible(1));
        // A search opens the query again, which must not bring the hidden column back.
        search(g5, QStringLiteral("almox"));
        EXPECT_FALSE(grid(g5)->columnVisible(0)) << "hidden after every opening";
        return ui::ModalResult::Cancel;
    });
    g5->Open(QStringLiteral("SELECT ROWID, NOME, CODIGO_ALMOXARIFADO CODIGO FROM "
                            "KORVA_MAT.ALMOXARIFADO"),
             3, 3, 2, pgStyle::pgWordSearch, QStringLiteral(" CODIGO "));
    // ROWID as the default entry: nothing is selected.
    messages->queueModal([&](ui::Form&) {
        EXPECT_EQ(child<QComboBox>(g5, "ComboBox1")->currentIndex(), -1);
        return ui::ModalResult::Cancel;
    });
    g5->Open(QStringLiteral("SELECT ROWID, NOME FROM KORVA_MAT.ALMOXARIFADO"), 2, 1, 1,
             pgStyle::pgWordSearch, QString());
}

} // namespace
} // namespace korva::test
