// The multi-select lookup dialog.
#include "lookup/pesquisa_global5_report.h"

#include "lookup/search_text.h"
#include "platform/rtl/errors.h"
#include "platform/rtl/text.h"
#include "platform/ui/application.h"
#include "platform/ui/speed_button.h"
#include "ui_pesquisa_global5_report.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace korva {

// Runs a modal lookup that returns the keys of one or several rows as strings. The caller fills
// parametrosPesquisa and calls Open(); prepare() opens the statement without rows to learn its
// columns and sets up the grid and combo boxes, then FormShow runs the first search. Each search
// rebuilds the SQL from the caller's statement, adds the panel's conditions and accepts at once
// when a single row is found. Marks live in the SEL column of the open query, so results() has to
// read them before Open() clears the parameters and closes the query.
TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;

namespace {

const QColor selectedBackground(10, 36, 106);

/// The grid column that shows result column `i` (0-based) of the statement: the first nine
/// after the check-box column (or from it, in multi-select mode), further ones after the flag
/// column, so that a wide statement still shows every column.
int gridColumnOf(int i, bool multi) {
    // With the flag column at 10, single mode puts result column 0 in grid column 1, 8 in 9, and 9
    // in 11. In multi mode 0 stays at 0, 9 at 9, and 10 goes to 11.
    const int slot = multi ? i : i + 1;
    return slot < TF_PesquisaGlobal5Report::flagColumn ? slot : slot + 1;
}

std::vector<grid::Column> layoutColumns(int count) {
    // At least 11 entries, because index 10 is written below even for a statement with few
    // columns.
    std::vector<grid::Column> columns(static_cast<std::size_t>(std::max(count, 11)));
    columns[0].checkBox = true;
    columns[0].visible = false;
    columns[10].visible = false;
    return columns;
}

} // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* parent)
    : ui::Form(parent), query_(std::make_unique<data::Query>()) {
    Query = query_.get();
    Query->setDatabaseName(QStringLiteral("Data_Base"));
    // Cached updates keep the posted SEL marks in the query; nothing in this class applies them to
    // the database.
    Query->setCachedUpdates(true);
    Ui::TF_PesquisaGlobal5Report layout;
    layout.setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* view = layout.cxGrid1DBTableView1;
    view->setQuery(Query);
    view->setRowSelect(true);
    view->setColumns(layoutColumns(11));
    // Outside the selected row, text is black when the flag column shows "1" or when the lookup
    // has no flag panel, and red otherwise. The flag is read from the grid's flag column, which
    // prepare() binds to the field.
    view->setCustomDrawCell([this](const grid::DataGrid& grid, grid::CellStyle& style) {
        if (style.selectedRow) {
            style.textColor = Qt::white;
            style.background = selectedBackground;
        } else if (grid.displayText(style.row, flagColumn) == QLatin1String("1") ||
                   !component<QWidget>(QStringLiteral("pnlAtivo"))->isVisibleTo(this)) {
            style.textColor = Qt::black;
        } else {
            style.textColor = Qt::red;
        }
    });
    registerHandler(QStringLiteral("FormCreate"), &TF_PesquisaGlobal5Report::FormCreate);
    registerHandler(QStringLiteral("FormShow"), &TF_PesquisaGlobal5Report::FormShow);
    registerHandler(QStringLiteral("FormCloseQuery"), &TF_PesquisaGlobal5Report::FormCloseQuery);
    registerHandler(QStringLiteral("B_OKClick"), &TF_PesquisaGlobal5Report::B_OKClick);
    registerHandler(QStringLiteral("B_CancelaClick"), &TF_PesquisaGlobal5Report::B_CancelaClick);
    registerHandler(QStringLiteral("B_LocalizaClick"), &TF_PesquisaGlobal5Report::B_LocalizaClick);
    registerHandler(QStringLiteral("Pesquisar1Click"), &TF_PesquisaGlobal5Report::Pesquisar1Click);
    registerHandler(QStringLiteral("OK1Click"), &TF_PesquisaGlobal5Report::OK1Click);
    registerHandler(QStringLiteral("Cancela1Click"), &TF_PesquisaGlobal5Report::Cancela1Click);
    registerHandler(QStringLiteral("Localizar1Click"), &TF_PesquisaGlobal5Report::Localizar1Click);
    registerHandler(QStringLiteral("Word_SearchChange"),
                    &TF_PesquisaGlobal5Report::Word_SearchChange);
    registerHandler(QStringLiteral("Word_SearchKeyDown"),
                    &TF_PesquisaGlobal5Report::Word_SearchKeyDown);
    registerHandler(QStringLiteral("chkAtivosClick"), &TF_PesquisaGlobal5Report::chkAtivosClick);
    registerHandler(QStringLiteral("chkInativosClick"),
                    &TF_PesquisaGlobal5Report::chkInativosClick);
    registerHandler(QStringLiteral("cxGrid1DBTableView1DblClick"),
                    &TF_PesquisaGlobal5Report::cxGrid1DBTableView1DblClick);
    registerHandler(QStringLiteral("b_SelecionarTodosClick"),
                    &TF_PesquisaGlobal5Report::b_SelecionarTodosClick);
    registerHandler(QStringLiteral("b_DesmarcarTodosClick"),
                    &TF_PesquisaGlobal5Report::b_DesmarcarTodosClick);
    registerHandler(QStringLiteral("b_InverterSelecaoClick"),
                    &TF_PesquisaGlobal5Report::b_InverterSelecaoClick);
    bindLayout();
    LimpaParametros();
}

