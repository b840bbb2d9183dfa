// korva-report's command line: the report's filters, the database and the output file.
#pragma once

#include "attach/host_session.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace korva::batch {

/// What korva-report was asked to do. Defaults are the report window's: codes 0 (all), every
/// kind of movement, the average-cost closing balance. The password is never an option: it
/// comes from the environment, as for korva-host.
struct ReportOptions {
    enum class Kind { All, Entries, Exits };
    enum class Format { Pdf, Xlsx, Csv, Png };

    host::HostSession session;
    QDate from;
    QDate to;
    int material = 0;
    int warehouse = 0;
    int family = 0;
    QList<int> groups;
    Kind kind = Kind::All;
    bool averageCost = true;
    QString output;
    Format format = Format::Pdf;
    QString balances; // CSV of the block figures; empty: not asked for
    bool quiet = false;
    bool rawCsv = false; // CSV texts as they are, for programs (no apostrophe before "=", ...)
};

/// Parses and checks the arguments (without the program name). Nothing, with `error` set to a
/// message that names the bad argument, for a bad command line: an unknown option, a missing
/// value or required option, a date that is not DD/MM/YYYY, a reversed period, a code that is
/// not a whole number from 0 up, a bad group code or groups without a family (or with a
/// material, which replaces them), an output whose extension is not .pdf, .xlsx, .csv or .png,
/// balances not going to a .csv file. Nothing with `error` empty for --help.
/// `today` is the day relative periods (--period) count from.
std::optional<ReportOptions> parseReportOptions(const QStringList& arguments, QString& error,
                                                const QDate& today = QDate::currentDate());

/// The period a scheduler's word names, counted from `today`: today, yesterday, this-month,
/// last-month, this-year, last-year. Nothing for another word.
std::optional<std::pair<QDate, QDate>> relativePeriod(const QString& word, const QDate& today);

/// The usage text.
QString reportUsage();

/// The format an output file's extension asks for (no regard to letter case).
std::optional<ReportOptions::Format> formatOfFile(const QString& path);

} // namespace korva::batch
