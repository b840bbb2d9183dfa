// The shell: argument parsing, binds, statement runs, tab-separated output.
#include "apps/korva-sql/shell.h"

#include "platform/rtl/errors.h"
#include "suitedb/engine/decimal.h"
#include "suitedb/engine/embedded_driver.h"
#include "suitedb/engine/oracle_values.h"
#include "suitedb/engine/server_catalog.h"
#include "suitedb/engine/server_session.h"
#include "suitedb/postgres/pg_connection.h"
#include "suitedb/postgres/postgres_driver.h"
#include "suitedb/sql/parser.h"

#include <QProcessEnvironment>
#include <cmath>

namespace korva::suitedb {

namespace {

// Turns a command line into one database session and a list of statements, then runs them in
// order. Binds are converted to typed values while the arguments are read, so a bad one ends the
// run before a database is opened. The embedded engine and PostgreSQL sit behind the same
// DriverConnection, so the statement loop does not know which it has. Rows pass through print and
// cellText to become tab-separated lines, and an rtl::Error from any step ends in the single catch
// of runShell.
const char* const kUsage =
    "usage: korva-sql --create FILE\n"
    "       korva-sql [--user NAME] FILE|CONNECTION [--bind NAME:TYPE=VALUE]... [STATEMENT]...\n"
    "CONNECTION is a PostgreSQL connection string (postgresql://... or key=value).\n"
    "TYPE is integer, float, text or date (YYYY-MM-DD[ HH:MM:SS] or DD/MM/YYYY).\n"
    "Without statements, a script is read from standard input. With --user the password\n"
    "comes from the environment variable KORVA_SQL_PASSWORD.\n";

// Splits at the first colon and the first equals sign, so later ones belong to the value:
// "d:date=2024-01-05 10:30:00" has them at 1 and 6, which gives the name "d", the type "date" and
// the whole timestamp as value.
data::BoundParam parseBind(const QString& spec) {
    const auto colon = spec.indexOf(u':');
    const auto eq = spec.indexOf(u'=');
    // A missing "=" is -1, below any colon found, so this one comparison also refuses it; a colon
    // at 0 would mean an empty name.
    if (colon <= 0 || eq < colon)
        throw rtl::Error(QStringLiteral("invalid --bind '%1': expected NAME:TYPE=VALUE").arg(spec));
    const QString name = spec.left(colon);
    const QString type = spec.mid(colon + 1, eq - colon - 1).toLower();
    const QString value = spec.mid(eq + 1);
    bool ok = true;
    rtl::Variant v;
    if (type == QLatin1String("integer") || type == QLatin1String("int")) {
        v = rtl::Variant::fromInt64(value.toLongLong(&ok));
    } else if (type == QLatin1String("float")) {
        // The decimal separator is a point whatever the locale. The 0 put in for an unreadable
        // number never leaves the function, since the check on ok throws first.
        const auto d = detail::parseNumber(value, u'.');
        ok = d.has_value();
        v = rtl::Variant::fromDouble(d.value_or(0));
    } else if (type == QLatin1String("text")) {
        v = rtl::Variant::fromUString(value);
    } else if (type == QLatin1String("date")) {
        // The storage form is tried first and DD/MM/YYYY only when it does not fit; if both fail,
        // v stays unset and ok reports it.
        auto d = detail::parseStorageText(value);
        if (!d)
            d = detail::parseDate(value, QStringLiteral("DD/MM/YYYY"));
        ok = d.has_value();
        if (d)
            v = rtl::Variant::fromDate(*d);
    } else {
        throw rtl::Error(QStringLiteral("invalid --bind '%1': unknown type '%2'").arg(spec, type));
    }
    if (!ok)
        throw rtl::Error(QStringLiteral("invalid --bind '%1': bad %2 value").arg(spec, type));
    return {name, v};
}

QString cellText(const rtl::Variant& v) {
    if (v.isBlank())
        return {};
    if (v.type() == rtl::VarType::Date)
        return detail::storageText(v.toDateTime());
    if (v.isNumeric()) {
        // Whole numbers with every digit: an Int64's, a whole double's up to 64 bits (2^63 is
        // 9223372036854775807 + 1, past what an Int64 holds) and, beyond, the digits that
        // tell the double from its neighbours; fractions as the module reads them, to 15
        // significant digits.
        const double d = v.toDouble();
        // Int64 must leave before the double is used: above 2^53 a double cannot hold every whole
        // number, and 9007199254740993 would print as 9007199254740992.
        if (v.type() == rtl::VarType::Int64)
            return QString::number(v.toInt64());
        // Negative zero compares equal too, so it prints without a sign.
        if (d == 0)
            return QStringLiteral("0");
        if (d == std::trunc(d) && std::fabs(d) <= 18446744073709551616.0)
            return QString::number(d, 'f', 0);
        // Infinity also equals its own truncation, so isfinite keeps it away from Decimal.
        if (d == std::trunc(d) && std::isfinite(d))
            return QString::fromStdString(detail::Decimal::fromDouble(d).toString());
        // The number text may leave out the zero before the point: ".5" becomes "0.5", and "-.5"
        // gets its zero after the sign, as "-0.5".
        QString s = detail::numberText(d, u'.');
        if (s.startsWith(u'.'))
            s.prepend(u'0');
        else if (s.startsWith(QLatin1String("-.")))
            s.insert(1, u'0');
        return s;
    }
    if (v.type() == rtl::VarType::String)
        return QStringLiteral("<blob %1 bytes>").arg(v.toString().size());
    QString s = v.toString();
    // A tab or newline inside a value would shift the columns or split the row for whoever reads
    // the output.
    s.replace(u'\t', u' ').replace(u'\n', u' ');
    return s;
}

void print(const data::ResultSet& rs, QTextStream& out) {
    QStringList header;
    for (const auto& c : rs.columns)
        header.push_back(c.name);
    out << header.join(u'\t') << '\n';
    for (const auto& row : rs.rows) {
        QStringList cells;
        for (const auto& v : row)
            cells.push_back(cellText(v));
        out << cells.join(u'\t') << '\n';
    }
}

} // namespace

int runShell(const QStringList& args, QTextStream& in, QTextStream& out, QTextStream& err) {
    try {
        if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
            out << kUsage;
            return 0;
        }
        // Matches only when --create and its file are the whole command line; with anything more,
        // the loop below meets it as an unknown option and answers with the usage text.
        if (args.size() == 2 && args[0] == QLatin1String("--create")) {
            createDatabase(args[1]);
            return 0;
        }
        QString file, user;
        std::vector<data::BoundParam> binds;
        QStringList statements;
        for (qsizetype i = 0; i < args.size(); ++i) {
            const QString& a = args[i];
            // An option that comes last has no value and falls through to the usage branch.
            // Otherwise the next argument is consumed unseen, so a value may itself begin with
            // "--".
            if ((a == QLatin1String("--bind") || a == QLatin1String("--user")) &&
                i + 1 < args.size()) {
                if (a == QLatin1String("--bind"))
                    binds.push_back(parseBind(args[++i]));
                else
                    user = args[++i];
            } else if (a.startsWith(QLatin1String("--"))) {
                // A statement argument that begins with an SQL "--" comment ends here as well.
                err << kUsage;
                return 2;
            } else if (file.isEmpty()) {
                file = a;
            } else {
                statements.push_back(a);
            }
        }
        if (file.isEmpty()) {
            err << kUsage;
            return 2;
        }
        const QString password =
            QProcessEnvironment::systemEnvironment().value(QStringLiteral("KORVA_SQL_PASSWORD"));
        // A connection string reaches PostgreSQL; without --user, as the string's own login.
        std::unique_ptr<data::DriverConnection> session;
        if (postgres::isConnectionString(file))
            session =
                postgres::PgConnection::open(file, user, user.isEmpty() ? QString() : password);
        else
            session = std::make_unique<EmbeddedConnection>(
                user.isEmpty() ? ServerSession::openAsOwner(file)
                               : ServerSession::open(file, user, password));
        // Standard input is read to its end before the first statement runs, and only once the
        // session is open, so a failed connection consumes none of the script.
        if (statements.isEmpty())
            statements = sql::splitScript(in.readAll());
        // Every statement receives the full set of binds. The first one to throw ends the loop,
        // after the rows of earlier ones were written.
        for (const QString& sql : statements) {
            const data::ResultSet rs = session->execute(sql, binds);
            if (rs.returnsRows)
                print(rs, out);
        }
        return 0;
    } catch (const rtl::Error& e) {
        // Flushed before the message is written, so that rows already produced come ahead of the
        // error when both streams share a terminal.
        out.flush();
        err << "korva-sql: " << e.message() << '\n';
        return 1;
    }
}

} // namespace korva::suitedb