// The base class deletes child widgets only after query_ has been destroyed, so the grid cannot be
// left to it.
TF_PesquisaGlobal5Report::~TF_PesquisaGlobal5Report() {
    // The grid observes the query: it goes first.
    delete findChild<grid::DataGrid*>(QStringLiteral("cxGrid1DBTableView1"));
}

void TF_PesquisaGlobal5Report::LimpaParametros() {
    parametrosPesquisa = TParametrosPesquisa{};
}

QString TF_PesquisaGlobal5Report::Predicado(const QString& operador, const QString& valor) const {
    // The qualified name reaches the free function; a plain Predicado would find this member and
    // call itself without end.
    return korva::Predicado(operador, valor);
}

// Wraps the caller's statement as the derived table T, so that later conditions can use its result
// columns by name. The two markers hold the places of the condition and the order. With
// columnsOnly the query is left open on an empty result, ready for prepare() to read its fields.
void TF_PesquisaGlobal5Report::MontaConsulta(bool columnsOnly) {
    Query->close();
    Query->setSql({QStringLiteral("SELECT T.*  FROM ("), parametrosPesquisa.Sql,
                   QStringLiteral(") T "), whereMarker, orderMarker});
    if (!columnsOnly)
        return;
    // Only the columns are needed here: a filter that matches nothing spares reading every
    // row of a large table, which the first search reads anyway.
    QStringList probe = Query->sql();
    probe.insert(4, QStringLiteral("WHERE 1 = 0"));
    Query->setSql(probe);
    Query->open();
}

