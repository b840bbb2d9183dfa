// The movement report's fixture: the hand-made ledger and the window under test.
#include "tests/report_movement/movement_fixture.h"

#include "lookup/pesquisa_global.h"
#include "lookup/pesquisa_global5_report.h"
#include "platform/report/report.h"
#include "platform/report/viewer.h"
#include "platform/ui/code_edit.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/speed_button.h"
#include "print/preview.h"
#include "session/routines.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTest>
#include <algorithm>

namespace korva::test {

namespace {

using rtl::Variant;

// The rows go in parents first: families before their groups, groups and units before materials.
// The text holds accented names, so it has to be decoded as UTF-8 when it is sent.
const char* const registers = R"sql(
INSERT INTO KORVA_MAT.UNIDADE_MEDIDA VALUES ('UN', 'Unidade');
INSERT INTO KORVA_MAT.UNIDADE_MEDIDA VALUES ('M', 'Metro');
INSERT INTO KORVA_MAT.FAMILIA (CODIGO_FAMILIA, NOME) VALUES (1, 'Elétricos');
INSERT INTO KORVA_MAT.FAMILIA (CODIGO_FAMILIA, NOME) VALUES (2, 'Hidráulicos');
INSERT INTO KORVA_MAT.GRUPO VALUES (11, 'Cabos', 1);
INSERT INTO KORVA_MAT.GRUPO VALUES (12, 'Fixadores', 1);
INSERT INTO KORVA_MAT.GRUPO VALUES (21, 'Tubos', 2);
INSERT INTO KORVA_MAT.MATERIAL VALUES (10, 'ARRUELA LISA', 'UN', 1, 12, 0, 1);
INSERT INTO KORVA_MAT.MATERIAL VALUES (20, 'CABO FLEXIVEL', 'M', 1, 11, 0, 1);
INSERT INTO KORVA_MAT.MATERIAL VALUES (30, 'PARAFUSO', 'UN', 1, 12, 0, 1);
INSERT INTO KORVA_MAT.MATERIAL VALUES (40, 'PARAFUSO', 'UN', 1, 12, 0, 1);
INSERT INTO KORVA_MAT.MATERIAL VALUES (50, 'TUBO PVC', 'UN', 2, 21, 0, 1);
INSERT INTO KORVA_MAT.MATERIAL VALUES (60, 'LUVA SEM FAMILIA', 'UN', 9, 12, 0, 1);
INSERT INTO KORVA_MAT.MATERIAL VALUES (70, 'GRAMPO', 'UN', 1, 12, 0, 1);
INSERT INTO KORVA_MAT.ALMOXARIFADO VALUES (1, 'Almox Central', 1, 1);
INSERT INTO KORVA_MAT.ALMOXARIFADO VALUES (2, 'Almox Obra', 1, 1);
INSERT INTO KORVA_MAT.TIPO_MOVIMENTACAO VALUES (1, 'Ajuste de inventário - entrada', 'E');
INSERT INTO KORVA_GER.OBJETO_CUSTO VALUES (1, 'Manutenção predial', 1);
INSERT INTO KORVA_MAT.FORNECEDOR VALUES (1, 'Fornecedora Alfa Ltda', NULL);
)sql";

// One stock movement, written to CONTA_CORRENTE_ESTOQUE as one row. The quantity is always
// positive; `operacao` gives the direction, 'E' for an entry and 'S' for an exit. Material 30 thus
// runs 10 - 25 + 3 = -12 by the end of March.
struct Movement {
    int seq;
    int month, day;
    int material, almoxarifado;
    char operacao;
    const char* especie;
    const char* documento;
    double quantidade, valorUnitario;
    // Set on the REQ exits of the ledger, whose report lines show the cost object's name as their
    // counterpart.
    int objetoCusto; // 0: none
    int tipo;        // 0: none
    // Also serves as the note's own number, so it must be unique among the rows that have one.
    int nota;        // entry note from supplier 1, 0: none
};

// All of 2024, company 1.
const Movement ledger[] = {
    {1, 2, 10, 20, 1, 'E', "NFE", "N1", 100, 2.00, 0, 0, 1},
    {2, 2, 12, 30, 1, 'E', "NFE", "N2", 10, 1.50, 0, 0, 2},
    {3, 3, 4, 10, 1, 'E', "NFE", "N3", 20, 3.00, 0, 0, 3},
    {4, 3, 5, 30, 1, 'S', "REQ", "R1", 25, 1.50, 1, 0, 0},
    {5, 3, 6, 40, 1, 'E', "AJU", "A1", 5, 4.00, 0, 1, 0},
    {6, 3, 7, 20, 1, 'S', "TRA", "T1", 30, 2.00, 0, 0, 0},
    {7, 3, 7, 20, 2, 'E', "TRM", "T1", 30, 2.00, 0, 0, 0},
    {8, 3, 8, 30, 1, 'E', "AJU", "A2", 3, 2.00, 0, 1, 0},
    {9, 3, 9, 40, 1, 'S', "REQ", "R2", 2, 4.00, 1, 0, 0},
    {10, 3, 10, 10, 1, 'S', "REQ", "R3", 5, 3.00, 1, 0, 0},
    {11, 3, 12, 10, 2, 'E', "NFE", "N4", 5, 4.20, 0, 0, 4},
    {12, 3, 14, 50, 2, 'E', "AJU", "A3", 2, 5.00, 0, 1, 0},
    {13, 4, 2, 10, 1, 'S', "REQ", "R4", 1, 3.30, 1, 0, 0},
};

// The year is fixed here, so a row gives just month and day; periods in the tests must lie in 2024
// to find anything.
Variant date2024(int month, int day) {
    return Variant::fromDate(rtl::DateTime::fromDate(2024, month, day));
}

// Turns the table's 0 into SQL NULL, so that a movement without a cost object or type has no code
// at all instead of a code 0 that matches no register row.
Variant optionalCode(int code) {
    return code ? Variant::fromInteger(code) : Variant::null();
}

} // namespace

