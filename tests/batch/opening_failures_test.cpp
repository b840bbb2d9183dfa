// korva-report when the session cannot work: the exit status of a failure to open it (the
// caller's input or a failed run), and what a session without the suite's role is told.
#include "apps/korva-report/run_failure.h"
#include "demo_fixture.h"
#include "platform/data/database_error.h"
#include "platform/rtl/errors.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace korva::batch::test {
namespace {

TEST(OpeningFailureTest, AServerThatGaveUpFailsTheRunAndEverythingElseIsBadInput) {
    const struct {
        const char* error;
        int code;
        bool runFailure;
    } cases[] = {
        // PostgreSQL's statement_timeout, as the driver reports it.
        {"ORA-01013: user requested cancel of current operation", 1013, true},
        {"ORA-03113: end-of-file on communication channel", 3113, true},
        {"ORA-01017: invalid username/password; logon denied", 1017, false},
        {"ORA-12154: TNS:could not resolve the connect identifier specified", 12154, false},
        {"ORA-01979: missing or invalid password for role 'KORVA_USER'", 1979, false},
        // The data layer's own refusals carry no server number.
        {"cannot open the file", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(isRunFailure(data::DatabaseError(QString::fromLatin1(c.error), c.code)),
                  c.runFailure);
    }
    // The number decides, never a text that merely looks like it.
    EXPECT_FALSE(isRunFailure(rtl::Error("ORA-01013: user requested cancel of current operation")));
    EXPECT_FALSE(isRunFailure(std::runtime_error("ORA-03113")));
}

TEST(RolePasswordTest, WithoutTheRoleTheMessageSaysWhichPasswordToSet) {
    // Logins hold no rights: without the role the session may do nothing, and the password is
    // the caller's input.
    const struct {
        const char* what;
        const char* setting;
        const char* serverError;
    } cases[] = {
        {"no password", "KORVA_ROLE_PASSWORD", "ORA-01031: insufficient privileges"},
        {"a wrong one", "KORVA_ROLE_PASSWORD=errada", "ORA-01979"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = freshFolder(QStringLiteral("no-role"));
        const ProgramRun run = runKorvaReport(
            {QStringLiteral("--database"), demoDatabase(), QStringLiteral("--from"),
             QStringLiteral("01/01/2024"), QStringLiteral("--to"), QStringLiteral("31/01/2024"),
             QStringLiteral("--output"), folder + QStringLiteral("/relatorio.pdf")},
            {QString::fromLatin1(c.setting)});
        EXPECT_EQ(run.exitCode, 2) << qPrintable(run.err);
        for (const QString& said :
             {QStringLiteral("a senha do papel KORVA_USER não foi informada ou está incorreta"),
              QStringLiteral("role_password"), QStringLiteral("KORVA_ROLE_PASSWORD"),
              QString::fromLatin1(c.serverError)})
            EXPECT_TRUE(run.err.contains(said)) << qPrintable(said) << "\n" << qPrintable(run.err);
        EXPECT_FALSE(run.err.contains(QStringLiteral("errada"))) << "never the password";
        EXPECT_TRUE(filesIn(folder).isEmpty());
    }
}

} // namespace
} // namespace korva::batch::test
