// The accounting inconsistency list and its report.
#include "errors/processar_contabilizacao_inconsistencia.h"

#include "platform/grid/data_grid.h"
#include "platform/report/devices.h"
#include "platform/report_data/query_dataset.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/formatting.h"
#include "platform/ui/application.h"
#include "platform/ui/speed_button.h"
#include "session/routines.h"
#include "ui_processar_contabilizacao_inconsistencia.h"

#include <QHeaderView>
#include <QPrinter>
#include <QResizeEvent>

namespace korva {

// Opens one query on the pending inconsistencies in the constructor and lets two readers share it:
// the grid directly, the report through a dataset wrapper. The company and period texts take a
// separate path: FormCreate stores them in members, and the report's before-generate callback
// copies them into its labels, so creation has to be dispatched before the first print. Grid and
// report both refer to members of the window, which is why teardown stops the report and detaches
// the grid before those members are destroyed.
TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia = nullptr;

namespace {

struct GridColumn {
    const char* name;
    const char* caption;
    const char* field;
    int width; // 0: the grid's default
};

// A row's position is its column index in the grid; the width loop in the constructor depends on
// the two sharing this order.
constexpr GridColumn gridColumns[] = {
    {"cxGrid1DBTableView1CODIGO_EMPRESA", "Empresa", "CODIGO_EMPRESA", 76},
    {"cxGrid1DBTableView1DATA", "Data", "DATA", 74},
    {"cxGrid1DBTableView1CHAVE", "Chave", "CHAVE", 69},
    {"cxGrid1DBTableView1ESPECIE", "Espécie", "ESPECIE", 126},
    {"cxGrid1DBTableView1DOCUMENTO", "Documento", "DOCUMENTO", 146},
    {"cxGrid1DBTableView1DESCRICAO", "Descrição", "DESCRICAO", 0},
};

// The descricao alias feeds the DESCRICAO column with the first 250 characters of the error text;
// the other grid fields come from i.*.
const QStringList inconsistenciaSql = {
    QStringLiteral("select i.*,"),
    QStringLiteral("       substr(i.descricao_erro, 1, 250) descricao"),
    QStringLiteral("  from korva_fis.inconsistencia_contabilizacao i"),
    QStringLiteral("order by i.data,"),
    QStringLiteral("         i.especie"),
};

} // namespace

// Q_Relatorio is built over Q_Inconsistencia, which the class declares first, so the query exists
// before the wrapper and is destroyed after it.
TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent)
    : TF_Single_Form5(ChildLayout{}, parent),
      Relatorio(report::loadLayout(QStringLiteral(":/errors/inconsistencia_contabilizacao.json"))),
      Q_Relatorio(std::make_unique<report::QueryDataset>(Q_Inconsistencia)) {
    Ui::TF_ProcessarContabilizacaoInconsistencia layout;
    layout.setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    registerHandler(QStringLiteral("FormCreate"),
                    &TF_ProcessarContabilizacaoInconsistencia::FormCreate);
    registerHandler(QStringLiteral("B_ImprimeClick"),
                    &TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick);
    bindLayout();

    grid::DataGrid* view = layout.cxGrid1DBTableView1;
    std::vector<grid::Column> columns;
    for (const GridColumn& column : gridColumns)
        columns.push_back({QString::fromLatin1(column.field), QString::fromUtf8(column.caption)});
    view->setColumns(std::move(columns));
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    view->horizontalHeader()->setStretchLastSection(true);
    view->setFooterVisible(true);
    view->setSummaries({{0, grid::Summary::Kind::Count, QStringLiteral("Total:,0")}});
    // Attached while the query is still closed; the reset handler is connected before open() too,
    // so the first opening already gets the stored widths.
    view->setQuery(&Q_Inconsistencia);
    // The stored widths hold over the grid's fitting at every opening.
    connect(&view->queryModel(), &grid::QueryModel::queryReset, this, [view] {
        // Index 0 gets 76; DESCRICAO at index 5 has width 0, is skipped, and as the last section
        // stretches over the remaining space.
        for (int i = 0; i < static_cast<int>(std::size(gridColumns)); ++i)
            if (gridColumns[i].width > 0)
                view->setColumnWidth(i, gridColumns[i].width);
    });

    Relatorio.setDataset(Q_Relatorio.get());
    Relatorio.setBeforeGenerate([this] { RelatorioBeforePrint(); });

    Q_Inconsistencia.setDatabaseName(QString::fromLatin1(databaseAlias));
    Q_Inconsistencia.setSql(inconsistenciaSql);
    try {
        Q_Inconsistencia.open();
    } catch (...) {
        // The grid outlives this object's members when the constructor fails.
        view->setQuery(nullptr);
        // The destructor does not run for an object whose constructor throws, so the detaching has
        // to happen here as well.
        throw;
    }
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() {
    Relatorio.cancelGeneration();
    // The grid lets go of the query before the query goes.
    grid()->setQuery(nullptr);
}

grid::DataGrid* TF_ProcessarContabilizacaoInconsistencia::grid() const {
    return component<grid::DataGrid>(QStringLiteral("cxGrid1DBTableView1"));
}

QString TF_ProcessarContabilizacaoInconsistencia::footerText() const {
    return grid()->footerText(0);
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate(QObject* sender) {
    TF_Single_Form5::FormCreate(sender);
    sEmpresaContabil = NomeEmpresa(EmpresaAtual().toDouble());
    const QString formato = rtl::formatSettings().shortDateFormat;
    const QString inicio = rtl::formatDateTime(formato, DataServidor());
    // With dd/mm/yyyy on 5 March 2024 the line reads 05/03/2024 a 05/03/2024; the server date is
    // fetched once for each half, and the dates of the listed rows play no part.
    sPeriodoContabil =
        inicio + QStringLiteral(" a ") + rtl::formatDateTime(formato, DataServidor());
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint() {
    Relatorio.component(QStringLiteral("pplbEmpresa")).caption = sEmpresaContabil;
    Relatorio.component(QStringLiteral("pplbPeriodo")).caption = sPeriodoContabil;
}

void TF_ProcessarContabilizacaoInconsistencia::generateReport() {
    Relatorio.generate();
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject*) {
    // The pages are generated anew on each click, before the printer dialog appears.
    generateReport();
    report::printReport(Relatorio.pages(),
                        [](QPrinter& printer, int, const QStringList& fileTypes) {
                            // Without an application object the callback returns false and no
                            // dialog opens.
                            ui::Application* app = ui::Application::current();
                            return app && app->messages().runPrintDialog(printer, true, fileTypes);
                        });
}

void TF_ProcessarContabilizacaoInconsistencia::resizeEvent(QResizeEvent* event) {
    TF_Single_Form5::resizeEvent(event);
    // The tool bar's strips follow the window's width.
    for (const char* name : {"Panel_TopToolBar", "ToolBar1", "Bevel_Panel"})
        if (auto* strip = findChild<QWidget*>(QString::fromLatin1(name)))
            strip->resize(event->size().width(), strip->height());
}

} // namespace korva
