// Parsing and checking korva-report's command line.
#include "apps/korva-report/report_options.h"

#include "suitedb/postgres/postgres_driver.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <limits>
#include <sys/stat.h>
#include <tuple>

namespace korva::batch {
namespace {

// The pattern checks the shape and QDate the calendar, so 31/02/2024 matches the first and is
// refused by the second. The two formats cover padded and unpadded days and months: 05/03/2024 and
// 5/3/2024 both mean 5 March 2024.
std::optional<QDate> parseDate(const QString& text) {
    // Qt's "yyyy" also takes a signed year ("-2024", "+2024"): the digits alone are a date here.
    static const QRegularExpression shape(QStringLiteral("^\\d{1,2}/\\d{1,2}/\\d{4}$"));
    if (!shape.match(text.trimmed()).hasMatch())
        return std::nullopt;
    for (const char* format : {"dd/MM/yyyy", "d/M/yyyy"}) {
        const QDate date = QDate::fromString(text.trimmed(), QLatin1String(format));
        if (date.isValid())
            return date;
    }
    return std::nullopt;
}

// Two names of one file: once links are resolved, the same device and inode; for a file still
// to be made, the same resolved folder and file name.
bool sameFile(const QString& a, const QString& b) {
    struct stat first {};
    struct stat second {};
    const bool firstExists = ::stat(QFile::encodeName(a).constData(), &first) == 0;
    const bool secondExists = ::stat(QFile::encodeName(b).constData(), &second) == 0;
    // If only one of the names exists they cannot be the same file. If both do, device and inode
    // decide, which also recognises hard links.
    if (firstExists || secondExists)
        return firstExists && secondExists && first.st_dev == second.st_dev &&
               first.st_ino == second.st_ino;
    const auto place = [](const QString& name) {
        const QFileInfo file(name);
        // canonicalFilePath is empty for a folder that does not exist, and the absolute path then
        // stands in for it. In a plain folder /data, "r.csv" and "./r.csv" both become
        // "/data/r.csv".
        const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
        return (folder.isEmpty() ? file.absolutePath() : folder) + QLatin1Char('/') +
               file.fileName();
    };
    return place(a) == place(b);
}

// A code of the suite: a whole number from 0 up that fits the report's 32-bit parameters.
std::optional<int> parseCode(const QString& text) {
    // Read as 64 bits and then checked against the range: 2147483647 is accepted, 2147483648 and
    // -1 are refused. Empty text fails the conversion. Blanks around the number are allowed, which
    // lets "--groups 3, 5" work when quoted.
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok || value < 0 || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

// "{from}" and "{to}" in a file name become the period's days, YYYY-MM-DD.
QString withPeriod(QString name, const QDate& from, const QDate& to) {
    // Works on its own copy of the name and replaces each occurrence. ISO dates hold no slashes,
    // so the result stays in the same folder: "r-{from}.pdf" from 1 March 2024 becomes
    // "r-2024-03-01.pdf".
    return name.replace(QStringLiteral("{from}"), from.toString(Qt::ISODate))
        .replace(QStringLiteral("{to}"), to.toString(Qt::ISODate));
}

} // namespace

// Both ends are included, and this-month and this-year run to the end of the period, not to today.
// Words are matched exactly, in lower case; an unknown one gives nothing, and the caller words the
// error.
std::optional<std::pair<QDate, QDate>> relativePeriod(const QString& word, const QDate& today) {
    // The month's first day is the base for the month periods, because stepping a day back from a
    // first day handles every month length. For 15 March 2024, last-month runs from 1 February to
    // 1 March less a day, 29 February.
    const QDate month(today.year(), today.month(), 1);
    if (word == QLatin1String("today"))
        return std::pair{today, today};
    if (word == QLatin1String("yesterday"))
        return std::pair{today.addDays(-1), today.addDays(-1)};
    if (word == QLatin1String("this-month"))
        return std::pair{month, month.addMonths(1).addDays(-1)};
    if (word == QLatin1String("last-month"))
        return std::pair{month.addMonths(-1), month.addDays(-1)};
    if (word == QLatin1String("this-year"))
        return std::pair{QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
    if (word == QLatin1String("last-year"))
        return std::pair{QDate(today.year() - 1, 1, 1), QDate(today.year() - 1, 12, 31)};
    return std::nullopt;
}

// Shown on stdout when parseReportOptions returns nothing and leaves `error` empty. The accepted
// words, defaults and exit statuses are repeated here by hand, so a change in the parser or in
// main's ExitStatus has to be made here as well.
QString reportUsage() {
    return QStringLiteral(
        "usage: korva-report --database FILE [--user NAME] [--company N]\n"
        "                    --from DD/MM/YYYY --to DD/MM/YYYY | --period WORD\n"
        "                    [--material N] [--warehouse N] [--family N] [--groups N,N,...]\n"
        "                    [--kind all|entries|exits] [--average-cost yes|no]\n"
        "                    --output FILE.pdf|FILE.xlsx|FILE.csv|FILE.png\n"
        "                    [--balances FILE.csv] [--raw-csv] [--quiet]\n"
        "Runs the stock movement report without a window and writes it to the output file.\n"
        "  --database      suite database file\n"
        "  --user          login (default demo); the password comes from KORVA_HOST_PASSWORD,\n"
        "                  else KORVA_DEMO_PASSWORD\n"
        "  --company       company code of the session (default 1)\n"
        "  --from, --to    the period, both days included\n"
        "  --period        a period counted from today, for schedules: today, yesterday,\n"
        "                  this-month, last-month, this-year or last-year\n"
        "  --material, --warehouse, --family\n"
        "                  codes to report on (default 0: all)\n"
        "  --groups        group codes of the family, comma-separated (needs --family)\n"
        "  --kind          movements listed: all (default), entries or exits\n"
        "  --average-cost  closing balance at the average cost (yes, default) or as opening\n"
        "                  balance plus entries minus exits (no)\n"
        "  --output        the report as PDF, as a workbook (sheets Movimentação, Saldos and\n"
        "                  Gráfico), as CSV (the report's rows) or as PNG (the first page)\n"
        "  --balances      also a CSV of the figures of each material's block\n"
        "                  (in --output and --balances, {from} and {to} become the period's\n"
        "                  first and last days, YYYY-MM-DD: relatorio-{from}-{to}.pdf)\n"
        "  --raw-csv       CSV texts exactly as stored, for programs; by default a text that a\n"
        "                  spreadsheet would run as a formula (=, +, -, @) starts with '\n"
        "  --quiet         nothing on success: no progress, no closing line; failures only\n"
        "Exit status: 0 written, 1 the report failed (a server's timeout or lost connection\n"
        "too), 2 bad input (nothing written).\n");
}

// Goes by the text after the last dot, in any case: "stock.v2.PDF" is a PDF. The parser uses it
// both to choose the format of --output and to insist on CSV for --balances.
std::optional<ReportOptions::Format> formatOfFile(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("pdf"))
        return ReportOptions::Format::Pdf;
    if (suffix == QLatin1String("xlsx"))
        return ReportOptions::Format::Xlsx;
    if (suffix == QLatin1String("csv"))
        return ReportOptions::Format::Csv;
    if (suffix == QLatin1String("png"))
        return ReportOptions::Format::Png;
    return std::nullopt;
}

// Works in two passes: the loop reads each option and checks its value alone, then the checks
// below it compare options with one another, so their order on the command line does not matter.
// `today` is a parameter because --period is counted from it, which lets a caller fix the day.
std::optional<ReportOptions> parseReportOptions(const QStringList& arguments, QString& error,
                                                const QDate& today) {
    ReportOptions options;
    // Remembers that --period was used: it fills the same `from` and `to` as the two date options,
    // so the dates alone could not show the conflict.
    QString period;
    error.clear();
    // Sets the error and gives the empty result in one expression, so that each check can end with
    // a single return.
    auto fail = [&](const QString& message) -> std::optional<ReportOptions> {
        error = message;
        return std::nullopt;
    };
    bool haveGroups = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        // Ends the parse with `error` empty, so the caller prints the usage. An error met earlier
        // in the arguments wins over it.
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h"))
            return std::nullopt;
        // The options without a value have to be handled before the code below, which takes the
        // next argument as the value.
        if (arg == QLatin1String("--quiet")) {
            options.quiet = true;
            continue;
        }
        if (arg == QLatin1String("--raw-csv")) {
            options.rawCsv = true;
            continue;
        }
        if (!arg.startsWith(QLatin1String("--")))
            return fail(QStringLiteral("unexpected argument '%1'").arg(arg));
        // Tested before the name is known to be valid, so a misspelt option at the very end is
        // reported as needing a value, not as unknown.
        if (i + 1 >= arguments.size())
            return fail(QStringLiteral("%1 needs a value").arg(arg));
        // Steps over the value, so the loop goes on with the next option. The value is taken as it
        // stands, even when it starts with "--".
        const QString value = arguments[++i];
        // Writes to `target` only when the code is good. It sets `error` itself, which is why its
        // callers return nothing directly instead of going through fail().
        auto code = [&](int& target) {
            const auto parsed = parseCode(value);
            if (!parsed) {
                error = QStringLiteral("%1 needs a code from 0 up, not '%2'").arg(arg, value);
                return false;
            }
            target = *parsed;
            return true;
        };
        if (arg == QLatin1String("--database")) {
            options.session.database = value;
        } else if (arg == QLatin1String("--user")) {
            options.session.user = value;
        } else if (arg == QLatin1String("--company")) {
            if (!code(options.session.company))
                return std::nullopt;
        } else if (arg == QLatin1String("--from") || arg == QLatin1String("--to")) {
            const auto date = parseDate(value);
            if (!date)
                return fail(QStringLiteral("%1 needs a date DD/MM/YYYY, not '%2'").arg(arg, value));
            (arg == QLatin1String("--from") ? options.from : options.to) = *date;
        } else if (arg == QLatin1String("--period")) {
            const auto days = relativePeriod(value, today);
            if (!days)
                return fail(QStringLiteral("--period needs today, yesterday, this-month, "
                                           "last-month, this-year or last-year, not '%1'")
                                .arg(value));
            period = value;
            std::tie(options.from, options.to) = *days;
        } else if (arg == QLatin1String("--material")) {
            if (!code(options.material))
                return std::nullopt;
        } else if (arg == QLatin1String("--warehouse")) {
            if (!code(options.warehouse))
                return std::nullopt;
        } else if (arg == QLatin1String("--family")) {
            if (!code(options.family))
                return std::nullopt;
        } else if (arg == QLatin1String("--groups")) {
            // Set even if a later check refuses the list; the rules on --material and --family
            // below depend on it. A second --groups replaces the first list instead of adding to
            // it.
            haveGroups = true;
            options.groups.clear();
            for (const QString& item : value.split(QLatin1Char(','))) {
                const auto group = parseCode(item);
                // An empty item, as in "3,,5", fails to parse. Zero is refused too, because for
                // the other codes it means all.
                if (!group || *group == 0)
                    return fail(QStringLiteral("--groups: '%1' is not a group code").arg(item));
                // Repeats are dropped and the order kept: "3,5,3" gives 3 and 5.
                if (!options.groups.contains(*group))
                    options.groups << *group;
            }
        } else if (arg == QLatin1String("--kind")) {
            if (value == QLatin1String("all"))
                options.kind = ReportOptions::Kind::All;
            else if (value == QLatin1String("entries"))
                options.kind = ReportOptions::Kind::Entries;
            else if (value == QLatin1String("exits"))
                options.kind = ReportOptions::Kind::Exits;
            else
                return fail(
                    QStringLiteral("--kind needs all, entries or exits, not '%1'").arg(value));
        } else if (arg == QLatin1String("--average-cost")) {
            // Checked before the assignment below, which would otherwise read any word other than
            // "yes" as no.
            if (value != QLatin1String("yes") && value != QLatin1String("no"))
                return fail(QStringLiteral("--average-cost needs yes or no, not '%1'").arg(value));
            options.averageCost = value == QLatin1String("yes");
        } else if (arg == QLatin1String("--output")) {
            options.output = value;
        } else if (arg == QLatin1String("--balances")) {
            options.balances = value;
        } else {
            return fail(QStringLiteral("unknown option '%1'").arg(arg));
        }
    }

