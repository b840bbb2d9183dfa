// Translation of schema, account and session statements: CREATE, DROP, ALTER, SET ROLE.
#include "suitedb/engine/translator_impl.h"

#include "suitedb/engine/server_error.h"

namespace korva::suitedb::detail {

// Turns Oracle account, session and schema statements into a Translation: SQLite text for tables,
// views and indexes, and a kind with name, password or setting fields for users, roles and session
// changes. The methods walk the tokens by position, fill the shared member tr_ and return it.
// objectName() moves the position past a name and joins schema and object into one name; a body
// then goes through expr(), and a view's query through finish() too. In create(), OR REPLACE,
// GLOBAL TEMPORARY and UNIQUE are read in that order before the object kind.
Translation Translator::create(const Tokens& t) {
    std::size_t i = 1;
    bool replace = false;
    if (i + 1 < t.size() && t[i].isWord("OR") && t[i + 1].isWord("REPLACE")) {
        replace = true;
        i += 2;
    }
    bool global = false;
    if (i + 1 < t.size() && t[i].isWord("GLOBAL") && t[i + 1].isWord("TEMPORARY")) {
        global = true;
        i += 2;
    }
    bool unique = false;
    if (i < t.size() && t[i].isWord("UNIQUE")) {
        unique = true;
        ++i;
    }
    if (i >= t.size())
        throw ServerError(901, QStringLiteral("invalid CREATE command"));
    const QString what = t[i].text;
    ++i;
    // Set before the branches, so tables, indexes and views share it; the account branch below
    // overwrites it.
    tr_.kind = Kind::Ddl;
    if (what == QLatin1String("USER") || what == QLatin1String("ROLE")) {
        tr_.kind = what == QLatin1String("USER") ? Kind::CreateUser : Kind::CreateRole;
        tr_.objectName = objectName(t, i, false);
        // In Oracle a user is also a schema of the same name, so a new user is reported as a new
        // schema. A role owns no objects and is not.
        if (tr_.kind == Kind::CreateUser) {
            tr_.newSchemas.push_back(tr_.objectName);
        }
        if (i + 2 < t.size() + 0 && t[i].isWord("IDENTIFIED") && t[i + 1].isWord("BY")) {
            // The password comes from the token's raw field, whereas names are taken from text.
            // The two fields can differ, so they are not interchangeable.
            tr_.secret = t[i + 2].raw;
            tr_.hasSecret = true;
            i += 3;
        } else if (i + 1 < t.size() && t[i].isWord("NOT") && t[i + 1].isWord("IDENTIFIED")) {
            i += 2;
        } else if (tr_.kind == Kind::CreateUser) {
            // A role may be created with no IDENTIFIED clause at all, so falling through to here
            // is an error for a user alone.
            throw ServerError(988, QStringLiteral("missing or invalid password(s)"));
        }
        return tr_;
    }
    if (what == QLatin1String("TABLE")) {
        const QString name = objectName(t, i, true);
        // The end moves backwards over clauses that SQLite has no syntax for. ON COMMIT PRESERVE
        // ROWS has to come off first, because it stands after TABLESPACE, and the test below looks
        // at the last two tokens alone.
        std::size_t end = t.size();
        if (global) {
            if (end >= 4 && t[end - 4].isWord("ON") && t[end - 3].isWord("COMMIT") &&
                t[end - 2].isWord("PRESERVE") && t[end - 1].isWord("ROWS"))
                end -= 4;
            else
                unimplemented(QStringLiteral("temporary table without ON COMMIT PRESERVE ROWS"));
        }
        if (end >= 2 && t[end - 2].isWord("TABLESPACE"))
            end -= 2;
        Tokens body = expr(t, i, end);
        // DEFAULT SYSDATE needs parentheses in SQLite.
        Tokens fixed;
        for (std::size_t k = 0; k < body.size(); ++k) {
            fixed.push_back(body[k]);
            // Matches DEFAULT, a word and an opening parenthesis. expr() has already turned
            // SYSDATE into a call, so DEFAULT KORVA_SYSDATE ( ) becomes DEFAULT ( KORVA_SYSDATE (
            // ) ). A literal such as DEFAULT 0 does not match and is copied unchanged.
            if (body[k].isWord("DEFAULT") && k + 1 < body.size() &&
                body[k + 1].kind == Token::Word && k + 2 < body.size() && body[k + 2].isOp("(")) {
                const std::size_t close = matchingParen(body, k + 2);
                fixed.push_back(Token::op(QStringLiteral("(")));
                fixed.insert(fixed.end(), body.begin() + static_cast<long>(k) + 1,
                             body.begin() + static_cast<long>(close) + 1);
                fixed.push_back(Token::op(QStringLiteral(")")));
                // Jumps to the closing parenthesis, which the loop's increment then passes;
                // without this the call would be copied a second time.
                k = close;
            }
        }
        const QString rest = render(fixed);
        if (global) {
            // Name and statement are also returned separately for a temporary table. A SQLite TEMP
            // table belongs to one connection, so the definition outlives the table it makes here.
            tr_.gttName = name;
            tr_.gttDdl = QStringLiteral("CREATE TEMP TABLE %1 %2").arg(name, rest);
            tr_.statements.push_back(tr_.gttDdl);
        } else {
            // Both values go into one arg() call, which fills the placeholders in a single pass.
            // With chained calls, a %1 inside the table body, say in a LIKE pattern, would be
            // taken for a placeholder.
            tr_.statements.push_back(QStringLiteral("CREATE TABLE %1 %2").arg(name, rest));
        }
        return tr_;
    }
    if (global)
        throw ServerError(901, QStringLiteral("invalid CREATE command"));
    if (what == QLatin1String("INDEX")) {
        const QString name = objectName(t, i, true);
        if (i >= t.size() || !t[i].isWord("ON"))
            throw ServerError(969, QStringLiteral("missing ON keyword"));
        ++i;
        const QString table = objectName(t, i, true);
        std::size_t end = t.size();
        if (end >= 2 && t[end - 2].isWord("TABLESPACE"))
            end -= 2;
        // CREATE UNIQUE INDEX I ON T (C) TABLESPACE X gives CREATE UNIQUE INDEX I ON T (C). The
        // column list runs through expr(), so function names in it are translated as in a query.
        tr_.statements.push_back(QStringLiteral("CREATE %1INDEX %2 ON %3 %4")
                                     .arg(unique ? QStringLiteral("UNIQUE ") : QString(), name,
                                          table, render(expr(t, i, end))));
        return tr_;
    }
    // The increment inside the condition consumes VIEW after FORCE, so that i stands on the view
    // name in both forms. If another word follows FORCE, i has moved as well, but control then
    // reaches unimplemented(), which does not use it.
    if (what == QLatin1String("VIEW") ||
        (what == QLatin1String("FORCE") && i < t.size() && t[i++].isWord("VIEW"))) {
        const QString name = objectName(t, i, true);
        // SQLite has no CREATE OR REPLACE VIEW, so the replacement is two statements that must run
        // in this order. IF EXISTS lets the first one pass when there is no such view yet.
        if (replace)
            tr_.statements.push_back(QStringLiteral("DROP VIEW IF EXISTS %1").arg(name));
        QString columns;
        // The optional column list is copied without expr(), since it holds new names and no
        // expressions.
        if (i < t.size() && t[i].isOp("(")) {
            const std::size_t close = matchingParen(t, i);
            columns = render(
                Tokens(t.begin() + static_cast<long>(i), t.begin() + static_cast<long>(close) + 1));
            i = close + 1;
        }
        if (i >= t.size() || !t[i].isWord("AS"))
            throw ServerError(905, QStringLiteral("missing keyword"));
        ++i;
        const Tokens query(t.begin() + static_cast<long>(i), t.end());
        const Tokens body = finish(expr(query));
        // Has to follow expr(), because bindNames is filled while the query is being translated. A
        // view is stored as text, and a placeholder in it would have no value later on.
        if (!tr_.bindNames.isEmpty())
            throw ServerError(
                1027, QStringLiteral("bind variables not allowed for data definition operations"));
        tr_.statements.push_back(
            QStringLiteral("CREATE VIEW %1%2 AS %3")
                .arg(name, columns.isEmpty() ? QString() : QStringLiteral(" ") + columns,
                     render(body)));
        return tr_;
    }
    // unimplemented() must not return: nothing after it gives this function a result. The same
    // holds at the end of alter() and setRole().
    unimplemented(QStringLiteral("CREATE %1").arg(what));
}

// Accounts come back as a kind and a name, while tables, views and indexes become one DROP
// statement. The calls to objectName() pass false, so dropping S.T looks for S__T without
// announcing S as a new schema.
Translation Translator::drop(const Tokens& t) {
    if (t.size() < 3)
        throw ServerError(950, QStringLiteral("invalid DROP option"));
    const QString what = t[1].text;
    std::size_t i = 2;
    if (what == QLatin1String("USER") || what == QLatin1String("ROLE")) {
        tr_.kind = what == QLatin1String("USER") ? Kind::DropUser : Kind::DropRole;
        tr_.objectName = objectName(t, i, false);
        return tr_;
    }
    if (what != QLatin1String("TABLE") && what != QLatin1String("VIEW") &&
        what != QLatin1String("INDEX"))
        unimplemented(QStringLiteral("DROP %1").arg(what));
    const QString name = objectName(t, i, false);
    tr_.kind = Kind::Ddl;
    // Reported for tables alone; dropping a view or an index leaves this field untouched.
    if (what == QLatin1String("TABLE"))
        tr_.droppedTable = name;
    tr_.statements.push_back(QStringLiteral("DROP %1 %2").arg(what, name));
    return tr_;
}

Translation Translator::alter(const Tokens& t) {
    if (t.size() >= 2 && t[1].isWord("SESSION")) {
        // ALTER SESSION SET NAME = 'value'
        if (t.size() != 6 || !t[2].isWord("SET") || !t[4].isOp("=") || t[5].kind != Token::String)
            unimplemented(QStringLiteral("this ALTER SESSION"));
        tr_.kind = Kind::AlterSession;
        tr_.settingName = t[3].text;
        tr_.settingValue = t[5].text;
        // Just these two settings are accepted. The value is passed on as written, with no check
        // of its format here.
        if (tr_.settingName != QLatin1String("NLS_NUMERIC_CHARACTERS") &&
            tr_.settingName != QLatin1String("NLS_DATE_FORMAT"))
            unimplemented(QStringLiteral("ALTER SESSION SET %1").arg(tr_.settingName));
        return tr_;
    }
    // The name is read directly from t[2] and IDENTIFIED must be the next token, so a dotted name
    // does not match and ends in the error below.
    if (t.size() >= 6 && (t[1].isWord("USER") || t[1].isWord("ROLE")) &&
        t[3].isWord("IDENTIFIED") && t[4].isWord("BY")) {
        tr_.kind = t[1].isWord("USER") ? Kind::AlterUser : Kind::AlterRole;
        tr_.objectName = t[2].text;
        tr_.secret = t[5].raw;
        tr_.hasSecret = true;
        return tr_;
    }
    unimplemented(QStringLiteral("ALTER %1").arg(t.size() > 1 ? t[1].text : QString()));
}

Translation Translator::setRole(const Tokens& t) {
    // SET ROLE name [IDENTIFIED BY password] | SET ROLE NONE
    if (t.size() < 3 || !t[1].isWord("ROLE"))
        unimplemented(QStringLiteral("SET %1").arg(t.size() > 1 ? t[1].text : QString()));
    tr_.kind = Kind::SetRole;
    // For NONE the kind is set and objectName is left alone, which is how this form differs from
    // naming a role. The length test keeps NONE followed by further tokens out of this branch.
    if (t[2].isWord("NONE") && t.size() == 3)
        return tr_;
    if (t[2].isWord("ALL"))
        unimplemented(QStringLiteral("SET ROLE ALL"));
    tr_.objectName = t[2].text;
    if (t.size() == 3)
        return tr_;
    // A list is caught by its length: SET ROLE A, B has five tokens, which is neither the three of
    // a plain name nor the six of a name with a password.
    if (t.size() == 6 && t[3].isWord("IDENTIFIED") && t[4].isWord("BY")) {
        tr_.secret = t[5].raw;
        tr_.hasSecret = true;
        return tr_;
    }
    unimplemented(QStringLiteral("SET ROLE with more than one role"));
}

} // namespace korva::suitedb::detail
