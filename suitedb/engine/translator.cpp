// Translation of Oracle statements into SQLite: parser, analysis stage and the SQLite emitter.
#include "suitedb/engine/translator.h"

#include "suitedb/engine/server_error.h"
#include "suitedb/engine/sqlite_emitter.h"

#include <QRegularExpression>

namespace korva::suitedb::detail {

// Fronts the SQLite emitter and maps object names between Oracle's dotted form and SQLite's flat
// one, where a double underscore replaces the dot. translate() hands the statement on and turns a
// parse error into a ServerError with the same code. sqliteName() goes towards SQLite;
// storageObject() goes back and needs the schema test, as underscores alone can be ambiguous.
Translation translate(const QString& sql, const TranslationContext& context) {
    try {
        return emitStatement(sql, context);
    } catch (const sql::ParseError& e) {
        // The position stays with the parser's error; the server's text is Oracle's.
        throw ServerError(e.code(), e.text());
    }
}

QString sqliteName(const QString& qualifiedName) {
    return QString(qualifiedName).toUpper().replace(u'.', QStringLiteral("__"));
}

QString sqliteIdentity(const QString& writtenName) {
    // The length test keeps a lone quote from counting as both ends.
    if (writtenName.size() >= 2 && writtenName.startsWith(u'"') && writtenName.endsWith(u'"'))
        return writtenName.mid(1, writtenName.size() - 2)
            .replace(QStringLiteral("\"\""), QStringLiteral("\""))
            .toUpper();
    return writtenName.toUpper();
}

QString storageObject(const QString& sqliteName,
                      const std::function<bool(const QString&)>& isSchema) {
    const QString upper = sqliteName.toUpper();
    qsizetype first = -1;
    // With S__A the only schema, S__A__N fails at S, then gives S__A.N; with none known it gives
    // S.A__N. A name that starts with the underscores ends the loop at once and gives an empty
    // result.
    for (qsizetype at = upper.indexOf(QLatin1String("__")); at > 0;
         at = upper.indexOf(QLatin1String("__"), at + 1)) {
        if (first < 0)
            first = at;
        if (isSchema(upper.left(at)))
            return upper.left(at) + u'.' + upper.mid(at + 2);
    }
    return first > 0 ? upper.left(first) + u'.' + upper.mid(first + 2) : QString();
}

QString executedObject(const QString& catalogName) {
    const QStringList parts = catalogName.toUpper().split(u'.');
    return parts.size() >= 2 ? parts[0] + u'.' + parts[1] : QString();
}

QString maskSecrets(const QString& sql) {
    // The rest of the statement: SET ROLE takes all of it as the password.
    static const QRegularExpression re(QStringLiteral("(IDENTIFIED\\s+BY\\s+)\\S.*$"),
                                       QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::DotMatchesEverythingOption);
    QString out = sql;
    // Group 1 keeps the keywords, and the fixed run of asterisks doesn't show the secret's length.
    out.replace(re, QStringLiteral("\\1********"));
    return out;
}

} // namespace korva::suitedb::detail
