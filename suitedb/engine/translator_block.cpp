// Translation of anonymous blocks: their DML and their calls of server procedures.
#include "suitedb/engine/translator_impl.h"

#include "suitedb/engine/server_error.h"

namespace korva::suitedb::detail {

// Translates an anonymous BEGIN ... END block into a list of SQLite statements. block() cuts the
// tokens at the semicolons, then sends INSERT, UPDATE and DELETE to dmlOrQuery() and what is
// neither NULL nor refused to procedureCall(). Both return one statement as text, which block()
// gathers in order. dmlOrQuery() uses tr_.statements as scratch space, so block() fills that list
// only at the end.
QString Translator::dmlOrQuery(const Tokens& t, Kind* kind) {
    const std::size_t before = tr_.statements.size();
    const QString first = t.front().text;
    if (first == QLatin1String("SELECT") || first == QLatin1String("WITH"))
        select(t);
    else if (first == QLatin1String("INSERT"))
        insert(t);
    else if (first == QLatin1String("UPDATE"))
        update(t);
    else
        remove(t);
    if (kind)
        *kind = tr_.kind;
    QString s = tr_.statements.back();
    // Cuts the list back to its length on entry, so the statement reaches the caller only as the
    // return value.
    tr_.statements.resize(before);
    return s;
}

QString Translator::procedureCall(const Tokens& t) {
    // name[.name...] [ ( args ) ]
    QStringList parts;
    std::size_t i = 0;
    while (i < t.size() && t[i].kind == Token::Word) {
        parts.push_back(t[i].text);
        ++i;
        // A dot is passed only when a word follows. Otherwise i stays on it, and the check for an
        // opening paren below rejects it.
        if (i + 1 < t.size() && t[i].isOp(".") && t[i + 1].kind == Token::Word)
            ++i;
        else
            break;
    }
    if (parts.isEmpty())
        unimplemented(
            QStringLiteral("PL/SQL statement '%1'").arg(t.empty() ? QString() : t.front().raw));
    const QString name = parts.join(u'.');
    // Tested before the catalog lookup, or x := 1 would be reported as an undeclared identifier X.
    if (i < t.size() && t[i].isOp(":="))
        unimplemented(QStringLiteral("PL/SQL assignment"));
    const ServerCatalog::Entry* entry = ctx_.catalog ? ctx_.catalog->find(name) : nullptr;
    if (!entry)
        throw ServerError(ora::NotDeclared,
                          QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(name));
    if (!entry->isProcedure)
        throw ServerError(
            ora::NotDeclared,
            QStringLiteral("PLS-00221: '%1' is not a procedure or is undefined").arg(name));
    std::vector<Tokens> args;
    if (i < t.size()) {
        if (!t[i].isOp("("))
            throw ServerError(ora::NotDeclared,
                              QStringLiteral("PLS-00103: unexpected symbol after '%1'").arg(name));
        const std::size_t close = matchingParen(t, i);
        // The closing paren has to be the last token, so p(1) + 2 is refused instead of losing its
        // tail.
        if (close + 1 != t.size())
            throw ServerError(ora::NotDeclared,
                              QStringLiteral("PLS-00103: unexpected symbol after '%1'").arg(name));
        // splitTopLevel() gives one empty part for an empty range, so p() has to skip it to pass
        // no arguments.
        if (close > i + 1)
            args = splitTopLevel(t, i + 1, close);
    }
    // Two calls of the same procedure in a block list its entry once.
    if (!tr_.calledObjects.contains(entry->name))
        tr_.calledObjects.push_back(entry->name);
    // The procedure runs as a function in a SELECT: a call of S.P becomes a select of S__P with
    // its arguments.
    Tokens out{Token::word(QStringLiteral("SELECT"))};
    appendCall(out, sqliteName(entry->name), args);
    return render(finish(out));
}

Translation Translator::block(const Tokens& t) {
    // BEGIN stmt; stmt; ... END;  (the final ';' is already gone)
    if (!t.back().isWord("END"))
        throw ServerError(ora::NotDeclared,
                          QStringLiteral("PLS-00103: encountered end of input, expecting END"));
    std::vector<Tokens> body;
    Tokens current;
    int caseDepth = 0;
    // Leaves out the first token, taken to be BEGIN, and the END at the back.
    for (std::size_t i = 1; i + 1 < t.size(); ++i) {
        const Token& tok = t[i];
        // Only unquoted words count as keywords. CASE depth is tracked so that its END isn't taken
        // for another one, and the refused words are tested only where a statement starts.
        if (tok.kind == Token::Word) {
            if (tok.text == QLatin1String("CASE"))
                ++caseDepth;
            else if (tok.text == QLatin1String("END") && caseDepth > 0)
                --caseDepth;
            else if (current.empty() &&
                     (tok.text == QLatin1String("IF") || tok.text == QLatin1String("LOOP") ||
                      tok.text == QLatin1String("FOR") || tok.text == QLatin1String("WHILE") ||
                      tok.text == QLatin1String("DECLARE") || tok.text == QLatin1String("BEGIN") ||
                      tok.text == QLatin1String("EXCEPTION") ||
                      tok.text == QLatin1String("RAISE") || tok.text == QLatin1String("EXECUTE")))
                unimplemented(QStringLiteral("PL/SQL %1").arg(tok.text));
        }
        if (tok.isOp(";") && caseDepth == 0) {
            // Stray semicolons give no empty statement, which the s.front() below relies on.
            if (!current.empty())
                body.push_back(std::move(current));
            // A moved-from vector has no specified content, so it is cleared before it is filled
            // again.
            current.clear();
            continue;
        }
        current.push_back(tok);
    }
    // Tokens left over mean that the last statement had no semicolon before END.
    if (!current.empty())
        throw ServerError(ora::NotDeclared,
                          QStringLiteral("PLS-00103: encountered END, expecting ';'"));
    tr_.kind = Kind::Block;
    std::vector<QString> statements;
    for (const Tokens& s : body) {
        const QString first = s.front().text;
        // NULL does nothing in PL/SQL, so it adds no statement; a block of NULL alone gives an
        // empty list.
        if (s.size() == 1 && first == QLatin1String("NULL"))
            continue;
        if (first == QLatin1String("COMMIT") || first == QLatin1String("ROLLBACK"))
            unimplemented(QStringLiteral("%1 inside a block").arg(first));
        if (first == QLatin1String("SELECT") || first == QLatin1String("WITH")) {
            unimplemented(QStringLiteral("SELECT INTO"));
        } else if (first == QLatin1String("INSERT") || first == QLatin1String("UPDATE") ||
                   first == QLatin1String("DELETE")) {
            statements.push_back(dmlOrQuery(s, nullptr));
        } else {
            statements.push_back(procedureCall(s));
        }
    }
    // Set again because translating a DML statement can leave its own kind in tr_.
    tr_.kind = Kind::Block;
    tr_.statements = std::move(statements);
    return tr_;
}

} // namespace korva::suitedb::detail
