// korva-report as a user runs it: bad input gives a clear message, status 2 and no file.
#include "demo_fixture.h"

#include <QFile>
#include <gtest/gtest.h>

namespace korva::batch::test {
namespace {

TEST(KorvaReportTest, BadInputIsRefusedWithStatus2AndNothingWritten) {
    const QString folder = freshFolder(QStringLiteral("bad-input"));
    const QString db = demoDatabase();
    QFile::copy(db, folder + QStringLiteral("/not-a-database.pdf")); // stays untouched
    QFile garbage(folder + QStringLiteral("/garbage.db"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("this is not a suite database");
    garbage.close();
    const QStringList before = filesIn(folder);

    const QString out = folder + QStringLiteral("/relatorio.pdf");
    struct Case {
        const char* what;
        QStringList arguments;
        const char* message;
    };
    const QString period[] = {QStringLiteral("--from"), QStringLiteral("01/01/2024"),
                              QStringLiteral("--to"), QStringLiteral("31/12/2024")};
    auto with = [&](QStringList extra) {
        return QStringList{
                   QStringLiteral("--database"), db, period[0], period[1], period[2], period[3]} +
               extra;
    };
    const Case cases[] = {
        {"reversed period",
         {QStringLiteral("--database"), db, QStringLiteral("--from"), QStringLiteral("02/01/2024"),
          QStringLiteral("--to"), QStringLiteral("01/01/2024"), QStringLiteral("--output"), out},
         "the period is reversed"},
        {"empty period",
         {QStringLiteral("--database"), db, QStringLiteral("--from"), QString(),
          QStringLiteral("--to"), QStringLiteral("01/01/2024"), QStringLiteral("--output"), out},
         "--from needs a date"},
        {"bad group code",
         with({QStringLiteral("--family"), QStringLiteral("1"), QStringLiteral("--groups"),
               QStringLiteral("1;2"), QStringLiteral("--output"), out}),
         "is not a group code"},
        {"missing database",
         {QStringLiteral("--database"), folder + QStringLiteral("/none.db"), period[0], period[1],
          period[2], period[3], QStringLiteral("--output"), out},
         "cannot read the suite database"},
        {"not a database",
         {QStringLiteral("--database"), garbage.fileName(), period[0], period[1], period[2],
          period[3], QStringLiteral("--output"), out},
         "cannot open the suite database"},
        {"output folder missing",
         with({QStringLiteral("--output"), folder + QStringLiteral("/no/such/relatorio.pdf")}),
         "does not exist"},
        {"balances folder missing",
         with({QStringLiteral("--output"), out, QStringLiteral("--balances"),
               folder + QStringLiteral("/no/saldos.csv")}),
         "does not exist"},
        {"unknown format", with({QStringLiteral("--output"), folder + QStringLiteral("/r.odt")}),
         "--output must end in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun run = runKorvaReport(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << qPrintable(run.err);
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("korva-report: ")));
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << qPrintable(run.err);
        EXPECT_FALSE(run.err.contains(QStringLiteral("XDG_RUNTIME_DIR")));
        EXPECT_TRUE(run.out.isEmpty()) << qPrintable(run.out);
        EXPECT_EQ(filesIn(folder), before) << "nothing written, nothing left behind";
    }
}

TEST(KorvaReportTest, HelpGoesToStandardOutput) {
    const ProgramRun run = runKorvaReport({QStringLiteral("--help")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("usage: korva-report")));
}

} // namespace
} // namespace korva::batch::test
