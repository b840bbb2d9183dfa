// korva-report's command line: the window's defaults, every filter, and clear refusals.
#include "apps/korva-report/report_options.h"

#include <gtest/gtest.h>

namespace korva::batch::test {
namespace {

// Checks parseReportOptions from argument list to either a filled set of options or a refusal with
// its message. The tests turn a plain string into arguments by cutting at spaces, so no argument
// written that way can itself contain a space. Accepted lines are compared field by field, and
// refused ones by a fragment of the error text. The caller's error string is part of the contract:
// it carries the reason for a refusal and is empty when help was asked for.
QStringList split(const char* text) {
    return QString::fromUtf8(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The required options and nothing else, so every other field of the result shows its default. The
// refusal table below covers the lack of the database, the period and the output.
constexpr const char* base = "--database d.db --from 01/01/2024 --to 31/12/2024 --output r.pdf";

TEST(ReportOptionsTest, DefaultsAreTheWindowsAndEveryFilterIsTaken) {
    QString error;
    const auto defaults = parseReportOptions(split(base), error);
    // The result is tested as a boolean before it is dereferenced; on a refusal the test stops
    // here and prints the parser's message.
    ASSERT_TRUE(defaults) << qPrintable(error);
    EXPECT_EQ(defaults->session.database, QStringLiteral("d.db"));
    EXPECT_EQ(defaults->session.user, QStringLiteral("demo"));
    EXPECT_EQ(defaults->session.company, 1);
    EXPECT_EQ(defaults->from, QDate(2024, 1, 1));
    EXPECT_EQ(defaults->to, QDate(2024, 12, 31));
    // 0 is what an absent material, warehouse or family becomes, and it may also be typed. A group
    // code differs: 0 is refused there.
    EXPECT_EQ(defaults->material, 0);
    EXPECT_EQ(defaults->warehouse, 0);
    EXPECT_EQ(defaults->family, 0);
    EXPECT_TRUE(defaults->groups.isEmpty());
    EXPECT_EQ(defaults->kind, ReportOptions::Kind::All);
    EXPECT_TRUE(defaults->averageCost);
    EXPECT_EQ(defaults->format, ReportOptions::Format::Pdf);
    EXPECT_TRUE(defaults->balances.isEmpty());
    EXPECT_FALSE(defaults->quiet);
    EXPECT_FALSE(defaults->rawCsv) << "CSV texts defused for spreadsheets unless asked";

    // Day and month may be written with one digit or two, so 5/3/2024 and 05/03/2024 are the same
    // day and the period is one day long. The upper-case R.XLSX shows that the extension is
    // matched without regard to case.
    const auto all = parseReportOptions(
        split("--database d.db --user ana --company 7 --from 5/3/2024 --to 05/03/2024 "
              "--warehouse 2 --family 3 --groups 12,15,12 --kind exits --average-cost no "
              "--output R.XLSX --balances saldos.csv --quiet --raw-csv"),
        error);
    ASSERT_TRUE(all) << qPrintable(error);
    EXPECT_EQ(all->session.user, QStringLiteral("ana"));
    EXPECT_EQ(all->session.company, 7);
    EXPECT_EQ(all->from, all->to) << "a one-day period";
    EXPECT_EQ(all->warehouse, 2);
    EXPECT_EQ(all->family, 3);
    EXPECT_EQ(all->groups, (QList<int>{12, 15})) << "a repeated group counts once";
    EXPECT_EQ(all->kind, ReportOptions::Kind::Exits);
    EXPECT_FALSE(all->averageCost);
    EXPECT_EQ(all->format, ReportOptions::Format::Xlsx);
    EXPECT_EQ(all->balances, QStringLiteral("saldos.csv"));
    EXPECT_TRUE(all->quiet);
    EXPECT_TRUE(all->rawCsv);

    // Only the file's own extension counts: in dir.v2/a.Pdf the dot in the folder name must not be
    // taken for it.
    const std::pair<const char*, ReportOptions::Format> formats[] = {
        {"a.csv", ReportOptions::Format::Csv},
        {"a.png", ReportOptions::Format::Png},
        {"dir.v2/a.Pdf", ReportOptions::Format::Pdf},
    };
    for (const auto& [file, format] : formats)
        EXPECT_EQ(formatOfFile(QString::fromUtf8(file)), format) << file;
}

// A schedule names its period by a word, counted from the day it runs, and the file by the
// period's days.
TEST(ReportOptionsTest, APeriodWordCountsFromTodayAndNamesTheFile) {
    struct Case {
        const char* word;
        // `today` is the day the command is taken to run on; `from` and `to` are the period
        // expected from it, both days included.
        QDate today, from, to;
    };
    // The days are chosen where calendar arithmetic goes wrong easily. From 31 March 2024
    // last-month must give 1 to 29 February, though February has no 31st; from 5 January 2026 it
    // must go back into December 2025. this-month and this-year run to the end of the month or
    // year, past the current day: 10 February 2024 gives an end of 29 February.
    const Case cases[] = {
        {"today", QDate(2026, 12, 15), QDate(2026, 12, 15), QDate(2026, 12, 15)},
        {"yesterday", QDate(2026, 3, 1), QDate(2026, 2, 28), QDate(2026, 2, 28)},
        {"this-month", QDate(2024, 2, 10), QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {"last-month", QDate(2026, 1, 5), QDate(2025, 12, 1), QDate(2025, 12, 31)},
        {"last-month", QDate(2024, 3, 31), QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {"this-year", QDate(2026, 12, 15), QDate(2026, 1, 1), QDate(2026, 12, 31)},
        {"last-year", QDate(2026, 1, 1), QDate(2025, 1, 1), QDate(2025, 12, 31)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        QString error;
        // The day is passed in rather than read from the system clock, so the expected dates hold
        // whenever the test runs.
        const auto options = parseReportOptions(
            {QStringLiteral("--database"), QStringLiteral("d.db"), QStringLiteral("--period"),
             QLatin1String(c.word), QStringLiteral("--output"),
             QStringLiteral("/srv/relatorios/relatorio-{from}-{to}.pdf"),
             QStringLiteral("--balances"), QStringLiteral("saldos-{to}.csv")},
            error, c.today);
        ASSERT_TRUE(options) << qPrintable(error);
        EXPECT_EQ(options->from, c.from);
        EXPECT_EQ(options->to, c.to);
        // Dates in file names are in ISO form, since the slashes of DD/MM/YYYY would act as folder
        // separators. last-month on 5 January 2026 gives relatorio-2025-12-01-2025-12-31.pdf.
        EXPECT_EQ(options->output,
                  QStringLiteral("/srv/relatorios/relatorio-%1-%2.pdf")
                      .arg(c.from.toString(Qt::ISODate), c.to.toString(Qt::ISODate)));
        // The balances file goes through the same substitution, and a name may use just one of the
        // two placeholders.
        EXPECT_EQ(options->balances,
                  QStringLiteral("saldos-%1.csv").arg(c.to.toString(Qt::ISODate)));
    }
}

TEST(ReportOptionsTest, BadCommandLinesAreRefusedWithAMessageNamingTheProblem) {
    struct Case {
        const char* arguments;
        // A fragment that the error must contain, not the whole text, so several rows give just
        // the start of a message that another row spells out.
        const char* message;
    };
    // Dates must exist and have a plain four-digit year: 31/02/2024, a signed year and 202 are all
    // refused. 99999999999 is beyond a 32-bit integer and must be refused, not wrapped into some
    // other code. In 12,,15 the empty piece between the commas is reported instead of skipped.
    // r.csv and ./r.csv are different texts for one file, so the comparison has to work on the
    // resolved path; otherwise one output would overwrite the other.
    const Case cases[] = {
        {"--from 01/01/2024 --to 31/12/2024 --output r.pdf", "--database is missing"},
        {"--database d.db --output r.pdf", "the period is missing"},
        {"--database d.db --from 01/01/2024 --output r.pdf", "the period is missing"},
        {"--database d.db --from 31/12/2024 --to 01/01/2024 --output r.pdf",
         "the period is reversed: 31/12/2024 is after 01/01/2024"},
        {"--database d.db --from 2024-01-01 --to 31/12/2024 --output r.pdf",
         "--from needs a date DD/MM/YYYY, not '2024-01-01'"},
        {"--database d.db --from 31/02/2024 --to 31/12/2024 --output r.pdf", "--from needs a date"},
        {"--database d.db --from 01/01/-2024 --to 31/12/2024 --output r.pdf",
         "--from needs a date DD/MM/YYYY, not '01/01/-2024'"},
        {"--database d.db --from 01/01/2024 --to 31/12/+2024 --output r.pdf", "--to needs a date"},
        {"--database d.db --from 01/01/2024 --to 31/12/202 --output r.pdf", "--to needs a date"},
        {"--database d.db --from 01/01/2024 --to 31/12/2024", "--output is missing"},
        {"--database d.db --from 01/01/2024 --to 31/12/2024 --output r.docx",
         "--output must end in .pdf, .xlsx, .csv or .png, not 'r.docx'"},
        {"--database d.db --from 01/01/2024 --to 31/12/2024 --output r", "--output must end in"},
        {"--database d.db --from 01/01/2024 --to 31/12/2024 --output r.pdf --balances s.xlsx",
         "--balances must end in .csv"},
        {"--database d.db --from 01/01/2024 --to 31/12/2024 --output r.csv --balances ./r.csv",
         "name the same file"},
        {"--database d.db --from 01/01/2024 --to 31/12/2024 --output r.pdf --material x",
         "--material needs a code from 0 up, not 'x'"},
        {"--database d.db --from 01/01/2024 --to 31/12/2024 --output r.pdf --warehouse -1",
         "--warehouse needs a code from 0 up"},
        {"--database d.db --from 01/01/2024 --to 31/12/2024 --output r.pdf --family 99999999999",
         "--family needs a code from 0 up"},
        {"--database d.db --from 01/01/2024 --to 31/12/2024 --output r.pdf --family 3 "
         "--groups 12,,15",
         "--groups: '' is not a group code"},
        {"--database d.db --from 01/01/2024 --to 31/12/2024 --output r.pdf --family 3 "
         "--groups 12,abc",
         "--groups: 'abc' is not a group code"},
        {"--database d.db --from 01/01/2024 --to 31/12/2024 --output r.pdf --family 3 --groups 0",
         "--groups: '0' is not a group code"},
        {"--database d.db --from 01/01/2024 --to 31/12/2024 --output r.pdf --groups 12",
         "--groups needs --family"},
        {"--database d.db --from 01/01/2024 --to 31/12/2024 --output r.pdf --family 3 "
         "--material 5 --groups 12",
         "--groups cannot go with --material"},
        {"--database d.db --from 01/01/2024 --to 31/12/2024 --output r.pdf --kind both",
         "--kind needs all, entries or exits, not 'both'"},
        {"--database d.db --from 01/01/2024 --to 31/12/2024 --output r.pdf --average-cost 1",
         "--average-cost needs yes or no"},
        {"--database d.db --from 01/01/2024 --to 31/12/2024 --output r.pdf --password x",
         "unknown option '--password'"},
        {"--database d.db --from 01/01/2024 --to 31/12/2024 --output r.pdf extra",
         "unexpected argument 'extra'"},
        {"--database d.db --from 01/01/2024 --to 31/12/2024 --output", "--output needs a value"},
        {"--database d.db --period last-week --output r.pdf",
         "--period needs today, yesterday, this-month, last-month, this-year or last-year, not "
         "'last-week'"},
        {"--database d.db --period last-month --from 01/01/2024 --output r.pdf",
         "--period cannot go with --from or --to"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        // A new string for each row, so a message left by the previous row cannot satisfy the
        // check.
        QString error;
        EXPECT_FALSE(parseReportOptions(split(c.arguments), error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << qPrintable(error);
    }
    // Help also returns no options, so the empty error is what tells it from a refusal. The string
    // starts filled to prove that the parser clears it.
    QString error = QStringLiteral("stale");
    EXPECT_FALSE(parseReportOptions({QStringLiteral("--help")}, error));
    EXPECT_TRUE(error.isEmpty()) << "help is not an error";
}

} // namespace
} // namespace korva::batch::test
