// Benchmark: F_PesquisaGlobal5Report opened on 100,000 materials, from Open() to the first
// painted grid, against the statement of its first search run alone; and the peak memory.
#include "lookup/pesquisa_global5_report.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/grid/data_grid.h"
#include "platform/ui/application.h"
#include "platform/ui/scripted_message_service.h"
#include "suitedb/engine/embedded_driver.h"
#include "suitedb/engine/server_catalog.h"
#include "suitedb/engine/server_session.h"
#include "suitedb/objects/suite_database.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {

using namespace korva;

constexpr int materials = 100000;
constexpr int repetitions = 5; // the best of five: these machines are shared and noisy

const QString lookupSql = QStringLiteral(
    "SELECT NOME \"Descrição\", CODIGO_MATERIAL \"Código\", ATIVO FROM KORVA_MAT.MATERIAL");

long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void createDatabase(const QString& path) {
    auto& catalog = suitedb::ServerCatalog::instance();
    suitedb::createEmptySuiteDatabase(path, catalog);
    auto owner = suitedb::ServerSession::openAsOwner(path, &catalog);
    suitedb::createUser(*owner, QStringLiteral("bench"), QStringLiteral("bench"));
    owner->executeScript(QStringLiteral(
        "INSERT INTO KORVA_MAT.UNIDADE_MEDIDA VALUES ('UN', 'Unidade');"
        "INSERT INTO KORVA_MAT.FAMILIA (CODIGO_FAMILIA, NOME) VALUES (1, 'FIXADORES');"
        "INSERT INTO KORVA_MAT.GRUPO VALUES (11, 'PARAFUSO', 1);"));
    // Upper-case names as the suite keeps them; one in fifty inactive.
    owner->executeNative(
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO KORVA_MAT__MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, "
            "CODIGO_FAMILIA, CODIGO_GRUPO, APLICACAO_DIRETA, ATIVO) "
            "SELECT i, 'PARAFUSO SEXTAVADO ' || (i % 40) || 'MM LOTE ' || i, 'UN', 1, 11, 0, "
            "CASE WHEN i % 50 = 0 THEN 0 ELSE 1 END FROM n")
            .arg(materials));
}

double seconds(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    try {
        suitedb::registerSuiteObjects(suitedb::ServerCatalog::instance());
        suitedb::registerEmbeddedDriver();
        const QString path = QDir(dir).filePath(QStringLiteral("lookup-100k.db"));
        if (!QFileInfo::exists(path))
            createDatabase(path);

        ui::Application app;
        auto scripted = std::make_unique<ui::ScriptedMessageService>();
        ui::ScriptedMessageService* messages = scripted.get();
        app.setMessageService(std::move(scripted));
        data::Database database;
        database.setDatabaseName(QStringLiteral("Data_Base"));
        database.setParams({QStringLiteral("SERVER NAME=") + path,
                            QStringLiteral("USER NAME=bench"), QStringLiteral("PASSWORD=bench")});
        database.open();
        auto* dialog = app.constructForm<TF_PesquisaGlobal5Report>();
        const long peakBefore = peakKilobytes();

        // The statement that the show's first search runs, with the same filter lines.
        const QStringList firstSearch{QStringLiteral("SELECT T.*  FROM ("),
                                      lookupSql,
                                      QStringLiteral(") T "),
                                      QStringLiteral("/* Clausula WHERE */"),
                                      QStringLiteral("WHERE Upper(\"Código\") LIKE '%%' "),
                                      QStringLiteral("/* Clausula ORDER BY */"),
                                      QStringLiteral(" AND ATIVO = 1 ")};
        double queryAlone = 1e30;
        double firstPaint = 1e30;
        int rows = 0;
        int shownRows = 0;
        for (int i = 0; i < repetitions; ++i) {
            QElapsedTimer timer;
            timer.start();
            {
                data::Query query;
                query.setDatabaseName(QStringLiteral("Data_Base"));
                query.setSql(firstSearch);
                query.open();
                rows = query.recordCount();
                // Up to the rows in hand, as the dialog's time is up to the painted grid.
                queryAlone = std::min(queryAlone, seconds(timer));
            }

            dialog->parametrosPesquisa.Sql = lookupSql;
            dialog->parametrosPesquisa.ResultField = 2;
            messages->queueModal([&](ui::Form& form) {
                auto* grid = form.findChild<grid::DataGrid*>(QStringLiteral("cxGrid1DBTableView1"));
                (void)grid->grab(); // the first painted grid
                firstPaint = std::min(firstPaint, seconds(timer));
                shownRows = grid->model()->rowCount();
                return ui::ModalResult::Cancel;
            });
            timer.restart();
            dialog->Open();
        }
        const long peakAfter = peakKilobytes();
        std::printf("lookup 100k  query alone       rows %6d  %7.3f s\n", rows, queryAlone);
        std::printf("lookup 100k  first painted grid rows %6d  %7.3f s  ratio %.2f\n", shownRows,
                    firstPaint, firstPaint / queryAlone);
        std::printf("lookup 100k  peak memory  %.1f MB before the runs, %.1f MB after\n",
                    static_cast<double>(peakBefore) / 1024.0,
                    static_cast<double>(peakAfter) / 1024.0);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_lookup: %s\n", e.what());
        return 1;
    }
}
