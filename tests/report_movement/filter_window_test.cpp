// The movement report's filter window: enabling rules, code exits, group list and period checks.
#include "tests/report_movement/movement_fixture.h"

#include "lookup/pesquisa_global.h"
#include "lookup/pesquisa_global5_report.h"
#include "platform/data/query.h"
#include "platform/rtl/errors.h"
#include "platform/ui/code_edit.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/speed_button.h"

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>

namespace korva::test {
namespace {

using FilterWindowTest = MovementWindowTest;

// Exercises the filter window by typing codes, moving the focus and clicking buttons, then checks
// labels, enabled states, messages and the stored group list. Leaving a code field looks the code
// up: a material fixes the family, and the family decides whether groups may be chosen. Group
// codes typed in the memo are written to a list by gruposSelecionados(), which the tests read back
// with inList(). Lookup windows are modal, so their answers are queued before the key or click
// that opens them. The run buttons must refuse a bad period before a statement is issued.
TEST_F(FilterWindowTest, ShowingEnablesTheRunAndLocksTheGroupsUntilAFamily) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Relatório de Movimentação"));
    EXPECT_TRUE(control<ui::SpeedButton>("B_Visualiza")->isEnabled());
    EXPECT_TRUE(control<ui::SpeedButton>("B_Imprime")->isEnabled());
    EXPECT_FALSE(control<QPlainTextEdit>("MemoGrupo")->isEnabled());
    EXPECT_FALSE(control<ui::SpeedButton>("b_grupo")->isEnabled());
    EXPECT_TRUE(control<ui::CodeEdit>("Edit_Familia")->isEnabled());
    EXPECT_TRUE(control<QRadioButton>("RB_Todos")->isChecked());
    EXPECT_TRUE(control<QCheckBox>("ckbCustoMedio")->isChecked());
    for (const char* label : {"Label_Material", "Label_Almoxarifado", "Label_Familia"})
        EXPECT_EQ(labelText(label), QStringLiteral("< todas >")) << label;

