// Benchmark: the movement report query for one month, and its per-material queries, against a
// plain query that selects and sorts the same rows without server functions.
// Usage: bench_report_query [DIR] [SIZES] (a comma-separated list of demo sizes, small, 100k or
// 1m; 100k,1m by default; each database DIR/suite-SIZE.db is made once).
#include "report_movement/movement_statements.h"
#include "suitedb/demo/demo_database.h"
#include "suitedb/engine/server_catalog.h"
#include "suitedb/engine/server_session.h"
#include "suitedb/objects/suite_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <set>
#include <tuple>
#include <vector>

namespace {

using namespace korva::suitedb;
using korva::rtl::DateTime;
using korva::rtl::Variant;

constexpr int repetitions = 5; // the best of five: these machines are shared and noisy

void benchmark(const QString& label, const QString& path, ServerCatalog& catalog) {
    // One session serves all the runs below, so opening the database is in none of the times.
    auto session = ServerSession::openAsOwner(path, &catalog);
    const Variant first = Variant::fromDate(DateTime::fromDate(2024, 6, 1));
    const Variant last = Variant::fromDate(DateTime::fromDate(2024, 6, 30));
    const std::vector<korva::data::BoundParam> params = {{"FAMILIA", Variant::fromInteger(0)},
                                                         {"ALMOXARIFADO", Variant::fromInteger(0)},
                                                         {"MATERIAL", Variant::fromInteger(0)},
                                                         {"OPERACAO", Variant::fromUString("T")},
                                                         {"DATA_INICIAL", first},
                                                         {"DATA_FINAL", last},
                                                         {"TODOS_GRUPOS", Variant::fromInteger(1)}};
    const QString report = korva::movementReportStatement();
    // The baseline takes the same parameters as the report, so one list serves both.
    const QString baseline = korva::movementReportStatement({true, false});

    // Baseline and report run in turns, so that a busy spell of the machine hits both alike.
    size_t rows = 0;
    korva::data::ResultSet result;
    // Larger than a real run, so the first turn replaces both values.
    double baselineSeconds = 1e30;
    double reportSeconds = 1e30;
    for (int i = 0; i < repetitions; ++i) {
        QElapsedTimer timer;
        timer.start();
        // Only the row count of the baseline is kept. The report keeps its whole result, since the
        // pairs below are read from it.
        rows = session->execute(baseline, params).rows.size();
        baselineSeconds =
            std::min(baselineSeconds, static_cast<double>(timer.nsecsElapsed()) / 1e9);
        timer.restart();
        result = session->execute(report, params);
        reportSeconds = std::min(reportSeconds, static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }

    // The per-material block runs once per pair of material and warehouse of the result.
    std::set<std::tuple<qint64, qint64, qint64>> pairs;
    // Columns 1, 8 and 14 hold the material, the warehouse and the company, so a change to the
    // column order of the report statement must be followed here. The set drops repeats: three
    // movements of one material in one warehouse and company give one entry.
    for (const auto& row : result.rows)
        pairs.insert({row[1].toInt64(), row[8].toInt64(), row[14].toInt64()});
    // Its baseline runs four plain statements per pair: the two sums of the block, twice.
    const auto runBlock = [&](bool withServerFunctions) {
        // Runs the block for each entry of the set and drops the results, as only the time counts.
        // Both variants run four statements per entry, so their ratio compares the kind of
        // statement and not the number.
        for (const auto& [material, almox, empresa] : pairs) {
            // The material and warehouse codes are narrowed to int here, so they must fit in one.
            // The company goes in as a double.
            const Variant m = Variant::fromInteger(static_cast<int>(material));
            const Variant a = Variant::fromInteger(static_cast<int>(almox));
            const Variant e = Variant::fromDouble(static_cast<double>(empresa));
            // The two sums take the whole month as a period, while each balance statement below
            // takes a single date.
            const std::vector<korva::data::BoundParam> period = {{"material", m},
                                                                 {"almoxarifado", a},
                                                                 {"data_inicial", first},
                                                                 {"data_final", last}};
            if (withServerFunctions) {
                // The opening balance is asked for the first day of the month and the closing
                // balance for the last. Both need the company, which the sums do not take.
                session->execute(
                    korva::saldoAnteriorStatement(),
                    {{"material", m}, {"almoxarifado", a}, {"data", first}, {"codigo_empresa", e}});
                session->execute(
                    korva::saldoAtualStatement(),
                    {{"material", m}, {"almoxarifado", a}, {"data", last}, {"codigo_empresa", e}});
            } else {
                // These two stand in for the two balance statements. Together with the pair after
                // the branch, the sums run twice.
                session->execute(korva::entradasStatement(), period);
                session->execute(korva::saidasStatement(), period);
            }
            session->execute(korva::entradasStatement(), period);
            session->execute(korva::saidasStatement(), period);
        }
    };
    // The block is timed like the report: baseline and queries take turns, and each keeps its best
    // time.
    double blockBaselineSeconds = 1e30;
    double blockSeconds = 1e30;
    for (int i = 0; i < repetitions; ++i) {
        QElapsedTimer timer;
        timer.start();
        runBlock(false);
        blockBaselineSeconds =
            std::min(blockBaselineSeconds, static_cast<double>(timer.nsecsElapsed()) / 1e9);
        timer.restart();
        runBlock(true);
        blockSeconds = std::min(blockSeconds, static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }

    // A count of at least 1 keeps an empty result from dividing by zero. As an example, 0.012 s
    // for 8000 rows prints 1.50 us/row.
    std::printf("%-5s baseline      rows %7zu  %8.3f s  %6.2f us/row\n", qPrintable(label), rows,
                baselineSeconds,
                baselineSeconds * 1e6 / static_cast<double>(std::max<size_t>(rows, 1)));
    // The ratio uses the total times. The time per row is divided by the report's own row count,
    // not by that of the baseline.
    std::printf("%-5s report query  rows %7zu  %8.3f s  %6.2f us/row  ratio %.2f\n",
                qPrintable(label), result.rows.size(), reportSeconds,
                reportSeconds * 1e6 / static_cast<double>(std::max<size_t>(result.rows.size(), 1)),
                reportSeconds / baselineSeconds);
    // Guards against an empty set in the same way. The printed number of pairs remains the real
    // one, so it can still be 0.
    const double pairCount = static_cast<double>(std::max<size_t>(pairs.size(), 1));
    std::printf("%-5s block baseline pairs %6zu  %7.3f s  %6.2f us/pair\n", qPrintable(label),
                pairs.size(), blockBaselineSeconds, blockBaselineSeconds * 1e6 / pairCount);
    std::printf("%-5s block queries  pairs %6zu  %7.3f s  %6.2f us/pair ratio %.2f\n",
                qPrintable(label), pairs.size(), blockSeconds, blockSeconds * 1e6 / pairCount,
                blockSeconds / blockBaselineSeconds);
}

} // namespace

// Returns 2 for an unknown size, 1 when an exception stops the work and 0 otherwise. An exception
// in one size also leaves out the sizes after it.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    // Empty parts are skipped, so "100k,,1m" gives two sizes and a comma at the end does no harm.
    const QStringList labels =
        QString::fromLocal8Bit(argc > 2 ? argv[2] : "100k,1m").split(u',', Qt::SkipEmptyParts);
    std::vector<std::pair<QString, demo::DemoSize>> sizes;
    // The whole list is checked before a database is made, so a wrong second name is reported at
    // once and not after the first size has run.
    for (const QString& label : labels) {
        const auto size = demo::parseDemoSize(label);
        if (!size) {
            std::fprintf(stderr, "bench_report_query: unknown size %s (small, 100k or 1m)\n",
                         qPrintable(label));
            return 2;
        }
        // The label is kept beside the parsed size because it names the database file and starts
        // each printed line.
        sizes.emplace_back(label, *size);
    }
    // This must come before the loop, where creation and sessions both work with this catalog.
    registerSuiteObjects(ServerCatalog::instance());
    try {
        QDir().mkpath(dir);
        for (const auto& [label, size] : sizes) {
            const QString path = QDir(dir).filePath(QStringLiteral("suite-%1.db").arg(label));
            // An existing file is used as it is, so changed options take effect only after the
            // file has been removed.
            if (!QFileInfo::exists(path)) {
                demo::DemoOptions options;
                options.size = size;
                // A fixed seed, so that a database made again starts from the same one.
                options.seed = 1;
                options.userPassword = QStringLiteral("demo");
                options.rolePassword = QStringLiteral("korva");
                QElapsedTimer timer;
                timer.start();
                const auto summary =
                    demo::createDemoDatabase(path, options, ServerCatalog::instance());
                std::printf("%-5s created: %lld movements in %.1f s\n", qPrintable(label),
                            summary.movements, static_cast<double>(timer.elapsed()) / 1000.0);
            }
            // Runs for new and existing databases alike. The creation time is printed on its own
            // and is in none of the benchmark figures.
            benchmark(label, path, ServerCatalog::instance());
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_report_query: %s\n", e.what());
        return 1;
    }
}
