// korva-suitedb create --engine postgres stopped by a signal leaves no scratch suite behind in
// the temporary folder (the generator builds a whole embedded suite there before it copies it).
#include "tests/postgres/pg_fixture.h"
#include "tests/support/interrupted_run.h"

#include "suitedb/postgres/pg_connection.h"

#include <QDir>
#include <QTemporaryDir>
#include <csignal>
#include <string>
#include <unistd.h>

namespace korva::test {
namespace {

using suitedb::postgres::PgConnection;

TEST(InterruptedPgCreate, LeavesNoScratchSuiteBehind) {
    const QString admin = clusterConnection();
    if (admin.isEmpty())
        GTEST_SKIP() << "KORVA_TEST_PG_CLUSTER is not set: no PostgreSQL cluster to test on";
    ASSERT_NE(admin, QStringLiteral("invalid")) << "KORVA_TEST_PG_CLUSTER names no cluster";
    const QString database = QStringLiteral("korva_interrupted_%1").arg(getpid());
    QTemporaryDir temporary;
    const auto scratch = [&temporary] {
        return QDir(temporary.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temporary.path());
    struct Moment {
        const char* what;
        int delayMs;
    };
    // From the scratch folder's first moment to the copy onto the server.
    const Moment moments[] = {{"as the scratch folder shows", 0},
                              {"while the scratch suite loads", 1000},
                              {"while it is copied over", 6000}};
    for (const int signal : {SIGINT, SIGTERM}) {
        for (const Moment& moment : moments) {
            SCOPED_TRACE(std::string(moment.what) + ", signal " + std::to_string(signal));
            auto superuser = PgConnection::open(admin);
            superuser->executeNative(
                QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
            superuser->executeNative(QStringLiteral("CREATE DATABASE ") + database);
            // The demo logins belong to the whole cluster: one program at a time sets them up.
            superuser->executeNative(QStringLiteral("SELECT pg_advisory_lock(14)"));
            const InterruptedRun run = interruptProgram(
                QStringLiteral(KORVA_SUITEDB_PROGRAM),
                {QStringLiteral("create"), QStringLiteral("--size"), QStringLiteral("100k"),
                 QStringLiteral("--engine"), QStringLiteral("postgres"),
                 clusterConnection(database)},
                [&] { return !scratch().isEmpty(); }, moment.delayMs, signal, environment);
            superuser->executeNative(QStringLiteral("SELECT pg_advisory_unlock(14)"));
            ASSERT_TRUE(run.interrupted) << "the run ended before the moment came";
            EXPECT_EQ(run.status, 128 + signal) << qPrintable(run.err);
            EXPECT_TRUE(scratch().isEmpty()) << qPrintable(scratch().join(u' '));
        }
    }
    PgConnection::open(admin)->executeNative(
        QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
}

} // namespace
} // namespace korva::test