    if (options.session.database.isEmpty())
        return fail(QStringLiteral("--database is missing"));
    // Looks in the raw arguments, so the conflict is found whichever of the options came last and
    // overwrote the dates.
    if (!period.isEmpty() && (arguments.contains(QStringLiteral("--from")) ||
                              arguments.contains(QStringLiteral("--to"))))
        return fail(QStringLiteral("--period cannot go with --from or --to"));
    // A date that was not given is invalid, so --from without --to stops here as well. The
    // comparison and the file names below rely on both dates being valid.
    if (!options.from.isValid() || !options.to.isValid())
        return fail(QStringLiteral("the period is missing: give --from and --to, or --period"));
    // Equal dates pass: they make a report of one day.
    if (options.from > options.to)
        return fail(QStringLiteral("the period is reversed: %1 is after %2")
                        .arg(options.from.toString(QStringLiteral("dd/MM/yyyy")),
                             options.to.toString(QStringLiteral("dd/MM/yyyy"))));
    if (haveGroups && options.material != 0)
        return fail(QStringLiteral("--groups cannot go with --material: a material's own group "
                                   "replaces them"));
    // A --family of 0 means all families, so it counts as not given.
    if (haveGroups && options.family == 0)
        return fail(QStringLiteral("--groups needs --family: groups belong to a family"));
    if (options.output.isEmpty())
        return fail(QStringLiteral("--output is missing"));
    // Done before the checks on format and file identity, which must see the names that will
    // really be written. An empty --balances stays empty.
    options.output = withPeriod(options.output, options.from, options.to);
    options.balances = withPeriod(options.balances, options.from, options.to);
    const auto format = formatOfFile(options.output);
    if (!format)
        return fail(QStringLiteral("--output must end in .pdf, .xlsx, .csv or .png, not '%1'")
                        .arg(options.output));
    options.format = *format;
    // An unknown ending gives no format, which also compares unequal to CSV, so it is refused with
    // the same message.
    if (!options.balances.isEmpty() && formatOfFile(options.balances) != ReportOptions::Format::Csv)
        return fail(QStringLiteral("--balances must end in .csv, not '%1'").arg(options.balances));
    // Compared after the period is filled in: with --from 01/03/2024, "r-{from}.csv" and
    // "r-2024-03-01.csv" are one file, and the balances would collide with the report.
    if (!options.balances.isEmpty() && sameFile(options.balances, options.output))
        return fail(QStringLiteral("--balances and --output name the same file"));
    // Another spelling, a link or a relative path to the database must not replace it.
    if (!suitedb::postgres::isConnectionString(options.session.database)) {
        // Reached only for a database file, as a connection string names no path to compare. An
        // existing database is matched by device and inode, so a hard link to it is refused too.
        if (sameFile(options.output, options.session.database))
            return fail(QStringLiteral("--output names the suite database %1")
                            .arg(options.session.database));
        if (!options.balances.isEmpty() && sameFile(options.balances, options.session.database))
            return fail(QStringLiteral("--balances names the suite database %1")
                            .arg(options.session.database));
    }
    return options;
}

} // namespace korva::batch