// Each test's SetUp calls this, but the function-local static runs the lambda on the first call in
// the process and later calls find it done. The rows are shared by all tests of the program, so no
// test may change them.
void addMovementLedger() {
    static const bool added = [] {
        suitedb::ServerSession& owner = ownerSession();
        owner.executeScript(QString::fromUtf8(registers));
        for (const Movement& m : ledger) {
            // The note header is written before the movement and its single item after it, because
            // the item refers to both: movement 11 creates note 4, then its own row, then item 1
            // of note 4 carrying SEQUENCIAL_MATERIAL 11.
            if (m.nota) {
                owner.execute(
                    QStringLiteral("INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA,"
                                   " CODIGO_EMPRESA, NUMERO_NOTA, SERIE, DATA_ENTRADA,"
                                   " CODIGO_FORNECEDOR) VALUES (:n, 1, :n, '1', :d, 1)"),
                    {{"n", Variant::fromInteger(m.nota)}, {"d", date2024(m.month, m.day)}});
            }
            // VALOR_TOTAL is worked out from the two factors and not kept in the table: movement 4
            // stores 25 × 1,50 = 37,50.
            owner.execute(
                QStringLiteral(
                    "INSERT INTO KORVA_MAT.CONTA_CORRENTE_ESTOQUE (SEQUENCIAL_MATERIAL,"
                    " CODIGO_EMPRESA, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, DATA_SALDO,"
                    " DOCUMENTO, OPERACAO, ESPECIE, QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL,"
                    " CODIGO_OBJETO_CUSTO, CODIGO_TIPO_MOVIMENTACAO) VALUES (:seq, 1, :mat,"
                    " :alm, :data, :doc, :op, :esp, :q, :u, :vt, :co, :tipo)"),
                {{"seq", Variant::fromInteger(m.seq)},
                 {"mat", Variant::fromInteger(m.material)},
                 {"alm", Variant::fromInteger(m.almoxarifado)},
                 {"data", date2024(m.month, m.day)},
                 {"doc", Variant::fromUString(QString::fromLatin1(m.documento))},
                 {"op", Variant::fromUString(QString(QLatin1Char(m.operacao)))},
                 {"esp", Variant::fromUString(QString::fromLatin1(m.especie))},
                 {"q", Variant::fromDouble(m.quantidade)},
                 {"u", Variant::fromDouble(m.valorUnitario)},
                 {"vt", Variant::fromDouble(m.quantidade * m.valorUnitario)},
                 {"co", optionalCode(m.objetoCusto)},
                 {"tipo", optionalCode(m.tipo)}});
            if (m.nota) {
                owner.execute(
                    QStringLiteral("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_NOTA_ENTRADA,"
                                   " NUMERO_ITEM, CODIGO_MATERIAL, QUANTIDADE, VALOR_UNITARIO,"
                                   " SEQUENCIAL_MATERIAL) VALUES (:n, 1, :mat, :q, :u, :seq)"),
                    {{"n", Variant::fromInteger(m.nota)},
                     {"mat", Variant::fromInteger(m.material)},
                     {"q", Variant::fromDouble(m.quantidade)},
                     {"u", Variant::fromDouble(m.valorUnitario)},
                     {"seq", Variant::fromInteger(m.seq)}});
            }
        }
        // June: many small movements of one material, for a report of several pages.
        for (int i = 0; i < 200; ++i) {
            // Even numbers are entries of 2 and odd ones exits of 1, so the stock starts at 2,
            // never falls below 1 and ends at 100. Starting with an exit would take it below zero.
            const bool entry = i % 2 == 0;
            // The sequence numbers run from 100 to 299, clear of the ledger's 1 to 13. Eight
            // movements share a day, so i = 199 falls on 1 + 199 / 8 = 25 June and all stay within
            // the month. The unit price is 1, which lets `:q` serve as both quantity and total
            // value.
            owner.execute(
                QStringLiteral(
                    "INSERT INTO KORVA_MAT.CONTA_CORRENTE_ESTOQUE (SEQUENCIAL_MATERIAL,"
                    " CODIGO_EMPRESA, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, DATA_SALDO,"
                    " DOCUMENTO, OPERACAO, ESPECIE, QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL,"
                    " CODIGO_OBJETO_CUSTO, CODIGO_TIPO_MOVIMENTACAO) VALUES (:seq, 1, 70, 1,"
                    " :data, :doc, :op, 'AJU', :q, 1, :q, :co, :tipo)"),
                {{"seq", Variant::fromInteger(100 + i)},
                 {"data", date2024(6, 1 + i / 8)},
                 {"doc", Variant::fromUString(QStringLiteral("G%1").arg(i))},
                 {"op", Variant::fromUString(entry ? QStringLiteral("E") : QStringLiteral("S"))},
                 {"q", Variant::fromDouble(entry ? 2 : 1)},
                 {"co", entry ? Variant::null() : Variant::fromInteger(1)},
                 {"tipo", entry ? Variant::fromInteger(1) : Variant::null()}});
        }
        return true;
    }();
    (void)added;
}

