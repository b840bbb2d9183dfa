// Benchmark: the movement report query for one month on PostgreSQL against the embedded engine,
// on the same demo data (100k or 1m movements), and the translated statement against the same
// statement written by hand for PostgreSQL (hand_report.sql), with the ratios.
#include "report_movement/movement_statements.h"
#include "suitedb/demo/demo_database.h"
#include "suitedb/engine/server_catalog.h"
#include "suitedb/engine/server_session.h"
#include "suitedb/objects/suite_database.h"
#include "suitedb/postgres_suite/pg_suite_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>

namespace {

using namespace korva::suitedb;
using korva::rtl::DateTime;
using korva::rtl::Variant;

constexpr int repetitions = 5; // the best of five, in turns: these machines are shared and noisy

// QElapsedTimer counts in nanoseconds, so 250 000 000 ns comes back as 0.25.
double seconds(const QElapsedTimer& t) {
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

// The rows as texts, in one order: the two statements may order ties differently (a movement of
// several entry items repeats its sort key), and their column names differ.
std::vector<QStringList> sortedRows(const korva::data::ResultSet& result) {
    std::vector<QStringList> rows;
    rows.reserve(result.rows.size());
    for (const auto& row : result.rows) {
        // Only the values are taken, in column order, so two results with other column names can
        // still be equal. A null gets its own text, which keeps it apart from an empty string.
        QStringList texts;
        for (const auto& value : row)
            texts << (value.isNull() ? QStringLiteral("<null>") : value.toString());
        rows.push_back(texts);
    }
    // Rows sort text by text from the first column on. Repeated rows stay, so two results are
    // equal only when each row occurs equally often in both.
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace

// Returns 2 for wrong arguments, 1 for an exception or for results that differ, and 0 when the
// engines agree. The speed ratios have no effect on the exit code.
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
    // The size is parsed before the directory, the file or the database is made, so an unknown
    // name leaves nothing behind.
    const auto size = demo::parseDemoSize(sizeName);
    if (!size)
        return 2;
    try {
        // The suite objects must be in the catalog first, because both demo creators below are
        // handed it.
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
        // The login goes to the database "postgres" first, as the benchmark's own database may not
        // exist yet and PostgreSQL needs some open connection to create another.
        auto owner = postgres::PgConnection::open(admin + QStringLiteral(" dbname=postgres"));
        if (owner
                ->executeNative(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = $1"),
                                {Variant::fromUString(database)})
                .rows.empty()) {
            // The time printed below covers both the creation of the empty database and its
            // filling.
            QElapsedTimer t;
            t.start();
            // CREATE DATABASE takes no bound parameters, unlike the SELECT above, so the name is
            // joined into the text.
            owner->executeNative(QStringLiteral("CREATE DATABASE ") + database);
            // A PostgreSQL connection stays with one database, so the filling needs a new
            // connection to the one just made.
            postgres::createDemoDatabase(
                *postgres::PgConnection::open(admin + QStringLiteral(" dbname=") + database),
                options, ServerCatalog::instance());
            std::printf("PostgreSQL demo database %s made in %.1f s\n", qPrintable(sizeName),
                        seconds(t));
        }
        auto embedded = ServerSession::openAsOwner(file);
        auto pg = postgres::PgConnection::open(admin + QStringLiteral(" dbname=") + database);

        // The embedded engine and the translated statement get this same list by name. The two
        // dates bound the month, 1 to 30 June 2024.
        const std::vector<korva::data::BoundParam> params = {
            {"FAMILIA", Variant::fromInteger(0)},
            {"ALMOXARIFADO", Variant::fromInteger(0)},
            {"MATERIAL", Variant::fromInteger(0)},
            {"OPERACAO", Variant::fromUString("T")},
            {"DATA_INICIAL", Variant::fromDate(DateTime::fromDate(2024, 6, 1))},
            {"DATA_FINAL", Variant::fromDate(DateTime::fromDate(2024, 6, 30))},
            {"TODOS_GRUPOS", Variant::fromInteger(1)}};
        // Takes a value out of params by name, so that the handwritten statement cannot drift from
        // the other two. The name must be in params, since the result of the search is used
        // directly.
        const auto param = [&params](const char* name) {
            return std::find_if(params.begin(), params.end(),
                                [name](const auto& p) { return p.name == QLatin1String(name); })
                ->value;
        };
        // These values go by position, so their order must follow the placeholders of
        // hand_report.sql, not the order of params. The eighth has no counterpart in params.
        const std::vector<Variant> handParams = {param("DATA_INICIAL"), param("DATA_FINAL"),
                                                 param("FAMILIA"),      param("TODOS_GRUPOS"),
                                                 param("MATERIAL"),     param("ALMOXARIFADO"),
                                                 param("OPERACAO"),     Variant::fromUString("{}")};
        // The statement is read from the compiled-in resources before any timer starts.
        QFile handFile(QStringLiteral(":/bench/hand_report.sql"));
        if (!handFile.open(QIODevice::ReadOnly))
            throw std::runtime_error("hand_report.sql is missing from the resources");
        const QString hand = QString::fromUtf8(handFile.readAll());

        const QString report = korva::movementReportStatement();
        // The starting times are larger than a real run, so the first turn always replaces them.
        double embeddedSeconds = 1e30, pgSeconds = 1e30, handSeconds = 1e30;
        std::size_t embeddedRows = 0;
        korva::data::ResultSet pgResult, handResult;
        // Each turn runs all three statements one after the other, and each keeps its own smallest
        // time.
        for (int i = 0; i < repetitions; ++i) {
            QElapsedTimer t;
            t.start();
            // Only the number of rows is kept from the embedded engine, so it is checked against
            // PostgreSQL by count, not by content.
            embeddedRows = embedded->execute(report, params).rows.size();
            embeddedSeconds = std::min(embeddedSeconds, seconds(t));
            t.restart();
            pgResult = pg->execute(report, params);
            pgSeconds = std::min(pgSeconds, seconds(t));
            t.restart();
            handResult = pg->executeNative(hand, handParams);
            handSeconds = std::min(handSeconds, seconds(t));
        }
        // The results of the last turn are compared after the timing, so the sorting costs none of
        // the measured times.
        const bool sameRows = sortedRows(pgResult) == sortedRows(handResult);
        // With 0.30 s embedded, 0.45 s on PostgreSQL and 0.36 s by hand, the ratios are 1.50 and
        // 1.25. Above 1 means the translated statement was the slower one.
        std::printf("report statement, June 2024, %s movements: embedded %.3f s (%zu rows), "
                    "PostgreSQL %.3f s (%zu rows), by hand on PostgreSQL %.3f s (%zu rows, %s)\n"
                    "  ratio PostgreSQL/embedded %.2f, PostgreSQL/by hand %.2f\n",
                    qPrintable(sizeName), embeddedSeconds, embeddedRows, pgSeconds,
                    pgResult.rows.size(), handSeconds, handResult.rows.size(),
                    sameRows ? "the same rows" : "ROWS DIFFER", pgSeconds / embeddedSeconds,
                    pgSeconds / handSeconds);
        // The comparison and the && bind before the ?:, so 0 needs both equal row counts and equal
        // rows.
        return embeddedRows == pgResult.rows.size() && sameRows ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_pg_report_query: %s\n", e.what());
        return 1;
    }
}
