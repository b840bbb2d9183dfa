// The multi-select lookup dialog: the request record, the search line, the active filter, the
// marks and the returned keys.
#include "lookup/pesquisa_global5_report.h"
#include "platform/grid/data_grid.h"
#include "platform/ui/speed_button.h"
#include "tests/lookup/lookup_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <functional>
#include <optional>

namespace korva::test {
namespace {

// Drives the multi-select lookup dialog through whole calls of Open and checks the statement
// built, the rows shown and the keys returned. A case fills parametrosPesquisa, queues a script
// that acts on the shown dialog, and calls Open, which runs a first search by itself. Open returns
// a list of keys when the dialog is accepted and null when it is cancelled or cannot be prepared.
// It also resets the request at its end, so a case that opens the dialog twice fills the request
// twice.
const QString warehouseLookup =
    QStringLiteral("SELECT Nome \"Descrição\", CODIGO_Almoxarifado \"Código\" , ativo   FROM "
                   "KORVA_MAT.Almoxarifado");
// The first column, a constant 0 named SEL, holds the marks and is not counted by ResultField, so
// 2 still means the code. Warehouse 30 is left out and ORDER BY 3 sorts by code: rows 0, 1 and 2
// are 10, 20 and 40.
const QString multiWarehouses =
    QStringLiteral("SELECT 0 SEL, NOME \"Descrição\", CODIGO_ALMOXARIFADO \"Código\" FROM "
                   "KORVA_MAT.ALMOXARIFADO WHERE CODIGO_ALMOXARIFADO <> 30 ORDER BY 3");

class PesquisaGlobal5ReportTest : public LookupTest {
public: // the cases' lambdas drive the dialog through these
    void SetUp() override {
        // The base class makes the application that constructs the dialog, so it goes first.
        LookupTest::SetUp();
        dialog = app->constructForm<TF_PesquisaGlobal5Report>();
    }

    template <class T> T* child(const char* name) {
        // Null when no child has both this name and this type; callers rely on the dialog having
        // the control.
        return dialog->findChild<T*>(QString::fromLatin1(name));
    }
    grid::DataGrid* view() { return child<grid::DataGrid>("cxGrid1DBTableView1"); }
    QStringList comboItems(const char* name) {
        QStringList items;
        auto* combo = child<QComboBox>(name);
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }
    /// The filter lines of the statement: everything after the WHERE marker.
    QStringList filterLines() {
        const QStringList sql = dialog->Query->sql();
        // Needs the marker to be a whole line of the statement. Without it indexOf gives -1 and
        // mid(0) returns every line.
        return sql.mid(sql.indexOf(QStringLiteral("/* Clausula WHERE */")) + 1);
    }
    /// Types `text` and presses F3 (the button is disabled while the text is empty).
    void search(const QString& text) {
        child<QLineEdit>("Word_Search")->setText(text);
        EXPECT_EQ(child<ui::SpeedButton>("B_Localiza")->isEnabled(), !text.isEmpty());
        pressKey(view(), Qt::Key_F3);
    }
    /// Runs Open with `script` driving the shown dialog.
    std::unique_ptr<QStringList> open(std::function<ui::ModalResult()> script) {
        // The queued lambda holds its own copy of the script. What the script captures by
        // reference stays alive, because Open runs it before returning.
        messages->queueModal([script](ui::Form&) { return script(); });
        return dialog->Open();
    }
    void expectReset() {
        // These defaults are what a request gets when a case leaves a field alone: field 2 is
        // searched, and operator 3 is the Contendo seen in ComboBox2.
        const TParametrosPesquisa& p = dialog->parametrosPesquisa;
        EXPECT_TRUE(p.Sql.isEmpty());
        EXPECT_EQ(p.ResultField, 1);
        EXPECT_EQ(p.DefaultField, 2);
        EXPECT_EQ(p.DefaultOperator, 3);
        EXPECT_TRUE(p.nomeCampoAtivo.isEmpty());
        EXPECT_EQ(p.Style, pgStyle::pgWordSearch);
        EXPECT_FALSE(p.utilizaMultiplasSelecao);
    }