// The base class gives the scripted answer and this override adds just the output file. On a
// refusal the printer is left as the base class returned it.
bool PrintToFileService::runPrintDialog(QPrinter& printer, bool allowPageRange,
                                        const QStringList& fileTypes) {
    const bool accepted =
        ScriptedMessageService::runPrintDialog(printer, allowPageRange, fileTypes);
    if (accepted)
        printer.setOutputFileName(pdfPath);
    return accepted;
}

void MovementWindowTest::SetUp() {
    // The ledger comes before the window, so that it is there for whatever the window looks up.
    addMovementLedger();
    app = std::make_unique<ui::Application>();
    auto scripted = std::make_unique<PrintToFileService>();
    // The raw pointer is taken before ownership moves to the application. It is valid only while
    // the application keeps this service, so nothing may use `messages` after TearDown resets
    // `app`.
    messages = scripted.get();
    app->setMessageService(std::move(scripted));
    host = std::make_unique<HostConnection>();
    // The company is set on the host's own session. `dataBase` is then attached to that same
    // connection's handle, so the window's queries run with company 1 as the current one.
    host->run(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;"));
    dataBase = std::make_unique<data::Database>();
    dataBase->setDatabaseName(QString::fromLatin1(databaseAlias));
    dataBase->setHandle(host->handle());
    // The two lookup forms are created before the window under test, and TearDown clears their
    // global pointers again.
    app->createForm(F_PesquisaGlobal);
    app->createForm(F_PesquisaGlobal5Report);
    window = app->constructForm<TF_Relatorio_Movimentacao>();
    window->show();
    window->activateWindow();
    // typeInto depends on real focus changes, which need an active window. If the wait fails,
    // GoogleTest skips the test body but still runs TearDown.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

void MovementWindowTest::TearDown() {
    // The logo is stored in the database and would outlive the test that set it, so it is removed
    // after every test.
    setLogo(1, std::nullopt);
    // The order matters: the windows go while their database object still exists, and that object
    // goes before the host connection whose handle it borrows.
    app.reset(); // the windows go with the application object
    F_PesquisaGlobal = nullptr;
    F_PesquisaGlobal5Report = nullptr;
    dataBase.reset();
    host.reset();
}

QString MovementWindowTest::labelText(const char* name) {
    QLabel* label = control<QLabel>(name);
    return label ? label->text() : QString();
}

// Backspace empties the edit before the typing starts, so an empty `text` leaves it empty instead
// of keeping the old contents.
void MovementWindowTest::typeInto(const char* edit, const QString& text) {
    auto* line = control<QLineEdit>(edit);
    window->setActiveControl(line);
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Backspace);
    QTest::keyClicks(line, text);
    QTest::keyClick(line, Qt::Key_Tab);
}

// Sets the dates directly, without keystrokes or a change of focus. Both texts must be in the form
// dd/MM/yyyy; anything else gives an invalid QDate.
void MovementWindowTest::setPeriod(const QString& from, const QString& to) {
    control<ui::DateEdit>("Edit_Data_Inicial")->setDate(QDate::fromString(from, "dd/MM/yyyy"));
    control<ui::DateEdit>("Edit_Data_Final")->setDate(QDate::fromString(to, "dd/MM/yyyy"));
}

void MovementWindowTest::setMemo(const QString& text) {
    control<QPlainTextEdit>("MemoGrupo")->setPlainText(text);
}

void MovementWindowTest::preview(const std::function<void(TF_Preview&)>& script) {
    // The script is queued before the click, since the click itself runs the preview and returns
    // after it has closed. That is also why capturing the local `script` by reference works.
    messages->queueModal([&](ui::Form& form) {
        auto& shown = static_cast<TF_Preview&>(form);
        EXPECT_EQ(&shown, F_Preview.data());
        // Pages are generated from the event loop, so events are pumped until the viewer is idle;
        // otherwise the script could see an incomplete page count.
        while (shown.viewer()->isBusy())
            QCoreApplication::processEvents();
        if (script)
            script(shown);
        return ui::ModalResult::Cancel;
    });
    control<ui::SpeedButton>("B_Visualiza")->click();
}

void MovementWindowTest::print(const QString& pdf) {
    // The path has to be in place before the click, because runPrintDialog reads it while the
    // click is being handled. A test that wants the dialog refused queues that answer first.
    messages->pdfPath = pdf;
    control<ui::SpeedButton>("B_Imprime")->click();
}

// Reads the page cache of the window's report, which is still there after the preview has closed.
// The pages are joined into one flat list, so a search can run across a page break.
QStringList MovementWindowTest::reportTexts() {
    QStringList texts;
    const report::PageCache& pages = window->ppReport1().pages();
    for (int i = 0; i < pages.pageCount(); ++i)
        texts << pages.texts(i);
    return texts;
}

// Reads the table through the host connection, the one the window's database is attached to, so it
// sees that session's rows.
std::vector<int> MovementWindowTest::inList() {
    std::vector<int> numbers;
    const auto result = host->run(
        QStringLiteral("select numero from korva.clausula_in where chave = 1 order by numero"));
    for (const auto& row : result.rows)
        numbers.push_back(static_cast<int>(row[0].toInt64()));
    return numbers;
}

QStringList MovementWindowTest::takeMessages() {
    QStringList texts;
    for (const auto& m : messages->messages())
        texts << m.text;
    // Without clearing, the next call would return these texts a second time.
    messages->clearRecord();
    return texts;
}

} // namespace korva::test
