// Benchmark: F_PesquisaGlobal5Report opened on 100,000 materials, from Open() to the first
// painted grid, against the statement of its first search run alone; and the peak memory.
// Usage: bench_lookup [DIR] [MATERIALS] (100000 by default; the database DIR/lookup-N.db is made
// once).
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
#include <cstdlib>
#include <sys/resource.h>

namespace {

using namespace korva;

constexpr int defaultMaterials = 100000;
constexpr int repetitions = 5; // the best of five: these machines are shared and noisy

// The first search wraps this statement as T and filters on "Código" and ATIVO, so both columns
// must stay in the select list under these names; without either, the outer WHERE has nothing to
// refer to.
const QString lookupSql = QStringLiteral(
    "SELECT NOME \"Descrição\", CODIGO_MATERIAL \"Código\", ATIVO FROM KORVA_MAT.MATERIAL");

// Linux gives ru_maxrss in kilobytes, as a high-water mark of the whole process that does not fall
// when memory is freed, so two readings can show growth but not memory given back.
long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The login holds no rights of its own, as the suite's logins: it reads through the role.
const QString login = QStringLiteral("bench");
// Used both to create the role and to enable it in main. An existing lookup-N.db is reused with
// the password it was made with, so delete the old files after a change here.
const QString rolePassword = QStringLiteral("bench-role");

// Fills the file in order of dependence: the empty schema, the login and the role, the unit,
// family and group that each material names ('UN', 1 and 11), then the materials. It is called
// only when there is no file at `path`.
void createDatabase(const QString& path, int materials) {
    auto& catalog = suitedb::ServerCatalog::instance();
    suitedb::createEmptySuiteDatabase(path, catalog);
    auto owner = suitedb::ServerSession::openAsOwner(path, &catalog);
    suitedb::createUser(*owner, login, QStringLiteral("bench"));
    suitedb::createRole(*owner, QStringLiteral("KORVA_USER"), rolePassword);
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
    // Nanoseconds keep the short runs apart, where elapsed() would cut to whole milliseconds:
    // 1,500,000 ns gives 0.0015 s.
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    // QApplication picks its platform plugin while it is constructed, so the default must be in
    // the environment before that; a platform the caller has set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    // QApplication has by now taken its own options, such as -platform, out of argc and argv, so
    // these positions hold the program's arguments.
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    // atoi gives 0 for text that is not a number, so "abc" ends at the usage message just as 0 or
    // a negative count does.
    const int materials = argc > 2 ? std::atoi(argv[2]) : defaultMaterials;
    if (materials < 1) {
        std::fputs("usage: bench_lookup [DIR] [MATERIALS]\n", stderr);
        return 2;
    }
    try {
        suitedb::registerSuiteObjects(suitedb::ServerCatalog::instance());
        suitedb::registerEmbeddedDriver();
        QDir().mkpath(dir);
        // The count is part of the name, so each count has its own file: 5000 materials use
        // lookup-5000.db and leave lookup-100000.db as it is.
        const QString path = QDir(dir).filePath(QStringLiteral("lookup-%1.db").arg(materials));
        if (!QFileInfo::exists(path))
            createDatabase(path, materials);

        ui::Application app;
        auto scripted = std::make_unique<ui::ScriptedMessageService>();
        // Taken before the move, which leaves `scripted` empty; the loop needs the concrete type
        // to queue its modal answers.
        ui::ScriptedMessageService* messages = scripted.get();
        app.setMessageService(std::move(scripted));
        data::Database database;
        database.setDatabaseName(QStringLiteral("Data_Base"));
        database.setParams({QStringLiteral("SERVER NAME=") + path,
                            QStringLiteral("USER NAME=") + login,
                            QStringLiteral("PASSWORD=bench")});
        database.open();
        {
            // As the module enables the role on a connection of its own.
            data::Query role;
            role.setDatabaseName(QStringLiteral("Data_Base"));
            role.setSql({QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY ") + rolePassword});
            role.execSql();
        }
        // Built once, before the loop, so the times cover Open() on a finished form and not its
        // construction.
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
        // Larger than a real run can take, so the first repetition replaces it and std::min then
        // keeps the best. The two minima may come from different repetitions.
        double queryAlone = 1e30;
        double firstPaint = 1e30;
        // The empty pattern '%%' lets every code through and ATIVO = 1 drops each fiftieth
        // material, so 100,000 materials should give 98,000 rows in both counts; a difference
        // would mean that the two times do not measure the same work.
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
            // Must be queued before Open(), whose modal loop calls it with the form on show. It
            // takes the measures from inside that call, and returning Cancel closes the dialog so
            // that Open() can return.
            messages->queueModal([&](ui::Form& form) {
                auto* grid = form.findChild<grid::DataGrid*>(QStringLiteral("cxGrid1DBTableView1"));
                (void)grid->grab(); // the first painted grid
                // grab() renders the grid into a pixmap before it returns, so the time read here
                // includes the painting without waiting for a paint event.
                firstPaint = std::min(firstPaint, seconds(timer));
                shownRows = grid->model()->rowCount();
                return ui::ModalResult::Cancel;
            });
            // Drops the time of the bare statement and of the set-up above, so the handler's
            // reading counts from Open() alone.
            timer.restart();
            dialog->Open();
        }
        // Covers the bare statements as well as the dialog, since both ran in this process after
        // the first reading.
        const long peakAfter = peakKilobytes();
        std::printf("lookup %d  query alone       rows %6d  %7.3f s\n", materials, rows,
                    queryAlone);
        std::printf("lookup %d  first painted grid rows %6d  %7.3f s  ratio %.2f\n", materials,
                    shownRows, firstPaint, firstPaint / queryAlone);
        std::printf("lookup %d  peak memory  %.1f MB before the runs, %.1f MB after\n", materials,
                    static_cast<double>(peakBefore) / 1024.0,
                    static_cast<double>(peakAfter) / 1024.0);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_lookup: %s\n", e.what());
        return 1;
    }
}
