// Translation of Oracle statements into SQLite: parser, analysis stage and the SQLite emitter.
#include "suitedb/engine/translator.h"

#include "suitedb/engine/server_error.h"
#include "suitedb/engine/sqlite_emitter.h"

#include <QRegularExpression>

namespace korva::suitedb::detail {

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

QString maskSecrets(const QString& sql) {
    // The rest of the statement: SET ROLE takes all of it as the password.
    static const QRegularExpression re(QStringLiteral("(IDENTIFIED\\s+BY\\s+)\\S.*$"),
                                       QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::DotMatchesEverythingOption);
    QString out = sql;
    out.replace(re, QStringLiteral("\\1********"));
    return out;
}

} // namespace korva::suitedb::detail
