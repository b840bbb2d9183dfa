// The host program: starts offscreen, opens the report modal and modeless, exits through LibExit.
#include "tests/module/suite_fixture.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace korva::test {
namespace {

// Runs the host program as a separate process without a display and judges it by its exit code and
// output. Passwords go in through the environment, the database path and switches through the
// command line. One test expects both report windows and exit code 0, the other a refusal of a
// wrong password; in both, the user password given must not appear in the error output.
TEST(HostProgramTest, OpensTheReportBothWaysAndExitsCleanly) {
    QProcess host;
    // Starts from a copy of the system environment, since setProcessEnvironment replaces the one
    // the child would inherit.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KORVA_HOST_PASSWORD"), QString::fromLatin1(userPassword));
    env.insert(QStringLiteral("KORVA_ROLE_PASSWORD"), QString::fromLatin1(rolePassword));
    host.setProcessEnvironment(env);
    host.start(QStringLiteral(KORVA_HOST_PROGRAM),
               {QStringLiteral("--database"), suiteDatabasePath(), QStringLiteral("--language"),
                QStringLiteral("3"), QStringLiteral("--autoclose")});
    // False after 60 seconds or if the program could not start; the checks below need a finished
    // process.
    ASSERT_TRUE(host.waitForFinished(60000));
    const QString out = QString::fromUtf8(host.readAllStandardOutput());
    const QString err = QString::fromUtf8(host.readAllStandardError());
    // Tells a crash from a normal end; the exit code means something only after the latter.
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(
        out.contains(QStringLiteral("modal window F_Relatorio_Movimentacao shown and closed")))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("modeless report window open")));
    EXPECT_TRUE(out.contains(QStringLiteral("closed cleanly")));
    EXPECT_FALSE(err.contains(QString::fromLatin1(userPassword)));
}

// Checks the exit code and that the password is not repeated, but not the wording of the refusal.
TEST(HostProgramTest, AWrongPasswordIsRefusedWithoutShowingIt) {
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KORVA_HOST_PASSWORD"), QStringLiteral("palpite-errado"));
    host.setProcessEnvironment(env);
    host.start(QStringLiteral(KORVA_HOST_PROGRAM),
               {QStringLiteral("--database"), suiteDatabasePath(), QStringLiteral("--autoclose")});
    ASSERT_TRUE(host.waitForFinished(60000));
    EXPECT_NE(host.exitCode(), 0);
    const QString err = QString::fromUtf8(host.readAllStandardError());
    EXPECT_FALSE(err.contains(QStringLiteral("palpite-errado"))) << err.toStdString();
}

} // namespace
} // namespace korva::test
