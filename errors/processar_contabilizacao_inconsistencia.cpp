// The accounting inconsistency list and its report.
#include "errors/processar_contabilizacao_inconsistencia.h"

#include "platform/report/devices.h"
#include "platform/report/report_error.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/formatting.h"
#include "platform/ui/application.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/speed_button.h"
#include "session/routines.h"
#include "ui_processar_contabilizacao_inconsistencia.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QResizeEvent>

namespace korva {

TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia = nullptr;

namespace {

struct GridColumn {
    const char* name;
    const char* caption;
    const char* field;
    int width; // 0: the grid's default
};

constexpr GridColumn gridColumns[] = {
    {"cxGrid1DBTableView1CODIGO_EMPRESA", "Empresa", "CODIGO_EMPRESA", 76},
    {"cxGrid1DBTableView1DATA", "Data", "DATA", 74},
    {"cxGrid1DBTableView1CHAVE", "Chave", "CHAVE", 69},
    {"cxGrid1DBTableView1ESPECIE", "Espécie", "ESPECIE", 126},
    {"cxGrid1DBTableView1DOCUMENTO", "Documento", "DOCUMENTO", 146},
    {"cxGrid1DBTableView1DESCRICAO", "Descrição", "DESCRICAO", 0},
};

const QStringList inconsistenciaSql = {
    QStringLiteral("select i.*,"),
    QStringLiteral("       substr(i.descricao_erro, 1, 250) descricao"),
    QStringLiteral("  from korva_fis.inconsistencia_contabilizacao i"),
    QStringLiteral("order by i.data,"),
    QStringLiteral("         i.especie"),
};

QString cellText(const rtl::Variant& value) {
    if (value.isNull())
        return {};
    if (value.type() == rtl::VarType::Date)
        return rtl::dateTimeToString(value.toDateTime());
    return value.toString();
}

} // namespace

// The rows of the query's last opening, copied, as the grid shows them.
class TF_ProcessarContabilizacaoInconsistencia::GridModel : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(std::size(gridColumns));
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid())
            return {};
        if (role == Qt::DisplayRole)
            return rows_[static_cast<std::size_t>(index.row())]
                        [static_cast<std::size_t>(index.column())];
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return QString::fromUtf8(gridColumns[section].caption);
        if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignCenter);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    void load(data::Query& query) {
        beginResetModel();
        rows_.clear();
        if (query.active()) {
            const int recNo = query.recNo();
            for (query.first(); !query.eof(); query.next()) {
                std::vector<QString> row;
                for (const GridColumn& column : gridColumns)
                    row.push_back(
                        cellText(query.fieldByName(QString::fromLatin1(column.field)).value()));
                rows_.push_back(std::move(row));
            }
            if (recNo > 0)
                query.moveTo(recNo);
        }
        endResetModel();
    }

private:
    std::vector<std::vector<QString>> rows_;
};

// The report's data pipeline: Q_Inconsistencia walked from its first row.
class TF_ProcessarContabilizacaoInconsistencia::QueryDataset : public report::Dataset {
public:
    explicit QueryDataset(data::Query& query) : query_(query) {}
    void first() override { query_.first(); }
    void next() override { query_.next(); }
    bool eof() const override { return !query_.active() || query_.eof(); }
    rtl::Variant field(const QString& name) const override {
        data::Field* found = query_.findField(name);
        if (!found)
            throw report::ReportError(QStringLiteral("Field '%1' not found").arg(name));
        return found->value();
    }
    QStringList fieldNames() const override {
        QStringList names;
        for (int i = 0; i < query_.fieldCount(); ++i)
            names << query_.field(i).name();
        return names;
    }

private:
    data::Query& query_;
};

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent)
    : TF_Single_Form5(ChildLayout{}, parent),
      Relatorio(report::loadLayout(QStringLiteral(":/errors/inconsistencia_contabilizacao.json"))),
      model_(std::make_unique<GridModel>()),
      Q_Relatorio(std::make_unique<QueryDataset>(Q_Inconsistencia)) {
    Ui::TF_ProcessarContabilizacaoInconsistencia layout;
    layout.setupUi(this);
    footer_ = layout.cxGrid1DBTableView1Footer;
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    registerHandler(QStringLiteral("FormCreate"),
                    &TF_ProcessarContabilizacaoInconsistencia::FormCreate);
    registerHandler(QStringLiteral("B_ImprimeClick"),
                    &TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick);
    bindLayout();

    ui::DataGrid* view = layout.cxGrid1DBTableView1;
    view->setModel(model_.get());
    for (int i = 0; i < static_cast<int>(std::size(gridColumns)); ++i)
        if (gridColumns[i].width > 0)
            view->setColumnWidth(i, gridColumns[i].width);
    view->horizontalHeader()->setStretchLastSection(true);
    observer_ = Q_Inconsistencia.addObserver([this](data::Query::Event event) {
        if (event == data::Query::Event::Opened || event == data::Query::Event::Closed) {
            model_->load(Q_Inconsistencia);
            footer_->setText(footerText());
        }
    });

    Relatorio.setDataset(Q_Relatorio.get());
    Relatorio.setBeforeGenerate([this] { RelatorioBeforePrint(); });

    Q_Inconsistencia.setDatabaseName(QString::fromLatin1(databaseAlias));
    Q_Inconsistencia.setSql(inconsistenciaSql);
    Q_Inconsistencia.open();
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() {
    Q_Inconsistencia.removeObserver(observer_);
    Relatorio.cancelGeneration();
}

ui::DataGrid* TF_ProcessarContabilizacaoInconsistencia::grid() const {
    return component<ui::DataGrid>(QStringLiteral("cxGrid1DBTableView1"));
}

QString TF_ProcessarContabilizacaoInconsistencia::footerText() const {
    return rtl::formatFloat(QStringLiteral("Total:,0"), model_->rowCount());
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate(QObject* sender) {
    TF_Single_Form5::FormCreate(sender);
    sEmpresaContabil = NomeEmpresa(EmpresaAtual().toDouble());
    const QString formato = rtl::formatSettings().shortDateFormat;
    const QString inicio = rtl::formatDateTime(formato, DataServidor());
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
    generateReport();
    report::printReport(Relatorio.pages(), [](QPrinter& printer, int) {
        ui::Application* app = ui::Application::current();
        return app && app->messages().runPrintDialog(printer, true);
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
