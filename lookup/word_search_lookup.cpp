// The shared behaviour of the word-search lookup dialogs.
#include "lookup/word_search_lookup.h"

#include "lookup/search_text.h"
#include "platform/rtl/text.h"
#include "platform/ui/speed_button.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace korva {

namespace {

// Runs a modal lookup over a caller's SELECT wrapped in an outer query. openLookup builds the
// statement, opens it to learn the columns, fills the search controls and shows the dialog; OK
// leads back to it with the key of the current row. While the dialog is open, the statement text
// held by Query is the shared state: a search rewrites the lines between the markers, a title
// click those from the ORDER BY marker on, so filter and order survive each other.
bool isRowid(const QString& name) {
    return rtl::upperCase(name) == QLatin1String("ROWID");
}

} // namespace

WordSearchLookup::WordSearchLookup(Variant variant, QWidget* parent)
    : ui::Form(parent), variant_(std::move(variant)), query_(std::make_unique<data::Query>()) {
    Query = query_.get();
    Query->setDatabaseName(QStringLiteral("Data_Base"));
}

WordSearchLookup::~WordSearchLookup() {
    // The observer calls back into this object, and 0 means none was added. query_ is a member and
    // dies before the base class deletes child widgets, so the grid has to be deleted here while
    // the query still exists.
    if (afterOpen_)
        Query->removeObserver(afterOpen_);
    // The grid observes the query: it goes first.
    delete findChild<grid::DataGrid*>(QStringLiteral("DBGrid1"));
}

void WordSearchLookup::registerSharedHandlers() {
    registerHandler(QStringLiteral("FormShow"), &WordSearchLookup::FormShow);
    registerHandler(QStringLiteral("B_OKClick"), &WordSearchLookup::B_OKClick);
    registerHandler(QStringLiteral("B_CancelaClick"), &WordSearchLookup::B_CancelaClick);
    registerHandler(QStringLiteral("DBGrid1DblClick"), &WordSearchLookup::DBGrid1DblClick);
    registerHandler(QStringLiteral("DBGrid1TitleClick"), &WordSearchLookup::DBGrid1TitleClick);
    registerHandler(QStringLiteral("Pesquisar1Click"), &WordSearchLookup::Pesquisar1Click);
    registerHandler(QStringLiteral("OK1Click"), &WordSearchLookup::OK1Click);
    registerHandler(QStringLiteral("Cancela1Click"), &WordSearchLookup::Cancela1Click);
    registerHandler(QStringLiteral("Localizar1Click"), &WordSearchLookup::Localizar1Click);
    registerHandler(QStringLiteral("Word_SearchKeyDown"), &WordSearchLookup::Word_SearchKeyDown);
}

void WordSearchLookup::attachGrid() {
    component<grid::DataGrid>(QStringLiteral("DBGrid1"))->setQuery(Query);
    // After the grid's own observer: the grid has its columns when this runs.
    if (variant_.hideRowid)
        afterOpen_ = Query->addObserver([this](data::Query::Event event) {
            if (event == data::Query::Event::Opened)
                QueryAfterOpen();
        });
}

QString WordSearchLookup::Predicado(const QString& operador, const QString& valor) const {
    // The qualifier reaches the free function; without it the member would call itself.
    return korva::Predicado(operador, valor);
}

rtl::Variant WordSearchLookup::openLookup(const QString& sql, int resultField, int defaultField,
                                          int defaultOperator, pgStyle style,
                                          const QString& orderField) {
    // Closes the query on each way out, exceptions included. The return value is built before this
    // destructor runs, so the key is read while the query is still open.
    struct CloseOnExit {
        data::Query* query;
        ~CloseOnExit() { query->close(); }
    } closing{Query};
    Query->close();
    QStringList lines{QStringLiteral("SELECT * FROM ("), sql, QStringLiteral(")"), whereMarker,
                      orderMarker};
    if (!orderField.isEmpty())
        lines << QStringLiteral("ORDER BY \"") + rtl::trim(orderField) + u'"';
    Query->setSql(lines);
    // Opened before the dialog appears because the column list below comes from the result.
    Query->open();

    const bool wordSearch = style == pgStyle::pgWordSearch;
    component<ui::SpeedButton>(variant_.searchButton)->setVisible(wordSearch);
    component<QWidget>(QStringLiteral("Panel1"))->setVisible(wordSearch);
    component<QAction>(QStringLiteral("Pesquisar1"))->setEnabled(wordSearch);
    setProperty("tag", wordSearch ? 1 : 0);
    if (wordSearch) {
        auto* fields = component<QComboBox>(QStringLiteral("ComboBox1"));
        fields->clear();
        for (int i = 0; i < Query->fieldCount(); ++i)
            fields->addItem(Query->field(i).name());
        fields->setCurrentIndex(defaultField - 1);
        component<QComboBox>(QStringLiteral("ComboBox2"))->setCurrentIndex(defaultOperator - 1);
        if (variant_.hideRowid) {
            // ROWID goes only after the default is selected, so defaultField still counts it. With
            // ROWID, CODE, NAME and defaultField 2, CODE is selected and stays so when ROWID goes.
            // If ROWID itself was the default, the selection is cleared rather than left to move
            // to a neighbour.
            for (int i = fields->count() - 1; i >= 0; --i) {
                if (!isRowid(fields->itemText(i)))
                    continue;
                const bool wasSelected = fields->currentIndex() == i;
                fields->removeItem(i);
                if (wasSelected)
                    fields->setCurrentIndex(-1);
                break;
            }
        }
    }
    if (showModal() != ui::ModalResult::Ok)
        return rtl::Variant::null();
    // resultField is 1-based and counts the query's columns, hidden ROWID included: 1 reads
    // field(0), and 0 is out of range.
    return Query->active() ? Query->field(resultField - 1).value() : rtl::Variant::null();
}

