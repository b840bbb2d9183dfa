// korva-suitedb create stopped by a signal at any moment of its run leaves nothing behind: no
// database, no temporary file, none of SQLite's files beside it.
#include "tests/support/interrupted_run.h"

#include <QDir>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <string>

namespace korva::suitedb::test {
namespace {

// Runs the create program again and again, stops each run with a signal at a chosen moment and
// expects an empty folder afterwards. A moment is recognised from outside, by the names that
// appear in the folder, hidden ones included. All runs share one folder and one target, so each
// depends on the run before having left nothing; a leftover file would make the next moment seem
// reached at once.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

TEST(InterruptedCreate, LeavesNothingBeside) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("demo.db"));
    const auto anyEndsWith = [&dir](const char* end) {
        for (const QString& name : entries(dir.path()))
            if (name.endsWith(QLatin1String(end)))
                return true;
        return false;
    };
    struct Moment {
        const char* what;
        std::function<bool()> reached;
        // Time between the condition coming true and the signal, which moves the stop deeper into
        // the load.
        int delayMs;
    };
    const Moment moments[] = {
        {"as its file shows", [&] { return !entries(dir.path()).isEmpty(); }, 0},
        {"as its log shows", [&] { return anyEndsWith("-wal"); }, 0},
        {"while it loads", [&] { return anyEndsWith("-wal"); }, 400},
        {"later in the load", [&] { return anyEndsWith("-wal"); }, 1500},
    };
    for (const int signal : {SIGINT, SIGTERM}) {
        for (const Moment& moment : moments) {
            SCOPED_TRACE(std::string(moment.what) + ", signal " + std::to_string(signal));
            const korva::test::InterruptedRun run =
                korva::test::interruptProgram(QStringLiteral(KORVA_SUITEDB_PROGRAM),
                                              {QStringLiteral("create"), QStringLiteral("--size"),
                                               QStringLiteral("100k"), target},
                                              moment.reached, moment.delayMs, signal);
            // A run that ended by itself says nothing about interruption and may leave its
            // database in the shared folder, so the test stops here.
            ASSERT_TRUE(run.interrupted) << "the run ended before the moment came";
            // The shell's convention for a death by signal: 130 for SIGINT, 143 for SIGTERM.
            EXPECT_EQ(run.status, 128 + signal) << qPrintable(run.err);
            EXPECT_TRUE(run.err.endsWith(
                QStringLiteral("korva-suitedb: interrupted; no database was made\n")))
                << qPrintable(run.err);
            EXPECT_TRUE(entries(dir.path()).isEmpty())
                << qPrintable(entries(dir.path()).join(u' '));
        }
    }
}

} // namespace
} // namespace korva::suitedb::test