// Readies the dialog for one lookup. The order matters: the flag name must be settled before the
// panel is shown or hidden, and MontaConsulta(true) must have opened the query before its fields
// are counted. An exception from the statement passes to Open().
void TF_PesquisaGlobal5Report::prepare() {
    auto& p = parametrosPesquisa;
    const bool multi = p.utilizaMultiplasSelecao;
    auto* view = component<grid::DataGrid>(QStringLiteral("cxGrid1DBTableView1"));
    component<QWidget>(QStringLiteral("pnlMultiplasSelecao"))->setVisible(multi);
    // The statement's text is tested here because its columns are not known until the query opens.
    if (p.nomeCampoAtivo.isEmpty() && rtl::upperCase(p.Sql).contains(QLatin1String("ATIVO")))
        p.nomeCampoAtivo = QStringLiteral("ATIVO");
    const bool withFlag = !p.nomeCampoAtivo.isEmpty();
    component<QWidget>(QStringLiteral("pnlAtivo"))->setVisible(withFlag);

    MontaConsulta(true);
    component<ui::SpeedButton>(QStringLiteral("B_Localiza"))->show();
    component<QWidget>(QStringLiteral("Panel1"))->show();
    component<QAction>(QStringLiteral("Pesquisar1"))->setEnabled(true);

    auto* fields = component<QComboBox>(QStringLiteral("ComboBox1"));
    fields->clear();
    int flagPosition = -1;
    selectionPosition_ = -1;
    const int count = Query->fieldCount();
    // Sized by the grid position of the last field: 12 fields in single mode end at grid column
    // 13, which needs 14 entries.
    std::vector<grid::Column> columns = layoutColumns(gridColumnOf(count - 1, multi) + 1);
    // The flag column is bound although it is not shown, because the cell drawing reads the flag
    // from it.
    if (withFlag)
        columns[flagColumn].fieldName = p.nomeCampoAtivo;
    for (int i = 0; i < count; ++i) {
        const QString name = Query->field(i).name();
        fields->addItem(name);
        // Only the field's name is upper-cased, so a nomeCampoAtivo given by the caller must be in
        // capitals to be found.
        if (rtl::upperCase(name) == p.nomeCampoAtivo)
            flagPosition = i;
        if (multi && rtl::upperCase(name) == QLatin1String("SEL"))
            selectionPosition_ = i;
        grid::Column& column = columns[static_cast<std::size_t>(gridColumnOf(i, multi))];
        column.fieldName = name;
    }
    if (flagPosition >= 0)
        fields->removeItem(flagPosition);
    // Counted after the flag has left the list but before SEL does, so that the check-box column
    // is still shown in multi mode.
    const int n = fields->count();
    for (std::size_t c = 0; c < columns.size(); ++c)
        columns[c].visible = false;
    // Shows the first n result columns, which relies on the flag being the statement's last. For
    // CODIGO, NOME, ATIVO in single mode n is 2: grid columns 1 and 2 appear and ATIVO's column 3
    // stays hidden.
    for (int i = 0; i < n; ++i)
        columns[static_cast<std::size_t>(gridColumnOf(i, multi))].visible = true;
    if (multi)
        columns[checkBoxColumn].caption = QString();
    view->setColumns(columns);
    view->setColumnWidth(checkBoxColumn, 41);
    view->setAutoWidth(n <= 3);
    // This position was taken before the flag was removed, so it still fits only while SEL stands
    // before the flag.
    if (selectionPosition_ >= 0)
        fields->removeItem(selectionPosition_);
    // DefaultField counts from 1 over the names left in the list, without SEL and the flag; 1
    // selects entry 0, and 0 would give -1, no selection.
    fields->setCurrentIndex(p.DefaultField - 1);
    component<QComboBox>(QStringLiteral("ComboBox2"))->setCurrentIndex(p.DefaultOperator - 1);
    // Tells FormShow that the search panel is ready and the word box should get the focus.
    setProperty("tag", 1);
}

// Returns null both when prepare() throws a standard exception and when the user cancels. An
// accepted lookup returns a list, which is empty if the first key is blank. Exceptions from the
// dialog itself or from results() reach the caller, with the query closed on the way out.
std::unique_ptr<QStringList> TF_PesquisaGlobal5Report::Open() {
    struct CloseOnExit {
        data::Query* query;
        ~CloseOnExit() { query->close(); }
    } closing{Query};
    try {
        prepare();
    } catch (const std::exception&) {
        LimpaParametros();
        return nullptr;
    }
    if (showModal() != ui::ModalResult::Ok)
        return nullptr;
    // Read before LimpaParametros(), since results() needs ResultField and the selection mode.
    auto list = results();
    LimpaParametros();
    return list;
}

