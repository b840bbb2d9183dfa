// The single-table lookup dialog.
#include "lookup/pesquisa_global.h"

#include "lookup/search_text.h"
#include "platform/grid/data_grid.h"
#include "platform/rtl/errors.h"
#include "platform/rtl/text.h"
#include "platform/ui/speed_button.h"
#include "ui_pesquisa_global.h"

#include <QAction>
#include <QLineEdit>
#include <QRadioButton>

namespace korva {

// Runs a modal lookup over the SELECT that the caller puts into Query and returns the key of the
// accepted row. Showing the dialog runs FormShow, which sets up the search panel and opens the
// query; a later search writes the word into the parameter again and reopens it. The actions and
// the grid's double click press the buttons, whose handlers end the dialog through its modal
// result. Open() then copies the chosen row into Results while the query is still open.
TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;

namespace {

/// Closes the query when the lookup ends, however it ends.
struct CloseOnExit {
    data::Query* query;
    ~CloseOnExit() { query->close(); }
};

} // namespace

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent)
    : ui::Form(parent), ownedQuery_(std::make_unique<data::Query>()) {
    Query = ownedQuery_.get();
    Query->setDatabaseName(QStringLiteral("Data_Base"));
    Ui::TF_PesquisaGlobal layout;
    layout.setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    layout.DBGrid1->setQuery(Query);
    registerHandler(QStringLiteral("FormShow"), &TF_PesquisaGlobal::FormShow);
    registerHandler(QStringLiteral("B_PesquisaClick"), &TF_PesquisaGlobal::B_PesquisaClick);
    registerHandler(QStringLiteral("B_OKClick"), &TF_PesquisaGlobal::B_OKClick);
    registerHandler(QStringLiteral("B_CancelaClick"), &TF_PesquisaGlobal::B_CancelaClick);
    registerHandler(QStringLiteral("DBGrid1DblClick"), &TF_PesquisaGlobal::DBGrid1DblClick);
    registerHandler(QStringLiteral("DBGrid1TitleClick"), &TF_PesquisaGlobal::DBGrid1TitleClick);
    registerHandler(QStringLiteral("Pesquisar1Click"), &TF_PesquisaGlobal::Pesquisar1Click);
    registerHandler(QStringLiteral("OK1Click"), &TF_PesquisaGlobal::OK1Click);
    registerHandler(QStringLiteral("Cancela1Click"), &TF_PesquisaGlobal::Cancela1Click);
    registerHandler(QStringLiteral("Pesquisar2Click"), &TF_PesquisaGlobal::Pesquisar2Click);
    bindLayout();
}

// Members are destroyed before QWidget deletes its child widgets, so without this step ownedQuery_
// would be gone while the grid still pointed at it.
TF_PesquisaGlobal::~TF_PesquisaGlobal() {
    // The grid observes the query: it goes first.
    delete findChild<grid::DataGrid*>(QStringLiteral("DBGrid1"));
}

// With " ana " typed the word becomes ANA, then %ANA% for RadioButton1, ANA% for RadioButton2 and
// %ANA when neither is checked. An empty word leaves only percent signs, which as a LIKE pattern
// match any text that is not NULL.
QString TF_PesquisaGlobal::preparedWord() const {
    const QString w =
        rtl::trim(rtl::upperCase(component<QLineEdit>(QStringLiteral("Word_Search"))->text()));
    if (component<QRadioButton>(QStringLiteral("RadioButton1"))->isChecked())
        return u'%' + w + u'%';
    if (component<QRadioButton>(QStringLiteral("RadioButton2"))->isChecked())
        return w + u'%';
    return u'%' + w;
}

void TF_PesquisaGlobal::fillWordSearch() {
    Query->paramByName(QStringLiteral("WordSearch")).setAsString(preparedWord());
}

void TF_PesquisaGlobal::reopen() {
    Query->close();
    Query->open();
}

void TF_PesquisaGlobal::FormShow(QObject*) {
    component<QAction>(QStringLiteral("Pesquisar1"))->setEnabled(WordSearch);
    auto* word = component<QLineEdit>(QStringLiteral("Word_Search"));
    // Cleared before fillWordSearch() reads it, so each showing starts without the word of the
    // last one.
    word->clear();
    auto* panel = component<QWidget>(QStringLiteral("Panel1"));
    // Without WordSearch the parameter is left alone, since the caller's statement need not
    // contain it then.
    if (WordSearch) {
        panel->show();
        setActiveControl(word);
        fillWordSearch();
    } else {
        panel->hide();
        setActiveControl(component<QWidget>(QStringLiteral("DBGrid1")));
    }
    reopen();
}

void TF_PesquisaGlobal::B_PesquisaClick(QObject*) {
    fillWordSearch();
    reopen();
}

void TF_PesquisaGlobal::B_OKClick(QObject*) {
    setModalResult(ui::ModalResult::Ok);
}

void TF_PesquisaGlobal::B_CancelaClick(QObject*) {
    setModalResult(ui::ModalResult::Cancel);
}

void TF_PesquisaGlobal::DBGrid1DblClick(QObject*) {
    component<ui::SpeedButton>(QStringLiteral("B_OK"))->click();
}

void TF_PesquisaGlobal::DBGrid1TitleClick(QObject*, int column) {
    OrdenaPorColuna(*component<grid::DataGrid>(QStringLiteral("DBGrid1")), column);
}

void TF_PesquisaGlobal::Pesquisar1Click(QObject*) {
    component<ui::SpeedButton>(QStringLiteral("B_Pesquisa"))->click();
}

void TF_PesquisaGlobal::OK1Click(QObject*) {
    component<ui::SpeedButton>(QStringLiteral("B_OK"))->click();
}

void TF_PesquisaGlobal::Cancela1Click(QObject*) {
    component<ui::SpeedButton>(QStringLiteral("B_Cancela"))->click();
}

void TF_PesquisaGlobal::Pesquisar2Click(QObject*) {
    component<ui::SpeedButton>(QStringLiteral("B_Pesquisa"))->click();
    setActiveControl(component<QWidget>(QStringLiteral("DBGrid1")));
}

rtl::Variant TF_PesquisaGlobal::Open() {
    // Declared first, so its destructor runs after the row has been copied; a cancel or an
    // exception closes the query too.
    CloseOnExit closing{Query};
    if (showModal() != ui::ModalResult::Ok)
        return rtl::Variant::null();
    // ResultField counts from 1 and field() from 0, so ResultField 1 reads field 0.
    const rtl::Variant result =
        Query->active() ? Query->field(ResultField - 1).value() : rtl::Variant::null();
    // Gathered in a local vector and moved at the end, so an exception while reading leaves the
    // previous Results whole.
    std::vector<rtl::Variant> row;
    for (int i = 0; i < Query->fieldCount(); ++i)
        row.push_back(Query->field(i).value());
    Results = std::move(row);
    return result;
}

rtl::Variant TF_PesquisaGlobal::GetResults(int index) const {
    // With three columns, 1 to 3 are accepted and 3 reads Results[2]; before the first accepted
    // Open() the vector is empty and every index throws.
    if (index < 1 || index > static_cast<int>(Results.size()))
        throw rtl::Error(
            QStringLiteral("GetResults: column %1 does not exist in the last chosen row (1 to %2)")
                .arg(index)
                .arg(Results.size()));
    return Results[static_cast<std::size_t>(index - 1)];
}

} // namespace korva