    TF_PesquisaGlobal5Report* dialog = nullptr;
};

TEST_F(PesquisaGlobal5ReportTest, TheWarehouseLookupOffersTheActiveFilterAndReturnsTheCode) {
    // With no text the first search uses LIKE '%%', which matches every warehouse code.
    child<QLineEdit>("Word_Search")->clear();
    dialog->parametrosPesquisa.Sql = warehouseLookup;
    dialog->parametrosPesquisa.ResultField = 2;
    auto list = open([&] {
        // The flag column ativo is kept out of the list of searchable columns, and DefaultField 2
        // picks the second entry, Código.
        EXPECT_EQ(comboItems("ComboBox1"),
                  (QStringList{QStringLiteral("Descrição"), QStringLiteral("Código")}));
        EXPECT_EQ(child<QComboBox>("ComboBox1")->currentText(), QStringLiteral("Código"));
        EXPECT_EQ(child<QComboBox>("ComboBox2")->currentText(), QStringLiteral("Contendo"));
        EXPECT_TRUE(child<QWidget>("pnlAtivo")->isVisible());
        EXPECT_TRUE(child<QCheckBox>("chkAtivos")->isChecked());
        EXPECT_FALSE(child<QWidget>("pnlMultiplasSelecao")->isVisible());
        EXPECT_EQ(dialog->activeControl(), child<QWidget>("Word_Search"));
        EXPECT_EQ(dialog->Query->sql().mid(0, 3),
                  (QStringList{QStringLiteral("SELECT T.*  FROM ("), warehouseLookup,
                               QStringLiteral(") T ")}));
        // The ORDER BY marker is only an SQL comment, so the AND line after it still belongs to
        // the WHERE clause.
        EXPECT_EQ(filterLines(), (QStringList{QStringLiteral("WHERE Upper(\"Código\") LIKE '%%' "),
                                              QStringLiteral("/* Clausula ORDER BY */"),
                                              QStringLiteral(" AND ATIVO = 1 ")}));
        EXPECT_EQ(dialog->Query->recordCount(), 3) << "the active warehouses";
        // Columns: 0 hidden (single choice), 1 and 2 shown, the flag carried hidden.
        EXPECT_FALSE(view()->columnVisible(0));
        EXPECT_TRUE(view()->columnVisible(1));
        EXPECT_TRUE(view()->columnVisible(2));
        EXPECT_FALSE(view()->columnVisible(3));
        EXPECT_FALSE(view()->columnVisible(10));
        EXPECT_EQ(view()->fieldName(10), QStringLiteral("ATIVO"));
        dialog->Query->moveTo(2);
        // The click runs the search again, now with 30 included, so the position is set once more
        // below. Record numbers count from 1; record 2 is warehouse 20 in both results.
        child<QCheckBox>("chkInativos")->click();
        savePicture(dialog, QStringLiteral("pesquisa_global5_report"));
        dialog->Query->moveTo(2);
        return ui::ModalResult::Ok;
    });
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(*list, QStringList{QStringLiteral("20")});
    expectReset();
}

TEST_F(PesquisaGlobal5ReportTest, TheActiveFilterLineFollowsTheCheckBoxes) {
    struct Case {
        bool ativos, inativos;
        QString line;
        int rows;
    };
    const Case cases[] = {{true, false, QStringLiteral(" AND ATIVO = 1 "), 3},
                          {false, true, QStringLiteral(" AND ATIVO = 0 "), 1},
                          {true, true, QString(), 4}};
    dialog->parametrosPesquisa.Sql = warehouseLookup;
    open([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.line.toStdString());
            // setChecked raises no clicked signal. Going from the first case to the second both
            // boxes are briefly cleared, which a click would answer with the message.
            child<QCheckBox>("chkAtivos")->setChecked(c.ativos);
            child<QCheckBox>("chkInativos")->setChecked(c.inativos);
            // Enabled by hand, because the button is disabled while the search text is empty and
            // would ignore the click.
            child<ui::SpeedButton>("B_Localiza")->setEnabled(true);
            child<ui::SpeedButton>("B_Localiza")->click();
            EXPECT_EQ(filterLines().last(), c.line);
            EXPECT_EQ(dialog->Query->recordCount(), c.rows);
        }
        // Clicking a check box searches at once; both cleared is refused with a message.
        child<QCheckBox>("chkAtivos")->setChecked(true);
        // Both boxes are checked after the last case, so this click clears Inativos and leaves the
        // three active rows. The next one clears the last box: the search is refused before it
        // touches the result.
        child<QCheckBox>("chkInativos")->click();
        EXPECT_EQ(dialog->Query->recordCount(), 3);
        child<QCheckBox>("chkAtivos")->click();
        EXPECT_EQ(
            messageTexts(*messages),
            QStringList{QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !")});
        EXPECT_EQ(messages->messages().at(0).kind, ui::MessageKind::Information);
        EXPECT_EQ(dialog->Query->recordCount(), 3) << "the grid keeps the previous result";
        return ui::ModalResult::Cancel;
    });
    // The next show checks Ativos again without a message of its own.
    messages->clearRecord();
    dialog->parametrosPesquisa.Sql = warehouseLookup;
    open([&] {
        EXPECT_TRUE(child<QCheckBox>("chkAtivos")->isChecked());
        EXPECT_FALSE(child<QCheckBox>("chkInativos")->isChecked());
        return ui::ModalResult::Cancel;
    });
    EXPECT_TRUE(messages->messages().empty());
}

TEST_F(PesquisaGlobal5ReportTest, TheFlagColumnIsFoundByNameOrByTheLettersAtivo) {
    struct Case {
        const char* name;
        QString sql;
        QString nomeCampoAtivo;
        bool filterShown;
    };
    // The flag is the column called nomeCampoAtivo or, when that is empty, one with the letters
    // ATIVO in its name. In the second case INATIVO contains the letters too, but ATIVO, which
    // comes first, is taken. Without such a column the filter panel is hidden and all four
    // warehouses are listed.
    const Case cases[] = {
        {"named",
         QStringLiteral("SELECT NOME, CODIGO_ALMOXARIFADO, ATIVO SITUACAO FROM "
                        "KORVA_MAT.ALMOXARIFADO"),
         QStringLiteral("SITUACAO"), true},
        {"letters inside another word",
         QStringLiteral("SELECT NOME, CODIGO_ALMOXARIFADO, ATIVO, 1 - ATIVO INATIVO FROM "
                        "KORVA_MAT.ALMOXARIFADO"),
         QString(), true},
        {"none", QStringLiteral("SELECT NOME, CODIGO_ALMOXARIFADO FROM KORVA_MAT.ALMOXARIFADO"),
         QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialog->parametrosPesquisa.Sql = c.sql;
        dialog->parametrosPesquisa.nomeCampoAtivo = c.nomeCampoAtivo;
        dialog->parametrosPesquisa.ResultField = 2;
        open([&] {
            EXPECT_EQ(child<QWidget>("pnlAtivo")->isVisible(), c.filterShown);
            if (c.filterShown) {
                const QString flag =
                    c.nomeCampoAtivo.isEmpty() ? QStringLiteral("ATIVO") : c.nomeCampoAtivo;
                EXPECT_EQ(filterLines().last(),
                          QStringLiteral(" AND ") + flag + QStringLiteral(" = 1 "));
                EXPECT_FALSE(comboItems("ComboBox1").contains(flag));
                EXPECT_EQ(dialog->Query->recordCount(), 3);
            } else {
                EXPECT_EQ(filterLines().last(), QStringLiteral("/* Clausula ORDER BY */"));
                EXPECT_EQ(dialog->Query->recordCount(), 4);
            }
            return ui::ModalResult::Cancel;
        });
    }
}

TEST_F(PesquisaGlobal5ReportTest, OperatorsAndLetterCaseBuildTheSearchLine) {
    struct Case {
        const char* radio;
        const char* op;
        QString text;
        QString line;
        int rows;
    };
    // The text almox becomes 'ALMOX%' and finds warehouses 10 and 20; 30 starts the same way, but
    // the active filter drops it. The trailing space of "OBRAS " is trimmed and its letters are
    // lowered, as Lower does on the column's side.
    const Case cases[] = {
        {"RadioMaiuscula", "Iniciado", QStringLiteral("almox"),
         QStringLiteral("WHERE Upper(\"Descrição\") LIKE 'ALMOX%' "), 2},
        {"RadioMinuscula", "Finalizado", QStringLiteral("OBRAS "),
         QStringLiteral("WHERE Lower(\"Descrição\") LIKE '%obras' "), 1},
        {"RadioIdentico", "Contendo", QStringLiteral("central"),
         QStringLiteral("WHERE \"Descrição\" LIKE '%central%' "), 0},
        {"RadioIdentico", "=", QStringLiteral("ALMOXARIFADO CENTRAL"),
         QStringLiteral("WHERE \"Descrição\" = 'ALMOXARIFADO CENTRAL' "), 1},
        {"RadioIdentico", ">=", QStringLiteral("B"), QStringLiteral("WHERE \"Descrição\" >= 'B' "),
         1},
    };
    dialog->parametrosPesquisa.Sql = warehouseLookup;
    dialog->parametrosPesquisa.DefaultField = 1;
    open([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.line.toStdString());
            child<QRadioButton>(c.radio)->setChecked(true);
            child<QComboBox>("ComboBox2")->setCurrentText(QString::fromLatin1(c.op));
            search(c.text);
            if (dialog->isVisible()) { // one row accepts at once
                EXPECT_EQ(dialog->Query->recordCount(), c.rows);
            }
            EXPECT_EQ(filterLines().first(), c.line);
            if (!dialog->isVisible())
                break;
        }
        return ui::ModalResult::Cancel;
    });
}

TEST_F(PesquisaGlobal5ReportTest, ASearchThatFindsOneRowAcceptsIt) {
    // On the first search, run by the show: the dialog closes right after opening.
    child<QLineEdit>("Word_Search")->setText(QStringLiteral("obras"));
    dialog->parametrosPesquisa.Sql = warehouseLookup;
    dialog->parametrosPesquisa.ResultField = 2;
    dialog->parametrosPesquisa.DefaultField = 1;
    int scripts = 0;
    // The script still runs although the first search has already accepted the row and closed the
    // dialog. Returning None leaves that result standing.
    auto list = open([&] {
        ++scripts;
        EXPECT_FALSE(dialog->isVisible());
        return ui::ModalResult::None;
    });
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(*list, QStringList{QStringLiteral("20")});
    // Later: Enter in the search text searches and the one row is taken.
    child<QLineEdit>("Word_Search")->clear();
    dialog->parametrosPesquisa.Sql = warehouseLookup;
    dialog->parametrosPesquisa.ResultField = 2;
    dialog->parametrosPesquisa.DefaultField = 1;
    list = open([&] {
        EXPECT_TRUE(dialog->isVisible());
        child<QLineEdit>("Word_Search")->setText(QStringLiteral("depósito"));
        pressKey(child<QLineEdit>("Word_Search"), Qt::Key_Return);
        EXPECT_EQ(dialog->Query->recordCount(), 0) << "'depósito' upper-cases to 'DEPóSITO'";
        // RadioIdentico compares the letters unchanged, so DEPÓSITO matches warehouse 40, and
        // Enter accepts the single row.
        child<QRadioButton>("RadioIdentico")->setChecked(true);
        child<QLineEdit>("Word_Search")->setText(QStringLiteral("DEPÓSITO"));
        pressKey(child<QLineEdit>("Word_Search"), Qt::Key_Return);
        return ui::ModalResult::None;
    });
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(*list, QStringList{QStringLiteral("40")});
    child<QRadioButton>("RadioMaiuscula")->setChecked(true);
}

TEST_F(PesquisaGlobal5ReportTest, MultipleChoiceReturnsTheMarkedKeys) {
    struct Case {
        const char* name;
        std::function<void(PesquisaGlobal5ReportTest&)> act;
        std::optional<QStringList> keys; // nullopt: nil
    };
    // Sets the check box of column 0 through the grid's model. Rows count from 0, unlike the
    // numbers moveTo takes.
    auto markRow = [](PesquisaGlobal5ReportTest& t, int row) {
        auto* v = t.view();
        const QModelIndex box = v->model()->index(row, 0);
        v->model()->setData(box, Qt::Checked, Qt::CheckStateRole);
    };
    const Case cases[] = {
        {"nothing marked",
         [](PesquisaGlobal5ReportTest& t) { t.child<ui::SpeedButton>("B_OK")->click(); },
         QStringList{}},
        {"two marked by clicks",
         [&](PesquisaGlobal5ReportTest& t) {
             markRow(t, 0);
             markRow(t, 2);
             pressKey(t.view(), Qt::Key_Return);
         },
         QStringList{QStringLiteral("10"), QStringLiteral("40")}},
        {"select all",
         [](PesquisaGlobal5ReportTest& t) {
             t.child<ui::SpeedButton>("b_SelecionarTodos")->click();
             t.child<ui::SpeedButton>("B_OK")->click();
         },
         QStringList{QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("40")}},
        {"invert after one mark, current row kept",
         [&](PesquisaGlobal5ReportTest& t) {
             // Row 1 is warehouse 20, so inverting leaves 10 and 40 marked. Moving to the last
             // record first shows that the inversion, which changes every row's mark, keeps the
             // current position.
             markRow(t, 1);
             t.dialog->Query->moveTo(3);
             t.child<ui::SpeedButton>("b_InverterSelecao")->click();
             EXPECT_EQ(t.dialog->Query->recNo(), 3);
             t.child<ui::SpeedButton>("B_OK")->click();
         },
         QStringList{QStringLiteral("10"), QStringLiteral("40")}},
        {"clear all",
         [](PesquisaGlobal5ReportTest& t) {
             t.child<ui::SpeedButton>("b_SelecionarTodos")->click();
             t.child<ui::SpeedButton>("b_DesmarcarTodos")->click();
             t.child<ui::SpeedButton>("B_OK")->click();
         },
         QStringList{}},
        {"double click marks the row and accepts",
         [](PesquisaGlobal5ReportTest& t) {
             // Column 1 is clicked and not the check box in column 0, so the mark comes from the
             // double click itself.
             doubleClick(t.view(), t.view()->model()->index(1, 1));
         },
         QStringList{QStringLiteral("20")}},
        {"marks are gone after a new search",
         [&](PesquisaGlobal5ReportTest& t) {
             markRow(t, 0);
             // The new search reads the rows from the database again, where SEL is the constant 0.
             t.search(QString());
             t.child<ui::SpeedButton>("B_OK")->click();
         },
         QStringList{}},
        {"Escape", [](PesquisaGlobal5ReportTest& t) { pressKey(t.view(), Qt::Key_Escape); },
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recordedStatements().clear();
        dialog->parametrosPesquisa.Sql = multiWarehouses;
        dialog->parametrosPesquisa.ResultField = 2;
        dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;
        child<QLineEdit>("Word_Search")->clear();
        auto list = open([&] {
            EXPECT_TRUE(child<QWidget>("pnlMultiplasSelecao")->isVisible());
            EXPECT_TRUE(view()->columnVisible(0));
            EXPECT_EQ(view()->model()->headerData(0, Qt::Horizontal).toString(), QString());
            EXPECT_FALSE(comboItems("ComboBox1").contains(QStringLiteral("SEL")));
            EXPECT_EQ(dialog->Query->recordCount(), 3);
            c.act(*this);
            // None leaves the ending to the button or key used by the case.
            return ui::ModalResult::None;
        });
        // Two different answers: accepting with nothing marked gives an empty list, while Escape
        // gives null.
        if (c.keys) {
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(*list, *c.keys);
        } else {
            EXPECT_EQ(list, nullptr);
        }
        for (const QString& sql : recordedStatements())
            EXPECT_TRUE(sql.startsWith(QStringLiteral("SELECT T.*"))) << "marks stay local";
        expectReset();
    }
}

// Warehouse 30 is inactive, but the statement has no flag column and so no filter removes it. The
// first search finds this one row and accepts it, although its SEL is 0.
TEST_F(PesquisaGlobal5ReportTest, OneRowInMultipleChoiceIsTakenUnmarked) {
    dialog->parametrosPesquisa.Sql =
        QStringLiteral("SELECT 0 SEL, NOME, CODIGO_ALMOXARIFADO FROM KORVA_MAT.ALMOXARIFADO WHERE "
                       "CODIGO_ALMOXARIFADO = 30");
    dialog->parametrosPesquisa.ResultField = 2;
    dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;
    auto list = open([] { return ui::ModalResult::None; });
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(*list, QStringList{QStringLiteral("30")});
}

TEST_F(PesquisaGlobal5ReportTest, CellColoursMarkInactiveRowsAndTheSelectedRow) {
    // The order by code makes the row numbers below certain: with both boxes checked, row 2 is
    // warehouse 30.
    dialog->parametrosPesquisa.Sql = warehouseLookup + QStringLiteral(" ORDER BY 2");
    open([&]() -> ui::ModalResult {
        child<QCheckBox>("chkInativos")->click(); // both: every warehouse
        EXPECT_EQ(dialog->Query->recordCount(), 4);
        // Record 1 is row 0 of the grid, which becomes the selected row with its own text and
        // background colours. An invalid background, as on row 2, sets no colour.
        dialog->Query->moveTo(1);
        const grid::CellStyle selected = view()->cellStyle(0, 1);
        EXPECT_EQ(selected.textColor, QColor(Qt::white));
        EXPECT_EQ(selected.background, QColor(10, 36, 106));
        EXPECT_EQ(view()->cellStyle(1, 1).textColor, QColor(Qt::black));
        EXPECT_EQ(view()->cellStyle(2, 1).textColor, QColor(Qt::red)) << "ANTIGO is inactive";
        EXPECT_FALSE(view()->cellStyle(2, 1).background.isValid());
        return ui::ModalResult::Cancel;
    });
    // Without the filter every row is black.
    dialog->parametrosPesquisa.Sql =
        QStringLiteral("SELECT NOME, CODIGO_ALMOXARIFADO FROM KORVA_MAT.ALMOXARIFADO ORDER BY 2");
    open([&] {
        // The same inactive warehouse 30 as above; with no flag column the grid cannot tell and
        // draws it black.
        EXPECT_EQ(view()->cellStyle(2, 1).textColor, QColor(Qt::black));
        return ui::ModalResult::Cancel;
    });
}

TEST_F(PesquisaGlobal5ReportTest, FailuresWhilePreparingAreAbsorbedAndWhileShownReachTheHandler) {
    std::vector<QString> handled;
    app->setExceptionHandler([&](const std::exception& e) { handled.push_back(e.what()); });
    dialog->parametrosPesquisa.Sql = QStringLiteral("SELECT X FROM KORVA_MAT.NAO_EXISTE");
    dialog->parametrosPesquisa.ResultField = 2;
    // No script is queued, because the statement names a table that does not exist and Open gives
    // up before showing the dialog. The error reaches neither the handler nor the caller, who sees
    // only null.
    EXPECT_EQ(dialog->Open(), nullptr);
    EXPECT_TRUE(messages->modalRuns().empty()) << "not shown";
    EXPECT_TRUE(handled.empty());
    expectReset();

    // DefaultField out of range: no searchable column is selected, the search fails while
    // shown, and the dialog stays.
    dialog->parametrosPesquisa.Sql = warehouseLookup;
    // The statement has two searchable columns, so 7 selects none and the first search raises an
    // error once the dialog is up. The handler gets that one error and the script can still
    // cancel.
    dialog->parametrosPesquisa.DefaultField = 7;
    auto list = open([&] {
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(handled.size(), 1u);
        return ui::ModalResult::Cancel;
    });
    EXPECT_EQ(list, nullptr);
    expectReset();
}

TEST_F(PesquisaGlobal5ReportTest, OkOnAnEmptyResultGivesAnEmptyList) {
    dialog->parametrosPesquisa.Sql = warehouseLookup;
    dialog->parametrosPesquisa.ResultField = 2;
    auto list = open([&] {
        search(QStringLiteral("não existe"));
        EXPECT_EQ(dialog->Query->recordCount(), 0);
        // A search with no rows does not close the dialog, as one row would, so OK is clicked
        // here.
        child<ui::SpeedButton>("B_OK")->click();
        return ui::ModalResult::None;
    });
    ASSERT_NE(list, nullptr) << "a NULL key ends the list, it does not make it nil";
    EXPECT_TRUE(list->isEmpty());
    expectReset();
}

TEST_F(PesquisaGlobal5ReportTest, AStatementWiderThanTheLayoutShowsEveryColumn) {
    QStringList columns;
    // arg replaces both places of %1: 3 gives "3 C3", a constant column. With the code added the
    // statement has 13 columns.
    for (int i = 1; i <= 12; ++i)
        columns << QStringLiteral("%1 C%1").arg(i);
    dialog->parametrosPesquisa.Sql =
        QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
        QStringLiteral(", CODIGO_ALMOXARIFADO FROM KORVA_MAT.ALMOXARIFADO");
    dialog->parametrosPesquisa.ResultField = 13;
    dialog->parametrosPesquisa.DefaultField = 13;
    // Only warehouse 40 has a code containing 40, so the search on column 13 finds one row.
    child<QLineEdit>("Word_Search")->setText(QStringLiteral("40"));
    auto list = open([&] {
        EXPECT_FALSE(dialog->isVisible()) << "one row: accepted by the first search";
        return ui::ModalResult::None;
    });
    // 13 columns: one row found by the last one, and its key returned.
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(*list, QStringList{QStringLiteral("40")});
    // With the text cleared the search matches all four warehouses and the dialog stays open for
    // counting.
    child<QLineEdit>("Word_Search")->clear();
    dialog->parametrosPesquisa.Sql =
        QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
        QStringLiteral(", CODIGO_ALMOXARIFADO FROM KORVA_MAT.ALMOXARIFADO");
    open([&] {
        int shown = 0;
        for (int c = 0; c < view()->columnCount(); ++c)
            shown += view()->columnVisible(c) ? 1 : 0;
        EXPECT_EQ(shown, 13);
        // Column 0 of the grid is for the marks and column 10 for the active flag, so the
        // statement's column 13 sits one place further, at 14.
        EXPECT_EQ(view()->fieldName(14), QStringLiteral("CODIGO_ALMOXARIFADO"));
        EXPECT_EQ(comboItems("ComboBox1").size(), 13);
        return ui::ModalResult::Cancel;
    });
}

} // namespace
} // namespace korva::test