// Three cases: the current row in single mode, the only row in multi mode, or each row whose SEL
// is 1. Keys 10, 20, 30 with SEL 1, 0, 1 give 10 and 30; if the first marked key were blank, the
// list would be empty.
std::unique_ptr<QStringList> TF_PesquisaGlobal5Report::results() const {
    auto list = std::make_unique<QStringList>();
    const auto& p = parametrosPesquisa;
    if (!Query->active())
        return list;
    // A key that is NULL cannot be given as text: the list ends before it.
    auto add = [&](int row, int field) {
        const rtl::Variant key = Query->value(row, field);
        if (key.isBlank())
            return false;
        list->append(key.toString());
        return true;
    };
    if (!p.utilizaMultiplasSelecao) {
        // recNo() and ResultField count from 1 while value() counts from 0: record 3 with
        // ResultField 1 reads value(2, 0).
        add(Query->recNo() - 1, p.ResultField - 1);
    } else if (Query->recordCount() == 1) {
        // A sole row needs no mark. ResultField is used without subtracting 1 because SEL occupies
        // field 0 in multi mode, so ResultField 1 means field 1.
        add(0, p.ResultField);
    } else {
        const int sel = selField();
        for (int row = 0; row < Query->recordCount(); ++row)
            if (Query->value(row, sel).toInt64() == 1 && !add(row, p.ResultField))
                break;
    }
    return list;
}

int TF_PesquisaGlobal5Report::selField() const {
    if (data::Field* field = Query->findField(QStringLiteral("SEL")))
        return field->index();
    throw rtl::Error(QStringLiteral("The statement of a multiple-choice lookup has no column SEL"));
}

void TF_PesquisaGlobal5Report::FormCreate(QObject*) {
    LimpaParametros();
}

void TF_PesquisaGlobal5Report::FormShow(QObject*) {
    if (property("tag").toInt() == 1) {
        auto* word = component<QLineEdit>(QStringLiteral("Word_Search"));
        setActiveControl(word);
        // The earlier word is kept and selected rather than cleared: typing replaces it, and the
        // search below still sees it.
        word->selectAll();
    } else {
        setActiveControl(component<QWidget>(QStringLiteral("cxGrid1DBTableView1")));
    }
    component<QCheckBox>(QStringLiteral("chkAtivos"))->setChecked(true);
    component<QCheckBox>(QStringLiteral("chkInativos"))->setChecked(false);
    // This first search may find exactly one row, and then the dialog is accepted as it opens.
    B_LocalizaClick(this);
}

void TF_PesquisaGlobal5Report::FormCloseQuery(QObject*) {
    // On Ok the parameters must survive, because Open() still calls results() afterwards.
    if (modalResult() != ui::ModalResult::Ok)
        LimpaParametros();
}

void TF_PesquisaGlobal5Report::B_OKClick(QObject*) {
    setModalResult(ui::ModalResult::Ok);
}

void TF_PesquisaGlobal5Report::B_CancelaClick(QObject*) {
    setModalResult(ui::ModalResult::Cancel);
}

