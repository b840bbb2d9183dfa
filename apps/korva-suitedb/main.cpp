// korva-suitedb: creates a suite database filled with deterministic demo data.
#include "apps/standard_options.h"
#include "platform/output/output_file.h"
#include "platform/rtl/qt_translations.h"
#include "suitedb/demo/demo_database.h"
#include "suitedb/engine/server_catalog.h"
#include "suitedb/objects/suite_database.h"
#include "suitedb/postgres_suite/pg_suite_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>
#include <exception>
#include <optional>
#include <stdexcept>

namespace {

// Reads the command line into DemoOptions and a target, then has the embedded or the PostgreSQL
// generator build the demo suite there. Cleanup on signals is set up before anything is created
// and replaced once the database is complete, so the "no database was made" message fits only an
// unfinished run. Both generators return the same summary, which is printed with the time taken.
// The exit status is 0 for success or requested help, 2 for a bad command line and 1 for a failure
// while creating.
int usage(FILE* to = stderr) {
    std::fputs("usage: korva-suitedb create [--size small|100k|1m] [--seed N] [--engine "
               "embedded|postgres]\n"
               "                            FILE|CONNECTION\n"
               "  With --engine postgres, CONNECTION is a libpq connection string of an empty\n"
               "  database, opened as its owner.\n"
               "  The logins 'demo' and 'consulta' get the password in KORVA_DEMO_PASSWORD\n"
               "  (default: demo); the role KORVA_USER the one in KORVA_ROLE_PASSWORD\n"
               "  (default: korva). Both are stored only as salted hashes.\n",
               to);
    return to == stdout ? 0 : 2;
}

// A variable that is set but empty counts as unset, because qgetenv gives an empty array for both;
// an empty password therefore cannot be chosen this way.
QString environment(const char* name, const char* fallback) {
    const QByteArray value = qgetenv(name);
    return value.isEmpty() ? QString::fromLatin1(fallback) : QString::fromLocal8Bit(value);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    korva::rtl::installQtTranslations();
    QStringList args = app.arguments().mid(1);
    if (korva::apps::answerVersion(args, "korva-suitedb"))
        return 0;
    // Tested before "create" is required, so that --help works alone.
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h")))
        return usage(stdout);
    // The emptiness test has to come first, as takeFirst needs an element. It also removes
    // "create", leaving the loop only what follows.
    if (args.isEmpty() || args.takeFirst() != QLatin1String("create"))
        return usage();

    using namespace korva::suitedb;
    demo::DemoOptions options;
    QString file;
    bool postgres = false;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        // Each option checks that a value is left; without one it reaches the last branch, which
        // prints the usage text.
        if (arg == QLatin1String("--size") && !args.isEmpty()) {
            const auto size = demo::parseDemoSize(args.takeFirst());
            if (!size)
                return usage();
            options.size = *size;
        } else if (arg == QLatin1String("--seed") && !args.isEmpty()) {
            bool ok = false;
            // Text that is not a number, or one too large for 64 bits, clears ok and is refused
            // instead of quietly becoming seed 0.
            options.seed = args.takeFirst().toULongLong(&ok);
            if (!ok)
                return usage();
        } else if (arg == QLatin1String("--engine") && !args.isEmpty()) {
            const QString engine = args.takeFirst();
            if (engine != QLatin1String("postgres") && engine != QLatin1String("embedded"))
                return usage();
            postgres = engine == QLatin1String("postgres");
        } else if (!arg.startsWith(QLatin1String("--")) && file.isEmpty()) {
            // Only the first plain argument is taken as the target; a second finds file filled and
            // is refused.
            file = arg;
        } else {
            return usage();
        }
    }
    if (file.isEmpty())
        return usage();
    options.userPassword = environment("KORVA_DEMO_PASSWORD", "demo");
    options.rolePassword = environment("KORVA_ROLE_PASSWORD", "korva");

    // Interrupted, it leaves no half-built database behind, and says so.
    korva::output::removeTemporaryFilesOnSignals(
        {"korva-suitedb: interrompido; nenhum banco de dados foi criado",
         "korva-suitedb: interrumpido; no se creó ninguna base de datos",
         "korva-suitedb: interrupted; no database was made"});
    try {
        // Has to precede both branches, since each generator is handed this same catalog.
        registerSuiteObjects(ServerCatalog::instance());
        QElapsedTimer timer;
        // Covers the whole creation, including the temporary folder for PostgreSQL; 2345 ms is
        // printed as 2.3 s.
        timer.start();
        demo::DemoSummary summary;
        if (postgres) {
            // The generator builds a whole suite in a temporary folder before it copies it
            // over: in a folder of ours, which an interrupt removes with all it holds.
            std::optional<korva::output::SignalsHeld> held(std::in_place);
            QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/korva-suitedb-XXXXXX"));
            // QTemporaryDir reports failure through isValid rather than by throwing, so it is
            // turned into an exception for the catch below.
            if (!scratch.isValid())
                throw std::runtime_error("no temporary folder for the generator");
            const korva::output::RemovedOnSignal removeScratch(scratch.path(), true);
            // Signals stay held from before the folder is made until removeScratch has registered
            // it; released sooner, an interrupt in between could leave the folder behind. The
            // optional allows the release before the end of the block.
            held.reset();
            // On Unix, Qt and many libraries look up TMPDIR for temporary files. It is set after
            // the scratch path was derived from the old value and before the generator starts, and
            // stays set for the rest of the process.
            qputenv("TMPDIR", QFile::encodeName(scratch.path()));
            summary = postgres::createDemoDatabase(*postgres::PgConnection::open(file), options,
                                                   ServerCatalog::instance());
        } else {
            summary = demo::createDemoDatabaseFile(file, options, ServerCatalog::instance());
        }
        // Made: a signal from here on must not say that it was not.
        korva::output::removeTemporaryFilesOnSignals();
        // A connection string may hold a password: it is never printed.
        std::printf("%s: %lld movements, %lld materials, %lld entry notes in %.1f s\n",
                    postgres ? "PostgreSQL database" : qPrintable(file), summary.movements,
                    summary.materials, summary.entryNotes,
                    static_cast<double>(timer.elapsed()) / 1000.0);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korva-suitedb: %s\n", e.what());
        return 1;
    }
}
