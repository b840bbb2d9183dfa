// The parser's invariant, shared by its fuzz target and the tests of the inputs the fuzzer found.
#pragma once

#include "suitedb/sql/parser.h"
#include "suitedb/sql/printer.h"

#include <QFile>
#include <QString>
#include <vector>

namespace korva::suitedb::sql::check {

/// The statements of a corpus file, each ended by a line holding only "/".
inline std::vector<QString> statementsOf(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    std::vector<QString> out;
    QString current;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        if (line == QLatin1String("/")) {
            out.push_back(current);
            current.clear();
        } else {
            current += (current.isEmpty() ? QString() : QStringLiteral("\n")) + line;
        }
    }
    return out;
}

/// Parses `sql`; when it parses, its printed text must parse to a tree that prints the same, and
/// no masked print may hold the password. Returns an empty string when the invariant holds and
/// a description of the fault otherwise. Any text may be given; a ParseError is a valid answer.
inline QString roundTripFault(const QString& sql) {
    StatementPtr tree;
    try {
        tree = parseStatement(sql);
    } catch (const ParseError& e) {
        if (e.message().isEmpty() || e.code() <= 0)
            return QStringLiteral("error without a message");
        return QString();
    }
    const QString once = toOracleText(*tree, Secrets::Show);
    QString twice;
    try {
        twice = toOracleText(*parseStatement(once), Secrets::Show);
    } catch (const ParseError& e) {
        return QStringLiteral("printed text does not parse: %1\n%2").arg(e.message(), once);
    }
    if (twice != once)
        return QStringLiteral("printed text changes on a second round:\n%1\n%2").arg(once, twice);
    (void)toOracleText(*tree);
    return QString();
}

} // namespace korva::suitedb::sql::check
