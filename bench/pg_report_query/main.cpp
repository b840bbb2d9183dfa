// Benchmark: the movement report query for one month on PostgreSQL against the embedded engine,
// on the same demo data (100k or 1m movements), with the ratio of the two.
#include "report_movement/movement_statements.h"
#include "suitedb/demo/demo_database.h"
#include "suitedb/engine/server_catalog.h"
#include "suitedb/engine/server_session.h"
#include "suitedb/objects/suite_database.h"
#include "suitedb/postgres_suite/pg_suite_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>

namespace {

using namespace korva::suitedb;
using korva::rtl::DateTime;
using korva::rtl::Variant;

constexpr int repetitions = 5; // the best of five, in turns: these machines are shared and noisy

double seconds(const QElapsedTimer& t) {
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fputs(
            "usage: bench_pg_report_query DIR CONNECTION [100k|1m]\n"
            "  CONNECTION: key=value pairs without dbname, of a PostgreSQL login that may create\n"
            "  databases and roles\n"
            "  (scripts/pg-cluster.sh start DIR2 prints one). The demo databases are made\n"
            "  once: DIR/demo-SIZE.db and the database korva_bench_SIZE.\n",
            stderr);
        return 2;
    }
    const QString dir = args[1], admin = args[2];
    const QString sizeName = args.size() > 3 ? args[3] : QStringLiteral("1m");
    const auto size = demo::parseDemoSize(sizeName);
    if (!size)
        return 2;
    try {
        registerSuiteObjects(ServerCatalog::instance());
        demo::DemoOptions options;
        options.size = *size;
        options.userPassword = QStringLiteral("demo");
        options.rolePassword = QStringLiteral("korva");
        QDir().mkpath(dir);
        const QString file = QDir(dir).filePath(QStringLiteral("demo-%1.db").arg(sizeName));
        if (!QFileInfo::exists(file))
            demo::createDemoDatabase(file, options, ServerCatalog::instance());
        const QString database = QStringLiteral("korva_bench_%1").arg(sizeName);
        auto owner = postgres::PgConnection::open(admin + QStringLiteral(" dbname=postgres"));
        if (owner
                ->executeNative(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = $1"),
                                {Variant::fromUString(database)})
                .rows.empty()) {
            QElapsedTimer t;
            t.start();
            owner->executeNative(QStringLiteral("CREATE DATABASE ") + database);
            postgres::createDemoDatabase(
                *postgres::PgConnection::open(admin + QStringLiteral(" dbname=") + database),
                options, ServerCatalog::instance());
            std::printf("PostgreSQL demo database %s made in %.1f s\n", qPrintable(sizeName),
                        seconds(t));
        }
        auto embedded = ServerSession::openAsOwner(file);
        auto pg = postgres::PgConnection::open(admin + QStringLiteral(" dbname=") + database);

        const std::vector<korva::data::BoundParam> params = {
            {"FAMILIA", Variant::fromInteger(0)},
            {"ALMOXARIFADO", Variant::fromInteger(0)},
            {"MATERIAL", Variant::fromInteger(0)},
            {"OPERACAO", Variant::fromUString("T")},
            {"DATA_INICIAL", Variant::fromDate(DateTime::fromDate(2024, 6, 1))},
            {"DATA_FINAL", Variant::fromDate(DateTime::fromDate(2024, 6, 30))},
            {"TODOS_GRUPOS", Variant::fromInteger(1)}};
        const QString report = korva::movementReportStatement();
        double embeddedSeconds = 1e30, pgSeconds = 1e30;
        std::size_t embeddedRows = 0, pgRows = 0;
        for (int i = 0; i < repetitions; ++i) {
            QElapsedTimer t;
            t.start();
            embeddedRows = embedded->execute(report, params).rows.size();
            embeddedSeconds = std::min(embeddedSeconds, seconds(t));
            t.restart();
            pgRows = pg->execute(report, params).rows.size();
            pgSeconds = std::min(pgSeconds, seconds(t));
        }
        std::printf("report statement, June 2024, %s movements: embedded %.3f s (%zu rows), "
                    "PostgreSQL %.3f s (%zu rows), ratio PostgreSQL/embedded %.2f\n",
                    qPrintable(sizeName), embeddedSeconds, embeddedRows, pgSeconds, pgRows,
                    pgSeconds / embeddedSeconds);
        return embeddedRows == pgRows ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_pg_report_query: %s\n", e.what());
        return 1;
    }
}
