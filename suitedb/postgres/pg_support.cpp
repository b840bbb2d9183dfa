// The support script of schema korva_sql, with the shared rule tables written in.
#include "suitedb/postgres/pg_support.h"

#include "suitedb/postgres/pg_error.h"
#include "suitedb/sql/function_rules.h"

#include <QFile>
#include <QRegularExpression>
#include <string>

namespace korva::suitedb::postgres {

// Builds one SQL script from embedded resource files and the rule tables in suitedb/sql.
// supportScript() turns the tables of error sentences, date languages and date model elements into
// lines of SQL, and fill() puts them in place of the marker lines in sql_functions.sql before the
// other resources are joined around it. Each resource or marker must be found: a missing one
// raises PgError, so an incomplete script is not returned.
QString postgresResource(const char* name) {
    QFile file(QStringLiteral(":/korva/postgres/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        throw PgError(OraError::RecursiveSql,
                      QStringLiteral("missing resource ") + QLatin1String(name));
    return QString::fromUtf8(file.readAll());
}

namespace {

// Only the single quote is doubled. Backslashes pass unchanged, so the escaped patterns written
// below rely on the server reading plain literals with standard_conforming_strings on, its
// default.
QString quoted(const QString& s) {
    return u'\'' + QString(s).replace(u'\'', QStringLiteral("''")) + u'\'';
}

QString array(const QStringList& items) {
    QStringList q;
    for (const QString& s : items)
        q.push_back(quoted(s));
    return QStringLiteral("ARRAY[") + q.join(QStringLiteral(", ")) + u']';
}

// Replaces the line "-- GENERATED: WHAT" (with its indentation) by `lines`.
void fill(QString& script, const char* what, const QStringList& lines) {
    // The line feed is part of the marker, so the name must end its line, and a longer name with
    // the same beginning does not match.
    const QString marker = QStringLiteral("-- GENERATED: ") + QLatin1String(what) + u'\n';
    const qsizetype at = script.indexOf(marker);
    if (at < 0)
        throw PgError(OraError::RecursiveSql,
                      QStringLiteral("support script without ") + QLatin1String(what));
    // For a marker on the first line lastIndexOf gives -1, and adding 1 yields the right start, 0.
    const qsizetype lineStart = script.lastIndexOf(u'\n', at) + 1;
    const QString indent = script.mid(lineStart, at - lineStart);
    QString text;
    for (const QString& l : lines)
        text += indent + l + u'\n';
    // The replaced span runs from the line's start through its line feed, and each new line brings
    // its own, so an empty list removes the marker line altogether.
    script.replace(lineStart, at + marker.size() - lineStart, text);
}

} // namespace

QString supportScript() {
    QString functions = postgresResource("sql_functions.sql");
    QStringList errors, names, dateNames;
    for (const sql::FunctionError& e : sql::functionErrors())
        errors.push_back(
            QStringLiteral("WHEN %1 THEN %2").arg(e.code).arg(quoted(QString::fromUtf8(e.text))));
    // A language's name maps to itself and its alias to that name, so both spellings lead to the
    // one name used in the date name keys.
    for (const sql::DateLanguage& l : sql::dateLanguages()) {
        const QString name = quoted(QLatin1String(l.name));
        names.push_back(QStringLiteral("WHEN %1 THEN %1").arg(name));
        if (l.alias)
            names.push_back(
                QStringLiteral("WHEN %1 THEN %2").arg(quoted(QLatin1String(l.alias)), name));
        // The order here fixes the keys: the language's name followed by /1 for months, /2 for
        // their abbreviations, /3 for days and /4 for theirs. Reordering the array would put the
        // wrong names under a key.
        const QStringList* lists[] = {&l.months, &l.monthAbbreviations, &l.days,
                                      &l.dayAbbreviations};
        for (int kind = 1; kind <= 4; ++kind)
            dateNames.push_back(
                QStringLiteral("WHEN %1 THEN %2")
                    .arg(quoted(QLatin1String(l.name) + u'/' + QString::number(kind)),
                         array(*lists[kind - 1])));
    }
    // The date model's elements, longest first, as one alternation (after a quoted text; any
    // other character last), and its punctuation.
    QStringList elements{QStringLiteral("\"[^\"]*\""), QStringLiteral("\"")};
    // The loop keeps the table's order and does not sort, so longest first depends on
    // dateModelElements() itself. Escaping makes an element's punctuation match literally.
    for (const char* e : sql::dateModelElements())
        elements.push_back(QRegularExpression::escape(QLatin1String(e)));
    elements.push_back(QStringLiteral("."));
    QString letters;
    for (const char* e : sql::dateModelElements())
        if (std::char_traits<char>::length(e) == 1)
            letters += QLatin1String(e);
    // The letters enter the brackets unescaped, so a one-character element such as ']' or '^'
    // could change the pattern's meaning.
    fill(functions, "ONE-LETTER ELEMENTS", {quoted(QStringLiteral("^[%1]$").arg(letters))});
    QStringList punctuation;
    for (const QChar c : sql::dateModelPunctuation())
        punctuation.push_back(quoted(QString(c)));
    fill(functions, "DATE ELEMENTS", {quoted(u'(' + elements.join(u'|') + u')') + u','});
    fill(functions, "MODEL PUNCTUATION",
         {QStringLiteral("token IN (") + punctuation.join(QStringLiteral(", ")) + u')'});
    fill(functions, "ERROR TEXTS", errors);
    fill(functions, "LANGUAGE NAMES", names);
    fill(functions, "DATE NAMES", dateNames);
    return postgresResource("sql_support.sql") + u'\n' + functions + u'\n' +
           postgresResource("session_state.sql") + u'\n' + postgresResource("role_sessions.sql") +
           u'\n' + postgresResource("sql_privileges.sql");
}

} // namespace korva::suitedb::postgres