void TF_PesquisaGlobal5Report::B_LocalizaClick(QObject*) {
    // isVisibleTo(this) tells whether the panel was hidden by prepare(), even if the dialog itself
    // is not on screen yet.
    const bool withFlag = component<QWidget>(QStringLiteral("pnlAtivo"))->isVisibleTo(this);
    const bool ativos = component<QCheckBox>(QStringLiteral("chkAtivos"))->isChecked();
    const bool inativos = component<QCheckBox>(QStringLiteral("chkInativos"))->isChecked();
    // Leaves before the query is touched, so the rows already listed stay.
    if (withFlag && !ativos && !inativos) {
        if (auto* app = ui::Application::current())
            app->showMessage(
                ui::MessageKind::Information,
                QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
        return;
    }
    // Starting again from the bare statement keeps the conditions of earlier searches from piling
    // up.
    MontaConsulta(false);
    BusyCursor busy;
    QStringList lines = Query->sql();
    applySearchPanel(*this, lines);
    if (withFlag) {
        const QString& flag = parametrosPesquisa.nomeCampoAtivo;
        // With only chkAtivos checked the line is " AND ATIVO = 1 " for a flag named ATIVO; with
        // both checked no filter is needed. It starts with AND, so it relies on a condition
        // already being in the text.
        if (ativos && !inativos)
            lines.append(QStringLiteral(" AND ") + flag + QStringLiteral(" = 1 "));
        else if (inativos && !ativos)
            lines.append(QStringLiteral(" AND ") + flag + QStringLiteral(" = 0 "));
        else
            lines.append(QString());
    }
    Query->setSql(lines);
    Query->close();
    Query->open();
    // A single hit is accepted without asking, in multi mode too, where results() does not look at
    // its mark. No hits leave the dialog open with an empty grid.
    if (Query->recordCount() == 1)
        component<ui::SpeedButton>(QStringLiteral("B_OK"))->click();
    else if (Query->recordCount() > 1)
        Query->first();
}

void TF_PesquisaGlobal5Report::Pesquisar1Click(QObject*) {
    B_LocalizaClick(this);
}

void TF_PesquisaGlobal5Report::OK1Click(QObject*) {
    component<ui::SpeedButton>(QStringLiteral("B_OK"))->click();
}

void TF_PesquisaGlobal5Report::Cancela1Click(QObject*) {
    component<ui::SpeedButton>(QStringLiteral("B_Cancela"))->click();
}

void TF_PesquisaGlobal5Report::Localizar1Click(QObject*) {
    B_LocalizaClick(this);
    setActiveControl(component<QWidget>(QStringLiteral("cxGrid1DBTableView1")));
}

void TF_PesquisaGlobal5Report::Word_SearchChange(QObject*) {
    component<ui::SpeedButton>(QStringLiteral("B_Localiza"))
        ->setEnabled(!component<QLineEdit>(QStringLiteral("Word_Search"))->text().isEmpty());
}

// Calls the search directly instead of pressing B_Localiza, so Enter also works with an empty
// word, when the button may be disabled.
void TF_PesquisaGlobal5Report::Word_SearchKeyDown(QObject*, ui::KeyArgs& key) {
    if (key.key == Qt::Key_Return || key.key == Qt::Key_Enter) {
        key.handled = true;
        B_LocalizaClick(this);
    }
}

void TF_PesquisaGlobal5Report::chkAtivosClick(QObject*) {
    B_LocalizaClick(this);
}

void TF_PesquisaGlobal5Report::chkInativosClick(QObject*) {
    B_LocalizaClick(this);
}

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1DblClick(QObject*) {
    if (!Query->active() || Query->recordCount() == 0)
        return;
    // Adds the current row to the marks and then accepts; rows marked earlier keep their 1 and are
    // returned with it.
    if (parametrosPesquisa.utilizaMultiplasSelecao) {
        Query->edit();
        Query->field(selField()).setValue(rtl::Variant::fromDouble(1));
        Query->post();
    }
    component<ui::SpeedButton>(QStringLiteral("B_OK"))->click();
}

// Walks the whole result and writes SEL in each row, so rows scrolled out of view change too.
// Invert turns 0 into 1 and any other number into 0: 1, 0, 1 becomes 0, 1, 0.
void TF_PesquisaGlobal5Report::mark(Marking how) {
    if (!Query->active() || Query->recordCount() == 0)
        return;
    const int sel = selField();
    // The walk moves the query's current record, so the position is kept and restored after the
    // loop.
    const int remembered = Query->recNo();
    for (Query->first(); !Query->eof(); Query->next()) {
        Query->edit();
        data::Field& field = Query->field(sel);
        int value = 1;
        if (how == Marking::None)
            value = 0;
        else if (how == Marking::Invert)
            value = field.value().toInt64() == 0 ? 1 : 0;
        field.setValue(rtl::Variant::fromDouble(value));
        Query->post();
    }
    Query->moveTo(remembered);
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick(QObject*) {
    mark(Marking::All);
}

void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick(QObject*) {
    mark(Marking::None);
}

void TF_PesquisaGlobal5Report::b_InverterSelecaoClick(QObject*) {
    mark(Marking::Invert);
}

} // namespace korva
