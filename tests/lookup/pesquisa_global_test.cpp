// The single-table lookup dialog: accepting and cancelling, the search word, the title-click
// re-sort.
#include "lookup/pesquisa_global.h"
#include "platform/grid/data_grid.h"
#include "platform/rtl/errors.h"
#include "platform/ui/speed_button.h"
#include "tests/lookup/lookup_fixture.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest/QTest>
#include <functional>

namespace korva::test {
namespace {

// Drives a lookup dialog through its real controls and checks what Open returns, which rows the
// query holds and how its statement text changes. prepare loads a statement and the options; a
// handler queued with queueModal then plays the user while Open shows the dialog. The handler has
// to be queued before Open, which returns only once the dialog has ended. It returns None when a
// click or key it sent has already decided the outcome, and another result to end the dialog
// itself.
const QStringList materialLookup{
    QStringLiteral("SELECT Nome \"Descrição\", CODIGO_material \"Código\""),
    QStringLiteral("  FROM KORVA_MAT.Material"), QStringLiteral(" WHERE nome like :wordsearch ")};

// Each test gets its own dialog and may call Open on it several times, so state that outlives a
// showing can be checked.
class PesquisaGlobalTest : public LookupTest {
public: // the cases' lambdas drive the dialog through these
    void SetUp() override {
        LookupTest::SetUp();
        dialog = app->constructForm<TF_PesquisaGlobal>();
    }

    // Replaces the whole statement, then sets the two options. resultField counts columns from 1,
    // so the default 2 makes Open return the second column, the material code.
    void prepare(const QStringList& sql, int resultField = 2, bool wordSearch = true) {
        dialog->Query->clearSql();
        for (const QString& line : sql)
            dialog->Query->addSql(line);
        dialog->ResultField = resultField;
        dialog->WordSearch = wordSearch;
    }

    grid::DataGrid* grid() { return dialog->findChild<grid::DataGrid*>(QStringLiteral("DBGrid1")); }
    QLineEdit* word() { return dialog->findChild<QLineEdit*>(QStringLiteral("Word_Search")); }
    ui::SpeedButton* button(const char* name) {
        return dialog->findChild<ui::SpeedButton*>(QString::fromLatin1(name));
    }
    /// Types `text` and runs the search with the button.
    void search(const QString& text) {
        word()->setText(text);
        button("B_Pesquisa")->click();
    }
    /// Moves to the row whose key (column 2) is `code`.
    void pick(int code) {
        // moveTo counts rows from 1 while field counts columns from 0, so field(1) is the column
        // that GetResults(2) reads.
        for (int r = 1; r <= dialog->Query->recordCount(); ++r) {
            dialog->Query->moveTo(r);
            if (dialog->Query->field(1).asInteger() == code)
                return;
        }
        FAIL() << "no row " << code;
    }
    // column counts from 0. sectionViewportPosition allows for horizontal scrolling, and the click
    // goes to the viewport because that is where a header takes its mouse events.
    void clickTitle(int column) {
        QHeaderView* header = grid()->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, 5));
    }

    TF_PesquisaGlobal* dialog = nullptr;
};

// Tries each way out from the same start: Results holding row 300, the cursor on 200. Accepting
// must give 200 from Open and in Results; cancelling must give Null and leave 300 in Results.
TEST_F(PesquisaGlobalTest, AcceptingReturnsTheKeyAndCancellingReturnsNull) {
    struct Case {
        const char* name;
        std::function<void(PesquisaGlobalTest&)> end;
        bool accepted;
    };
    const Case cases[] = {
        {"OK button", [](PesquisaGlobalTest& t) { t.button("B_OK")->click(); }, true},
        {"Enter in the grid", [](PesquisaGlobalTest& t) { pressKey(t.grid(), Qt::Key_Return); },
         true},
        {"double click",
         [](PesquisaGlobalTest& t) { doubleClick(t.grid(), t.grid()->currentIndex()); }, true},
        {"Cancela button", [](PesquisaGlobalTest& t) { t.button("B_Cancela")->click(); }, false},
        {"Escape in the grid", [](PesquisaGlobalTest& t) { pressKey(t.grid(), Qt::Key_Escape); },
         false},
        {"window closed", [](PesquisaGlobalTest& t) { t.dialog->close(); }, false},
    };
    // A first accepted lookup leaves its row in Results.
    prepare(materialLookup);
    messages->queueModal([this](ui::Form&) {
        pick(300);
        button("B_OK")->click();
        // None leaves the outcome to the OK click already made.
        return ui::ModalResult::None;
    });
    EXPECT_EQ(dialog->Open().toInt64(), 300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare(materialLookup);
        messages->queueModal([&](ui::Form&) {
            pick(200);
            c.end(*this);
            return ui::ModalResult::None;
        });
        const rtl::Variant result = dialog->Open();
        // The GetResults calls below run after the query has closed, so Results can't depend on
        // the query's current row.
        EXPECT_FALSE(dialog->Query->active()) << "closed when Open returns";
        if (c.accepted) {
            EXPECT_EQ(result.toInt64(), 200);
            EXPECT_EQ(dialog->GetResults(1).toString(), QStringLiteral("PARAFUSO SEXTAVADO 6MM"));
            EXPECT_EQ(dialog->GetResults(2).toInt64(), 200);
        } else {
            EXPECT_TRUE(result.isNull());
            EXPECT_EQ(dialog->GetResults(2).toInt64(), 300) << "Results kept";
        }
        // Accepts 300 again, because an accepted case leaves 200 in Results and a cancelled case
        // after it expects 300.
        prepare(materialLookup); // back to the first row for the next case
        messages->queueModal([this](ui::Form&) {
            pick(300);
            button("B_OK")->click();
            return ui::ModalResult::None;
        });
        dialog->Open();
    }
}

