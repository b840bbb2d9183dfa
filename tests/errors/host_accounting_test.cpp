// korva-host --accounting-check on a demo database: the accounting branch runs for real.
#include "suitedb/demo/demo_database.h"
#include "suitedb/engine/server_catalog.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace korva::test {
namespace {

// Runs the host program as a separate process on a freshly made demo database and judges it by its
// exit code and output. The run has to show the inconsistency window, report the failed stock
// accounting, leave no inconsistencies and close without the error dialog.
TEST(HostAccountingTest, TheDemoDatabasesInconsistenciesAreListedThenCleared) {
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("demo.db"));
    suitedb::demo::DemoOptions options;
    options.userPassword = QStringLiteral("demo-teste");
    options.rolePassword = QStringLiteral("papel-teste");
    suitedb::demo::createDemoDatabase(database, options, suitedb::ServerCatalog::instance());

    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Lets the program open its windows on a machine without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The passwords travel in the environment, so they do not appear among the arguments below.
    env.insert(QStringLiteral("KORVA_HOST_PASSWORD"), options.userPassword);
    env.insert(QStringLiteral("KORVA_ROLE_PASSWORD"), options.rolePassword);
    host.setProcessEnvironment(env);
    host.start(QStringLiteral(KORVA_HOST_PROGRAM),
               {QStringLiteral("--database"), database, QStringLiteral("--accounting-check"),
                QStringLiteral("--autoclose")});
    // Stops the test after 60 seconds, since the exit code and output mean nothing until the
    // process has ended.
    ASSERT_TRUE(host.waitForFinished(60000));
    const QString out = QString::fromUtf8(host.readAllStandardOutput());
    const QString err = QString::fromUtf8(host.readAllStandardError());
    EXPECT_EQ(host.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(out.contains(
        QStringLiteral("modal window F_ProcessarContabilizacaoInconsistencia shown and closed")))
        << out.toStdString();
    // This failure is part of the expected run, which still ends with exit code 0.
    EXPECT_TRUE(out.contains(QStringLiteral("stock accounting failed: ORA-20900: CTB_ONLINE")))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("inconsistencies left: 0"))) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("modal window F_Erro"))) << "no error dialog";
    EXPECT_TRUE(out.contains(QStringLiteral("closed cleanly")));
    EXPECT_FALSE(err.contains(options.userPassword));
}

} // namespace
} // namespace korva::test