    // Tab order as stored: dates, codes, memo, movement kind, check box.
    window->setActiveControl(control<QWidget>("Edit_Data_Inicial"));
    QStringList order;
    for (int i = 0; i < 4; ++i) {
        order << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(order, (QStringList{"Edit_Data_Inicial", "Edit_Data_Final", "Edit_Material",
                                  "Edit_Almoxarifado"}));
}

TEST_F(FilterWindowTest, AValidMaterialShowsAndLocksItsFamilyAndEmptiesTheGroups) {
    // Puts a family and a stored group in place first, so that the clearing caused by the material
    // can be observed.
    typeInto("Edit_Familia", QStringLiteral("1"));
    setMemo(QStringLiteral("11"));
    window->gruposSelecionados();
    ASSERT_EQ(inList(), std::vector<int>{11});

    typeInto("Edit_Material", QStringLiteral("10"));
    EXPECT_EQ(labelText("Label_Material"), QStringLiteral("ARRUELA LISA"));
    auto* familia = control<ui::CodeEdit>("Edit_Familia");
    EXPECT_EQ(familia->value(), 1);
    EXPECT_FALSE(familia->isEnabled());
    EXPECT_FALSE(control<ui::SpeedButton>("b_familia")->isEnabled());
    EXPECT_EQ(labelText("Label_Familia"), QStringLiteral("Elétricos"));
    auto* memo = control<QPlainTextEdit>("MemoGrupo");
    EXPECT_TRUE(memo->toPlainText().isEmpty());
    EXPECT_FALSE(memo->isEnabled());
    EXPECT_FALSE(control<ui::SpeedButton>("b_grupo")->isEnabled());
    EXPECT_TRUE(inList().empty());
    EXPECT_EQ(labelText("Label_Grupo"), QString()); // the material's group line was listed
    EXPECT_TRUE(takeMessages().isEmpty());

    // Back to all materials: the family controls come back with the material's family.
    typeInto("Edit_Material", QStringLiteral("0"));
    EXPECT_EQ(labelText("Label_Material"), QStringLiteral("< todos >"));
    EXPECT_TRUE(familia->isEnabled());
    EXPECT_EQ(familia->value(), 1);
    EXPECT_EQ(labelText("Label_Familia"), QStringLiteral("Elétricos"));
    EXPECT_TRUE(memo->isEnabled());
    EXPECT_TRUE(control<ui::SpeedButton>("b_grupo")->isEnabled());
}

// One refused code: the edit it is typed into, the message expected and the label that must end up
// empty.
struct RefusedCode {
    const char* name;
    const char* edit;
    const char* code;
    const char* message; // empty: none
    const char* label;
};

class RefusedCodeTest : public MovementWindowTest,
                        public ::testing::WithParamInterface<RefusedCode> {};

TEST_P(RefusedCodeTest, AnUnknownCodeLeavesTheLabelEmpty) {
    const RefusedCode& c = GetParam();
    typeInto(c.edit, QString::fromLatin1(c.code));
    EXPECT_EQ(labelText(c.label), QString());
    const QStringList shown = takeMessages();
    // Decides which behaviour is expected. With a message, the focus returns to the field; without
    // one, as for the warehouse, the user is let through with an empty label.
    if (*c.message) {
        EXPECT_EQ(shown, QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(QApplication::focusWidget(), control<QWidget>(c.edit)); // focus given back
    } else {
        EXPECT_TRUE(shown.isEmpty());
        EXPECT_NE(QApplication::focusWidget(), control<QWidget>(c.edit));
    }
    // Family and group controls keep their state.
    EXPECT_TRUE(control<ui::CodeEdit>("Edit_Familia")->isEnabled());
    EXPECT_FALSE(control<QPlainTextEdit>("MemoGrupo")->isEnabled());
}

// The last argument turns the `name` field into the test name suffix, so names must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Codes, RefusedCodeTest,
                         ::testing::Values(RefusedCode{"Material", "Edit_Material", "999",
                                                       "Material Inválido", "Label_Material"},
                                           RefusedCode{"Family", "Edit_Familia", "99",
                                                       "Familia Inválido", "Label_Familia"},
                                           RefusedCode{"Warehouse", "Edit_Almoxarifado", "99", "",
                                                       "Label_Almoxarifado"}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// Material 60 exists but refers to family 9, which does not. The material label is filled and the
// family check then stops the rest: the family edit stays enabled with the focus, and the memo
// keeps "12" while locked. With a valid family, the same path ends with an empty memo and a locked
// family.
TEST_F(FilterWindowTest, AMaterialOfAnUnknownFamilyStopsInsideTheFamilyCheck) {
    typeInto("Edit_Material", QStringLiteral("60"));
    EXPECT_EQ(takeMessages(), QStringList{QStringLiteral("Familia Inválido")});
    EXPECT_EQ(labelText("Label_Material"), QStringLiteral("LUVA SEM FAMILIA"));
    auto* familia = control<ui::CodeEdit>("Edit_Familia");
    EXPECT_EQ(QApplication::focusWidget(), familia);
    EXPECT_EQ(familia->value(), 9);
    EXPECT_TRUE(familia->isEnabled());
    EXPECT_EQ(control<QPlainTextEdit>("MemoGrupo")->toPlainText(), QStringLiteral("12"));
    EXPECT_FALSE(control<QPlainTextEdit>("MemoGrupo")->isEnabled());
}

TEST_F(FilterWindowTest, FamilyAndWarehouseNamesAndTheFamilyZeroRule) {
    typeInto("Edit_Almoxarifado", QStringLiteral("2"));
    EXPECT_EQ(labelText("Label_Almoxarifado"), QStringLiteral("Almox Obra"));
    typeInto("Edit_Almoxarifado", QStringLiteral("0"));
    EXPECT_EQ(labelText("Label_Almoxarifado"), QStringLiteral("< todos >"));

    typeInto("Edit_Familia", QStringLiteral("2"));
    EXPECT_EQ(labelText("Label_Familia"), QStringLiteral("Hidráulicos"));
    EXPECT_EQ(labelText("Label_Grupo"), QString());
    EXPECT_TRUE(control<QPlainTextEdit>("MemoGrupo")->isEnabled());
    setMemo(QStringLiteral("21\n12"));
    window->gruposSelecionados();
    // The memo has 21 before 12, but inList() gives 12, 21, so the expected values are not in memo
    // order.
    ASSERT_EQ(inList(), (std::vector<int>{12, 21}));

    // Family 0 has to undo three things together: the memo text, its enabled state and the stored
    // list. A list left behind would still name groups of the old family.
    typeInto("Edit_Familia", QStringLiteral("0"));
    EXPECT_EQ(labelText("Label_Familia"), QStringLiteral("< todos >"));
    EXPECT_EQ(labelText("Label_Grupo"), QStringLiteral("< todos >"));
    EXPECT_TRUE(control<QPlainTextEdit>("MemoGrupo")->toPlainText().isEmpty());
    EXPECT_FALSE(control<QPlainTextEdit>("MemoGrupo")->isEnabled());
    EXPECT_FALSE(control<ui::SpeedButton>("b_grupo")->isEnabled());
    EXPECT_TRUE(inList().empty());
}

TEST_F(FilterWindowTest, LeavingTheGroupMemoNamesAllGroupsOnlyWhenItIsBlank) {
    typeInto("Edit_Familia", QStringLiteral("1"));
    auto* memo = control<QPlainTextEdit>("MemoGrupo");
    // A space and a line break count as blank, so leaving the memo must name all groups.
    memo->setPlainText(QStringLiteral(" \n"));
    window->setActiveControl(memo);
    // The check runs when the memo loses the focus, so another control is activated.
    window->setActiveControl(control<QWidget>("RB_Todos"));
    EXPECT_EQ(labelText("Label_Grupo"), QStringLiteral("<todos>"));
    memo->setPlainText(QStringLiteral("12"));
    window->setActiveControl(memo);
    // Enter moves on instead of starting a new line.
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("12"));
    EXPECT_NE(QApplication::focusWidget(), memo);
    EXPECT_EQ(labelText("Label_Grupo"), QString());
}

// One memo text and its outcome. `list` is what remains stored afterwards, including after a
// failed conversion.
struct GroupListCase {
    const char* name;
    const char* memo;
    const char* text; // null: the conversion fails
    int todos;
    std::vector<int> list;
};

class GroupListTest : public MovementWindowTest,
                      public ::testing::WithParamInterface<GroupListCase> {};

TEST_P(GroupListTest, RewritesKeyOneFromTheMemo) {
    const GroupListCase& c = GetParam();
    typeInto("Edit_Familia", QStringLiteral("1"));
    // Stores group 99 first, so a run that adds to the old list instead of replacing it fails in
    // each case, even for an empty memo.
    setMemo(QStringLiteral("99"));
    window->gruposSelecionados(); // something to replace
    setMemo(QString::fromLatin1(c.memo));
    if (c.text) {
        EXPECT_EQ(window->gruposSelecionados(), QString::fromLatin1(c.text));
        EXPECT_EQ(window->vlistarTodosGrupos, c.todos);
    } else {
        EXPECT_THROW(window->gruposSelecionados(), rtl::ConversionError);
    }
    // Checked after both outcomes: a failed conversion does not restore the old list but leaves
    // the codes stored before the bad line.
    EXPECT_EQ(inList(), c.list);
}

// "12\n\n15" stores 12, fails on the empty line and never reaches 15, whereas a line break at the
// very end adds no line. 4294967296 is 2^32, which would become 0 if cut to 32 bits, so it must
// raise the conversion error.
INSTANTIATE_TEST_SUITE_P(
    Memos, GroupListTest,
    ::testing::Values(GroupListCase{"Empty", "", "- < todos >", 1, {}},
                      GroupListCase{"TwoLines", "12\n15", "12, 15", 0, {12, 15}},
                      GroupListCase{"FinalLineBreak", "12\n", "12", 0, {12}},
                      GroupListCase{"EmptyLineInside", "12\n\n15", nullptr, 0, {12}},
                      GroupListCase{"NotANumber", "11\nabc", nullptr, 0, {11}},
                      GroupListCase{"Beyond32Bits", "4294967296", nullptr, 0, {}}),
    [](const auto& tc) { return std::string(tc.param.name); });

// One pair of dates as typed, with the message expected and the edit that must receive the focus.
struct PeriodCase {
    const char* name;
    const char* from;
    const char* to;
    const char* message;
    const char* focus;
};

class PeriodTest : public MovementWindowTest, public ::testing::WithParamInterface<PeriodCase> {};

TEST_P(PeriodTest, ARunWithoutAValidPeriodIsRefusedBeforeAnyQuery) {
    const PeriodCase& c = GetParam();
    auto* inicial = control<ui::DateEdit>("Edit_Data_Inicial");
    auto* final_ = control<ui::DateEdit>("Edit_Data_Final");
    inicial->setText(QString::fromLatin1(c.from));
    final_->setText(QString::fromLatin1(c.to));
    // Drops the statements issued while the window was set up, so that what is recorded afterwards
    // comes from the two buttons.
    recordedStatements().clear();
    for (const char* button : {"B_Visualiza", "B_Imprime"}) {
        control<ui::SpeedButton>(button)->click();
        EXPECT_EQ(takeMessages(), QStringList{QString::fromUtf8(c.message)}) << button;
        EXPECT_EQ(QApplication::focusWidget(), control<QWidget>(c.focus)) << button;
    }
    EXPECT_TRUE(recordedStatements().empty());
    // The refusal message is not a modal form run, so an empty list here means that no preview was
    // opened.
    EXPECT_TRUE(messages->modalRuns().empty());
    EXPECT_EQ(messages->printDialogCount(), 0);
    EXPECT_FALSE(window->botaoClicado());
}

// Dates are day/month/year. In "Reversed", 1 April comes after 31 March and the focus goes to the
// initial date. 31/02/2024 does not exist, and the message repeats the text as typed.
INSTANTIATE_TEST_SUITE_P(
    Periods, PeriodTest,
    ::testing::Values(PeriodCase{"NoInitialDate", "", "31/03/2024",
                                 "Informe a data inicial do período.", "Edit_Data_Inicial"},
                      PeriodCase{"NoFinalDate", "01/03/2024", "",
                                 "Informe a data final do período.", "Edit_Data_Final"},
                      PeriodCase{"Reversed", "01/04/2024", "31/03/2024",
                                 "A data inicial é posterior à data final.", "Edit_Data_Inicial"},
                      PeriodCase{"ImpossibleDate", "01/03/2024", "31/02/2024",
                                 "Data final inválida: 31/02/2024", "Edit_Data_Final"}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(FilterWindowTest, F3OutsideTheCodeFieldsDoesNothing) {
    for (const char* name : {"Edit_Data_Inicial", "RB_Todos"}) {
        auto* widget = control<QWidget>(name);
        // Activates the control first so that the later focus check shows F3 left it where it was.
        window->setActiveControl(widget);
        QTest::keyClick(widget, Qt::Key_F3);
        EXPECT_TRUE(messages->modalRuns().empty()) << name;
        EXPECT_EQ(QApplication::focusWidget(), widget) << name;
    }
}

/// Answers the next single-table lookup: checks what the window asked for, records the codes
/// offered, and chooses the row of `code` (0: cancels).
void answerLookup(ui::ScriptedMessageService& messages, const QStringList& expectedSql,
                  std::vector<int>& offered, int code) {
    // The callback runs after this function has returned, so the SQL and code are captured by
    // value. `messages` and `offered` are references and must live until the lookup has been
    // answered.
    messages.queueModal([&messages, expectedSql, &offered, code](ui::Form& form) {
        // The cast is unchecked: the next modal form opened must be the lookup window.
        auto& lookup = static_cast<TF_PesquisaGlobal&>(form);
        EXPECT_EQ(lookup.Query->sql(), expectedSql);
        // The result column is numbered from 1 and field() from 0, so column 2 here and field(1)
        // below are both the code.
        EXPECT_EQ(lookup.ResultField, 2);
        EXPECT_TRUE(lookup.WordSearch);
        offered.clear();
        int chosen = 0;
        for (lookup.Query->first(); !lookup.Query->eof(); lookup.Query->next()) {
            offered.push_back(lookup.Query->field(1).asInteger());
            if (offered.back() == code)
                chosen = lookup.Query->recNo();
        }
        if (!chosen)
            return ui::ModalResult::Cancel;
        // The walk has left the query at its end, so it is moved back to the remembered row before
        // Ok hands that row to the window.
        lookup.Query->moveTo(chosen);
        return ui::ModalResult::Ok;
    });
}

// Compared with the query line by line, so spacing matters, including the blank after :wordsearch.
const QStringList materialLookup = {"SELECT Nome \"Descrição\", CODIGO_material \"Código\"",
                                    "  FROM KORVA_MAT.Material", " WHERE nome like :wordsearch "};

TEST_F(FilterWindowTest, F3AndTheMaterialButtonChooseAMaterialThroughTheLookup) {
    std::vector<int> offered;
    // Queued before F3, because the key press opens the lookup and does not return until it
    // closes.
    answerLookup(*messages, materialLookup, offered, 20);
    auto* material = control<ui::CodeEdit>("Edit_Material");
    window->setActiveControl(material);
    QTest::keyClick(material, Qt::Key_F3);
    EXPECT_EQ(messages->modalRuns().size(), 1u);
    EXPECT_EQ(offered.size(), 7u);
    EXPECT_EQ(material->value(), 20);
    EXPECT_EQ(labelText("Label_Material"), QStringLiteral("CABO FLEXIVEL"));
    // A material chosen in the lookup has the same effect as a typed one, including the locked
    // family.
    EXPECT_FALSE(control<ui::CodeEdit>("Edit_Familia")->isEnabled());

    // Cancelled: nothing changes.
    answerLookup(*messages, materialLookup, offered, 0);
    control<ui::SpeedButton>("b_material")->click();
    EXPECT_EQ(material->value(), 20);
    EXPECT_EQ(labelText("Label_Material"), QStringLiteral("CABO FLEXIVEL"));
}

TEST_F(FilterWindowTest, TheFamilyLookupNamesAndUnlocksTheGroups) {
    std::vector<int> offered;
    answerLookup(*messages,
                 {"SELECT Nome \"Descrição\", CODIGO_Familia \"Código\"",
                  "  FROM KORVA_MAT.Familia", " WHERE nome like :wordsearch "},
                 offered, 2);
    // Family 2 is chosen through the lookup without typing, and the name and the unlocked memo
    // must follow just the same.
    window->setActiveControl(control<QWidget>("Edit_Familia"));
    QTest::keyClick(control<QWidget>("Edit_Familia"), Qt::Key_F3);
    EXPECT_EQ(offered, (std::vector<int>{1, 2}));
    EXPECT_EQ(labelText("Label_Familia"), QStringLiteral("Hidráulicos"));
    EXPECT_TRUE(control<QPlainTextEdit>("MemoGrupo")->isEnabled());
}

TEST_F(FilterWindowTest, TheGroupLookupOffersOnlyTheFamilysGroupsNotYetListed) {
    auto* memo = control<QPlainTextEdit>("MemoGrupo");
    // Locked until a family is chosen: no lookup.
    control<ui::SpeedButton>("b_grupo")->click();
    EXPECT_TRUE(messages->modalRuns().empty());

    typeInto("Edit_Familia", QStringLiteral("1"));
    // The memo holds 11 but the test does not store it itself. The lookup excludes groups found in
    // the stored list under key 1, so F3 has to write the memo there before the query runs for 11
    // to be missing from the offer.
    setMemo(QStringLiteral("11"));
    std::vector<int> offered;
    const QStringList groupLookup = {
        "SELECT Nome \"Descrição\", CODIGO_Grupo \"Código\"", "  FROM KORVA_MAT.Grupo g",
        " WHERE nome like :wordsearch ", " and codigo_familia = 1 ",
        " and not exists (select numero from korva.clausula_in where chave = 1 and "
        "numero = g.codigo_grupo)"};
    answerLookup(*messages, groupLookup, offered, 12);
    window->setActiveControl(memo);
    QTest::keyClick(memo, Qt::Key_F3);
    EXPECT_EQ(offered, std::vector<int>{12});
    // The chosen code is added as a new line after the existing one, and the stored list is
    // brought up to date with it.
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("11\n12"));
    EXPECT_EQ(inList(), (std::vector<int>{11, 12}));
    EXPECT_EQ(labelText("Label_Grupo"), QString());

    // Every group of the family listed: the lookup offers nothing.
    answerLookup(*messages, groupLookup, offered, 0);
    control<ui::SpeedButton>("b_grupo")->click();
    EXPECT_TRUE(offered.empty());
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("11\n12"));
}

TEST_F(FilterWindowTest, ACancelledWarehouseLookupChangesNothing) {
    // Starts from a warehouse with a name, so that a cancelled lookup clearing the code or label
    // would show.
    typeInto("Edit_Almoxarifado", QStringLiteral("2"));
    window->setActiveControl(control<QWidget>("Edit_Almoxarifado"));
    QTest::keyClick(control<QWidget>("Edit_Almoxarifado"), Qt::Key_F3);
    EXPECT_EQ(control<ui::CodeEdit>("Edit_Almoxarifado")->value(), 2);
    EXPECT_EQ(labelText("Label_Almoxarifado"), QStringLiteral("Almox Obra"));
    EXPECT_TRUE(takeMessages().isEmpty());
}

} // namespace
} // namespace korva::test