// A search without hits leaves OK no row to take, so Open gives Null. Index 1 is still valid and
// reads Null, while 0, 3 and -1 fall outside the statement's two columns and throw.
TEST_F(PesquisaGlobalTest, OkOnAnEmptyGridReturnsNullAndResultsOutsideTheRowFail) {
    prepare(materialLookup);
    messages->queueModal([this](ui::Form&) {
        search(QStringLiteral("nada assim"));
        EXPECT_EQ(dialog->Query->recordCount(), 0);
        button("B_OK")->click();
        return ui::ModalResult::None;
    });
    EXPECT_TRUE(dialog->Open().isNull());
    EXPECT_TRUE(dialog->GetResults(1).isNull());
    for (int index : {0, 3, -1})
        EXPECT_THROW(dialog->GetResults(index), rtl::Error) << index;
}

// RadioButton1 puts % on both sides of the word, RadioButton2 only after it and RadioButton3 only
// before it: off becomes %OFF and finds 600.
TEST_F(PesquisaGlobalTest, TheSearchWordIsUpperCasedTrimmedAndWrappedByMode) {
    struct Case {
        const char* radio;
        QString typed;
        QString parameter;
        std::vector<int> codes;
    };
    // In the second case the blanks and the tab around the word go, but ó stays lower case while
    // the ASCII letters are raised, so nothing is found. The third types Ó itself and finds 900.
    // The empty list of the last case is not compared: %% is checked against the material count.
    const Case cases[] = {
        {"RadioButton1", QStringLiteral("  tubo "), QStringLiteral("%TUBO%"), {300}},
        {"RadioButton2", QStringLiteral(" \tóleo lub "), QStringLiteral("óLEO LUB%"), {}},
        {"RadioButton2", QStringLiteral("Ó"), QStringLiteral("Ó%"), {900}},
        {"RadioButton3", QStringLiteral("off"), QStringLiteral("%OFF"), {600}},
        {"RadioButton1", QString(), QStringLiteral("%%"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + " " + c.radio);
        prepare(materialLookup);
        messages->queueModal([&](ui::Form&) {
            EXPECT_TRUE(word()->text().isEmpty()) << "cleared at every show";
            EXPECT_EQ(dialog->activeControl(), word());
            dialog->findChild<QRadioButton*>(QString::fromLatin1(c.radio))->setChecked(true);
            search(c.typed);
            EXPECT_EQ(dialog->Query->paramByName(QStringLiteral("wordsearch")).value().toString(),
                      c.parameter);
            std::vector<int> codes;
            // value counts rows from 0, unlike moveTo.
            for (int r = 0; r < dialog->Query->recordCount(); ++r)
                codes.push_back(static_cast<int>(dialog->Query->value(r, 1).toInt64()));
            if (c.parameter == QLatin1String("%%"))
                EXPECT_EQ(codes.size(), testMaterials.size()) << "every row";
            else
                EXPECT_EQ(codes, c.codes);
            return ui::ModalResult::Cancel;
        });
        dialog->Open();
    }
    // The mode survives to the next showing; the word does not.
    prepare(materialLookup);
    // The last case checked RadioButton1, so that is the button expected here.
    messages->queueModal([this](ui::Form&) {
        EXPECT_TRUE(dialog->findChild<QRadioButton*>(QStringLiteral("RadioButton1"))->isChecked());
        return ui::ModalResult::Cancel;
    });
    dialog->Open();
}

// Enter in the search word and F3 in the grid both search. The two words give different counts, 1
// and 2, so the second can't be left over from the first.
TEST_F(PesquisaGlobalTest, KeysInTheSearchPanelAndTheGrid) {
    prepare(materialLookup);
    messages->queueModal([this](ui::Form&) {
        word()->setText(QStringLiteral("cabo"));
        pressKey(word(), Qt::Key_Return); // Localizar: search, then the grid
        EXPECT_EQ(dialog->Query->recordCount(), 1);
        EXPECT_EQ(dialog->activeControl(), grid());
        word()->setText(QStringLiteral("fita"));
        pressKey(grid(), Qt::Key_F3); // Pesquisar
        EXPECT_EQ(dialog->Query->recordCount(), 2);
        return ui::ModalResult::Cancel;
    });
    dialog->Open();
}

// With WordSearch off the caller supplies the whole pattern: DEP% is used as given and finds the
// one row with key 40. Enter in the grid still accepts.
TEST_F(PesquisaGlobalTest, WithoutWordSearchThePanelHidesAndTheStatementRunsAsWritten) {
    prepare({QStringLiteral("SELECT NOME, CODIGO_ALMOXARIFADO FROM KORVA_MAT.ALMOXARIFADO"),
             QStringLiteral(" WHERE NOME LIKE :wordsearch")},
            2, false);
    // Comes after prepare, which supplies the statement that names the parameter. Case doesn't
    // matter in the name: :wordsearch is found as WORDSEARCH.
    dialog->Query->paramByName(QStringLiteral("WORDSEARCH")).setAsString(QStringLiteral("DEP%"));
    messages->queueModal([this](ui::Form&) {
        EXPECT_FALSE(dialog->findChild<QWidget*>(QStringLiteral("Panel1"))->isVisible());
        EXPECT_FALSE(dialog->findChild<QAction*>(QStringLiteral("Pesquisar1"))->isEnabled());
        EXPECT_EQ(dialog->Query->recordCount(), 1);
        // The recorded statements are compared rather than the SQL text, which would look the same
        // after a rerun.
        const QStringList before = recordedStatements();
        pressKey(grid(), Qt::Key_F3);
        EXPECT_EQ(recordedStatements(), before) << "F3 does nothing";
        pressKey(grid(), Qt::Key_Return);
        return ui::ModalResult::None;
    });
    EXPECT_EQ(dialog->Open().toInt64(), 40);
}

// Repeated clicks on column 1 go ASC, DESC, ASC. A click on column 0 starts at ASC and replaces
// the old order by clause instead of adding to it.
TEST_F(PesquisaGlobalTest, TitleClicksSortAscendingDescendingAscendingAndKeepTheFilter) {
    prepare({QStringLiteral("SELECT NOME \"Descrição\", CODIGO_MATERIAL \"Código\""),
             QStringLiteral("  FROM KORVA_MAT.MATERIAL"),
             QStringLiteral(" WHERE NOME LIKE :wordsearch"),
             QStringLiteral("   AND CODIGO_MATERIAL < 800 ")});
    // The rewrite keeps the text before "where" (here a blank) and writes " where " after it:
    // each click adds one blank there, which changes nothing.
    auto head = [](int blanks) {
        // The source line already has one blank before WHERE, so the first click gives head(2) and
        // the fourth head(5). The blank after 800 is dropped, lines are joined with \r\n and WHERE
        // comes back in lower case.
        return QStringLiteral("SELECT NOME \"Descrição\", CODIGO_MATERIAL \"Código\"\r\n"
                              "  FROM KORVA_MAT.MATERIAL\r\n") +
               QString(blanks, u' ') +
               QStringLiteral("where NOME LIKE :wordsearch\r\n   AND CODIGO_MATERIAL < 800");
    };
    const QString asc = QStringLiteral(" ASC /* ORDER ASC */");
    const QString desc = QStringLiteral(" DESC /* ORDER DESC */");
    messages->queueModal([&](ui::Form&) {
        search(QStringLiteral("fita"));
        savePicture(dialog, QStringLiteral("pesquisa_global"));
        // Keeps the row order, so the same two rows tell ascending (700, 710) from descending
        // (710, 700).
        auto codes = [this] {
            std::vector<int> out;
            for (int r = 0; r < dialog->Query->recordCount(); ++r)
                out.push_back(static_cast<int>(dialog->Query->value(r, 1).toInt64()));
            return out;
        };
        clickTitle(1);
        EXPECT_EQ(dialog->Query->sqlText(), head(2) + QStringLiteral(" order by \"Código\"") + asc);
        EXPECT_EQ(codes(), (std::vector<int>{700, 710}));
        EXPECT_EQ(dialog->Query->paramByName(QStringLiteral("wordsearch")).value().toString(),
                  QStringLiteral("%FITA%"))
            << "the parameter keeps its value";
        clickTitle(1);
        EXPECT_EQ(dialog->Query->sqlText(),
                  head(3) + QStringLiteral(" order by \"Código\"") + desc);
        EXPECT_EQ(codes(), (std::vector<int>{710, 700}));
        clickTitle(1);
        EXPECT_EQ(dialog->Query->sqlText(), head(4) + QStringLiteral(" order by \"Código\"") + asc);
        clickTitle(0);
        EXPECT_EQ(dialog->Query->sqlText(),
                  head(5) + QStringLiteral(" order by \"Descrição\"") + asc);
        search(QStringLiteral("cabo"));
        EXPECT_EQ(codes(), (std::vector<int>{100})) << "a search keeps the order and the filter";
        EXPECT_TRUE(messages->messages().empty());
        return ui::ModalResult::Cancel;
    });
    dialog->Open();
}

// Without a where there is nothing to split at, so the order goes on a line of its own after the
// text. The second click sorts descending and brings the highest code, 40, to row 0.
TEST_F(PesquisaGlobalTest, TheFirstTitleClickOnAPlainStatementAppendsTheOrder) {
    prepare({QStringLiteral("SELECT NOME, CODIGO_ALMOXARIFADO FROM KORVA_MAT.ALMOXARIFADO")}, 2,
            false);
    messages->queueModal([this](ui::Form&) {
        clickTitle(1);
        EXPECT_EQ(dialog->Query->sqlText(),
                  QStringLiteral("SELECT NOME, CODIGO_ALMOXARIFADO FROM KORVA_MAT.ALMOXARIFADO\r\n"
                                 " order by \"CODIGO_ALMOXARIFADO\" ASC /* ORDER ASC */"));
        clickTitle(1);
        EXPECT_EQ(dialog->Query->value(0, 1).toInt64(), 40);
        return ui::ModalResult::Cancel;
    });
    dialog->Open();
}

// The dialog must stay usable after the failure: one error message, the old statement back and the
// query open again with the word applied. Enter then accepts the single TUBO row, 300.
TEST_F(PesquisaGlobalTest, AReSortThatFailsShowsErroNoFiltroAndRestoresTheStatement) {
    // The rewrite cuts at the first "where", here inside a literal: the result cannot run.
    const QStringList sql{
        QStringLiteral("SELECT NOME, CODIGO_MATERIAL, 'somewhere' ONDE FROM KORVA_MAT.MATERIAL"),
        QStringLiteral(" WHERE NOME LIKE :wordsearch")};
    prepare(sql);
    messages->queueModal([&](ui::Form&) {
        search(QStringLiteral("tubo"));
        clickTitle(1);
        EXPECT_EQ(messageTexts(*messages), QStringList{QStringLiteral("Erro no filtro!")});
        EXPECT_EQ(messages->messages().at(0).kind, ui::MessageKind::Error);
        EXPECT_EQ(dialog->Query->sql().join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"),
                  sql.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        EXPECT_TRUE(dialog->Query->active());
        EXPECT_EQ(dialog->Query->recordCount(), 1) << "reopened with the search word";
        pressKey(grid(), Qt::Key_Return);
        return ui::ModalResult::None;
    });
    EXPECT_EQ(dialog->Open().toInt64(), 300);
}

// Open doesn't throw here: the error goes to the application's handler once and the dialog is
// shown with an empty grid. Ending it with Ok still gives Null, as there is no row to take a key
// from.
TEST_F(PesquisaGlobalTest, AStatementTheServerRejectsReachesTheHandlerAndTheDialogStays) {
    std::vector<QString> handled;
    app->setExceptionHandler([&](const std::exception& e) { handled.push_back(e.what()); });
    prepare({QStringLiteral("SELECT NOME, CODIGO FROM KORVA_MAT.NAO_EXISTE"),
             QStringLiteral(" WHERE NOME LIKE :wordsearch")});
    messages->queueModal([&](ui::Form& f) {
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(grid()->model()->rowCount(), 0);
        return ui::ModalResult::Ok;
    });
    EXPECT_TRUE(dialog->Open().isNull());
    ASSERT_EQ(handled.size(), 1u);
}

} // namespace
} // namespace korva::test