void WordSearchLookup::search() {
    BusyCursor busy;
    QStringList lines = Query->sql();
    applySearchPanel(*this, lines);
    Query->setSql(lines);
    Query->open();
    if (!variant_.acceptOneRow)
        return;
    // One row is accepted as if OK were pressed, several put the cursor on the first, and none
    // leaves the dialog waiting.
    if (Query->recordCount() == 1)
        component<ui::SpeedButton>(QStringLiteral("B_OK"))->click();
    else if (Query->recordCount() > 1)
        Query->first();
}

void WordSearchLookup::QueryAfterOpen() {
    auto* view = findChild<grid::DataGrid*>(QStringLiteral("DBGrid1"));
    if (!view)
        return;
    // Hiding affects the grid alone; the query keeps the column, so it can still be the key.
    // Columns are set both ways at each opening.
    for (int c = 0; c < view->columnCount(); ++c)
        view->setColumnVisible(c, !isRowid(view->fieldName(c)));
}

void WordSearchLookup::FormShow(QObject*) {
    auto* word = component<QLineEdit>(QStringLiteral("Word_Search"));
    auto* view = component<QWidget>(QStringLiteral("DBGrid1"));
    if (!variant_.focusByTag) {
        // isVisibleTo asks about the field relative to the form, so a form not yet on screen does
        // not count as hidden.
        if (word->isVisibleTo(this) && word->isEnabled())
            setActiveControl(word);
    } else if (property("tag").toInt() == 1) {
        setActiveControl(word);
        word->selectAll();
    } else {
        setActiveControl(view);
    }
}

void WordSearchLookup::B_OKClick(QObject*) {
    setModalResult(ui::ModalResult::Ok);
}

void WordSearchLookup::B_CancelaClick(QObject*) {
    setModalResult(ui::ModalResult::Cancel);
}

void WordSearchLookup::DBGrid1DblClick(QObject*) {
    component<ui::SpeedButton>(QStringLiteral("B_OK"))->click();
}

void WordSearchLookup::DBGrid1TitleClick(QObject*, int column) {
    BusyCursor busy;
    auto* view = component<grid::DataGrid>(QStringLiteral("DBGrid1"));
    const QString name = view->fieldName(column);
    QStringList lines = Query->sql();
    // Everything from the marker on is replaced and the marker written again, since the next
    // search needs it to find where its filter ends. Another click on the same title keeps the
    // order ascending.
    const int o = lastLineContaining(lines, orderMarker);
    if (o >= 0)
        lines = lines.mid(0, o);
    lines << orderMarker << QStringLiteral("ORDER BY ") + quoteName(name);
    Query->setSql(lines);
    Query->open();
}

void WordSearchLookup::clickSearchButton() {
    // The keyboard paths search even while the button is disabled.
    search();
}

void WordSearchLookup::Pesquisar1Click(QObject*) {
    clickSearchButton();
}

void WordSearchLookup::OK1Click(QObject*) {
    component<ui::SpeedButton>(QStringLiteral("B_OK"))->click();
}

void WordSearchLookup::Cancela1Click(QObject*) {
    component<ui::SpeedButton>(QStringLiteral("B_Cancela"))->click();
}

void WordSearchLookup::Localizar1Click(QObject*) {
    clickSearchButton();
    setActiveControl(component<QWidget>(QStringLiteral("DBGrid1")));
}

void WordSearchLookup::Word_SearchKeyDown(QObject*, ui::KeyArgs& key) {
    if (key.key == Qt::Key_Return || key.key == Qt::Key_Enter) {
        // Set before the search, so the key counts as handled even if the search throws.
        key.handled = true;
        clickSearchButton();
    }
}

} // namespace korva
