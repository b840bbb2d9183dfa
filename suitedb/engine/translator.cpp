// Translation of Oracle statements into SQLite: the dispatch on the statement's kind.
#include "suitedb/engine/translator.h"

#include "platform/rtl/text.h"
#include "suitedb/engine/server_error.h"
#include "suitedb/engine/translator_impl.h"

#include <QRegularExpression>

namespace korva::suitedb::detail {

void unimplemented(const QString& construct) {
    throw ServerError(ora::Unimplemented,
                      QStringLiteral("unimplemented feature: %1").arg(construct));
}

Translation Translator::run(const QString& sql) {
    // SET ROLE ... IDENTIFIED BY takes the rest of the text as the password, whatever characters
    // it holds, ';' included (the module appends a configured password unquoted, and sends no
    // terminator; a script's statements come here without theirs).
    static const QRegularExpression setRolePattern(
        QStringLiteral("^\\s*SET\\s+ROLE\\s+([A-Za-z_][A-Za-z0-9_$#]*)\\s+IDENTIFIED\\s+BY\\s+(.*?)"
                       "\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    if (const auto m = setRolePattern.match(sql); m.hasMatch()) {
        tr_.kind = Kind::SetRole;
        tr_.objectName = rtl::upperCase(m.captured(1));
        QString secret = m.captured(2);
        if (secret.size() >= 2 && secret.startsWith(u'"') && secret.endsWith(u'"'))
            secret = secret.mid(1, secret.size() - 2)
                         .replace(QStringLiteral("\"\""), QStringLiteral("\""));
        tr_.secret = secret;
        tr_.hasSecret = true;
        return tr_;
    }
    Tokens t = tokenize(sql);
    while (!t.empty() && t.back().isOp(";") &&
           !(t.size() >= 2 && t[t.size() - 2].isWord("END") && t.front().isWord("BEGIN")))
        t.pop_back();
    if (!t.empty() && t.front().isWord("BEGIN") && t.back().isOp(";"))
        t.pop_back();
    if (t.empty())
        throw ServerError(900, QStringLiteral("invalid SQL statement"));
    for (const Token& tok : t)
        if (tok.isOp(";") && !t.front().isWord("BEGIN"))
            throw ServerError(911, QStringLiteral("invalid character"));
    const QString first = t.front().text;
    if (t.front().kind != Token::Word)
        throw ServerError(900, QStringLiteral("invalid SQL statement"));
    if (first == QLatin1String("SELECT") || first == QLatin1String("WITH"))
        return select(t);
    if (first == QLatin1String("INSERT"))
        return insert(t);
    if (first == QLatin1String("UPDATE"))
        return update(t);
    if (first == QLatin1String("DELETE"))
        return remove(t);
    if (first == QLatin1String("BEGIN"))
        return block(t);
    if (first == QLatin1String("DECLARE"))
        unimplemented(QStringLiteral("PL/SQL DECLARE"));
    if (first == QLatin1String("CREATE"))
        return create(t);
    if (first == QLatin1String("DROP"))
        return drop(t);
    if (first == QLatin1String("ALTER"))
        return alter(t);
    if (first == QLatin1String("SET"))
        return setRole(t);
    if (first == QLatin1String("TRUNCATE") && t.size() >= 3 && t[1].isWord("TABLE")) {
        std::size_t i = 2;
        tr_.kind = Kind::Dml;
        tr_.statements.push_back(QStringLiteral("DELETE FROM %1").arg(objectName(t, i, false)));
        return tr_;
    }
    if (first == QLatin1String("COMMIT") || first == QLatin1String("ROLLBACK")) {
        if (t.size() > 2 || (t.size() == 2 && !t[1].isWord("WORK")))
            unimplemented(QStringLiteral("%1 with options").arg(first));
        tr_.kind = Kind::Transaction;
        tr_.statements.push_back(first);
        return tr_;
    }
    if (first == QLatin1String("COMMENT") || first == QLatin1String("GRANT") ||
        first == QLatin1String("REVOKE")) {
        tr_.kind = Kind::Noop; // privileges and comments are not kept
        return tr_;
    }
    unimplemented(first);
}

Translation translate(const QString& sql, const TranslationContext& context) {
    Translator tr(context);
    return tr.run(sql);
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
