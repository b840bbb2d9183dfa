// Translation of SELECT, INSERT, UPDATE and DELETE.
#include "suitedb/engine/translator_impl.h"

#include "platform/rtl/text.h"
#include "suitedb/engine/server_error.h"

namespace korva::suitedb::detail {

namespace {

// Translates queries and row changes into a single SQLite statement per call. The methods copy the
// statement's frame token by token, resolve the target table through objectName() and send
// expressions through expr(); finish() and render() then work once on the whole token list. INSERT
// with VALUES and UPDATE also ask the context for the table's declared column types, and
// wrapConversion() uses them to put a conversion call around values meant for number or date
// columns. This stands in for Oracle's implicit conversion on assignment. The result collects in
// the shared member tr_.
bool isNumberType(const QString& declType) {
    const QString t = declType.toUpper();
    return t.contains(QLatin1String("NUMBER")) || t.contains(QLatin1String("INT")) ||
           t.contains(QLatin1String("DEC")) || t.contains(QLatin1String("FLOAT")) ||
           t.contains(QLatin1String("NUMERIC")) || t.contains(QLatin1String("REAL")) ||
           t.contains(QLatin1String("DOUBLE"));
}
// A prefix test, so DATE and DATETIME both count, while a type that merely contains the word does
// not.
bool isDateType(const QString& declType) {
    return declType.toUpper().startsWith(QLatin1String("DATE"));
}

using TableColumns = std::vector<std::pair<QString, QString>>;

// The columns of a table with their declared types; none when the context cannot tell.
TableColumns columnsOf(const TranslationContext& ctx, const QString& table) {
    // ctx.columns is an optional callback. Without it the list is empty, no type is found, and
    // values are written without conversion.
    return ctx.columns ? ctx.columns(table) : TableColumns{};
}

// The declared type of `column`, named as SQLite names it (the letters a to z without regard
// to case); empty when the table has no such column.
QString declaredType(const TableColumns& columns, const QString& column) {
    QString type;
    // The search does not stop at a match, so the last one would win; column names within one
    // table are unique, which makes the order irrelevant.
    for (const auto& c : columns)
        if (rtl::sameText(c.first, column))
            type = c.second;
    return type;
}

} // namespace

// expr() has to come first: it numbers the binds and renames the functions, and the rewrites in
// finish() work on tokens in that form.
Translation Translator::select(const Tokens& t) {
    tr_.kind = Kind::Query;
    tr_.statements.push_back(render(finish(expr(t))));
    return tr_;
}

// For a NUMBER(10,2) column, :A becomes KORVA_TO_NUMBER(?1); for a DATE column it becomes
// KORVA_TO_DATE(?1). The value must arrive untranslated, and the result must not pass through
// expr() again, or a division in it would get a second * 1.0.
Tokens Translator::wrapConversion(const Tokens& value, const QString& declType) {
    Tokens v = expr(value);
    QString fn;
    if (isDateType(declType))
        fn = QStringLiteral("KORVA_TO_DATE");
    else if (isNumberType(declType))
        fn = QStringLiteral("KORVA_TO_NUMBER");
    // Text columns, and columns whose type is unknown, take the translated value as it is.
    if (fn.isEmpty())
        return v;
    Tokens out{Token::word(fn), Token::op(QStringLiteral("("))};
    out.insert(out.end(), v.begin(), v.end());
    out.push_back(Token::op(QStringLiteral(")")));
    return out;
}

// The statement is rebuilt from left to right: table, optional column list, then either VALUES
// with a conversion for each value or a remainder that is translated as a whole.
Translation Translator::insert(const Tokens& t) {
    // INSERT INTO name [alias] [(columns)] VALUES (values) | subquery
    tr_.kind = Kind::Dml;
    std::size_t i = 1;
    if (i >= t.size() || !t[i].isWord("INTO"))
        throw ServerError(925, QStringLiteral("missing INTO keyword"));
    ++i;
    const QString table = objectName(t, i, false);
    Tokens out{Token::word(QStringLiteral("INSERT")), Token::word(QStringLiteral("INTO")),
               Token::word(table)};
    // These three words begin the rest of the statement and must not be swallowed as an alias.
    if (i < t.size() && t[i].kind == Token::Word && !t[i].isWord("VALUES") &&
        !t[i].isWord("SELECT") && !t[i].isWord("WITH"))
        ++i; // Oracle allows an alias here; nothing can refer to it.
    QStringList columns;
    // A parenthesis followed by SELECT opens a subquery, not a column list, and is left for the
    // last branch.
    if (i < t.size() && t[i].isOp("(") && !(i + 1 < t.size() && t[i + 1].isWord("SELECT"))) {
        const std::size_t close = matchingParen(t, i);
        // The last token of an entry is the bare column name, so T.PRICE is looked up as PRICE.
        for (const Tokens& c : splitTopLevel(t, i + 1, close))
            columns.push_back(c.empty() ? QString() : c.back().text);
        out.insert(out.end(), t.begin() + static_cast<long>(i),
                   t.begin() + static_cast<long>(close) + 1);
        i = close + 1;
    }
    if (i < t.size() && t[i].isWord("VALUES") && i + 1 < t.size() && t[i + 1].isOp("(")) {
        const TableColumns tableColumns = columnsOf(ctx_, table);
        // Without a column list, values belong to the columns in the table's own order. The names
        // are used to find types and are not added to the statement.
        if (columns.isEmpty())
            for (const auto& c : tableColumns)
                columns.push_back(c.first);
        const std::size_t close = matchingParen(t, i + 1);
        const auto values = splitTopLevel(t, i + 2, close);
        out.push_back(Token::word(QStringLiteral("VALUES")));
        out.push_back(Token::op(QStringLiteral("(")));
        for (std::size_t k = 0; k < values.size(); ++k) {
            if (k)
                out.push_back(Token::op(QStringLiteral(",")));
            // A value beyond the last known column gets an empty type and goes out unconverted, so
            // a wrong number of values does not read past the list.
            const QString declType =
                k < static_cast<std::size_t>(columns.size())
                    ? declaredType(tableColumns, columns[static_cast<qsizetype>(k)])
                    : QString();
            const Tokens v = wrapConversion(values[k], declType);
            out.insert(out.end(), v.begin(), v.end());
        }
        out.push_back(Token::op(QStringLiteral(")")));
        // The VALUES list must be the end of the statement; a second row or any other clause is
        // refused.
        if (close + 1 < t.size())
            throw ServerError(933, QStringLiteral("SQL command not properly ended"));
    } else {
        // In INSERT ... SELECT the selected values get no conversion call, since their expressions
        // are not matched with columns here.
        const Tokens rest = expr(t, i, t.size());
        out.insert(out.end(), rest.begin(), rest.end());
    }
    tr_.statements.push_back(render(finish(out)));
    return tr_;
}

// The assignments are split and rebuilt one at a time so that each value can be converted to its
// column's type. The text from WHERE on is translated in one piece.
Translation Translator::update(const Tokens& t) {
    // UPDATE name [alias] SET col = value, ... [WHERE ...]
    tr_.kind = Kind::Dml;
    std::size_t i = 1;
    const QString table = objectName(t, i, false);
    Tokens out{Token::word(QStringLiteral("UPDATE")), Token::word(table)};
    // Oracle writes the alias directly after the table, while SQLite's UPDATE requires AS before
    // it.
    if (i < t.size() && t[i].kind == Token::Word && !t[i].isWord("SET")) {
        out.push_back(Token::word(QStringLiteral("AS")));
        out.push_back(t[i]);
        ++i;
    }
    if (i >= t.size() || !t[i].isWord("SET"))
        throw ServerError(971, QStringLiteral("missing SET keyword"));
    ++i;
    // Stays at the end of the statement when there is no WHERE, which makes the later expr() call
    // cover an empty range.
    std::size_t whereAt = t.size();
    int depth = 0;
    // Counting parentheses skips a WHERE inside a subquery. In SET A = (SELECT B FROM U WHERE C =
    // 1) WHERE D = 2, the split falls at the second WHERE.
    for (std::size_t k = i; k < t.size(); ++k) {
        if (t[k].isOp("("))
            ++depth;
        else if (t[k].isOp(")"))
            --depth;
        else if (depth == 0 && t[k].isWord("WHERE")) {
            whereAt = k;
            break;
        }
    }
    const TableColumns tableColumns = columnsOf(ctx_, table);
    out.push_back(Token::word(QStringLiteral("SET")));
    const auto assignments = splitTopLevel(t, i, whereAt);
    for (std::size_t k = 0; k < assignments.size(); ++k) {
        const Tokens& a = assignments[k];
        if (k)
            out.push_back(Token::op(QStringLiteral(",")));
        // The first equals sign separates column and value; later ones are part of the value. An
        // entry that starts with a parenthesis is the form (A, B) = (SELECT ...), which has no
        // single column to convert for.
        std::size_t eq = 0;
        while (eq < a.size() && !a[eq].isOp("="))
            ++eq;
        if (eq == 0 || eq >= a.size() || a[0].isOp("("))
            unimplemented(QStringLiteral("UPDATE SET with a column list"));
        // Takes the token just before the equals sign, so T.PRICE = 5 is written as PRICE = 5.
        // SQLite accepts no table or alias prefix on the left side of SET.
        const QString column = a[eq - 1].text;
        out.push_back(Token::word(column));
        out.push_back(Token::op(QStringLiteral("=")));
        const Tokens v = wrapConversion(Tokens(a.begin() + static_cast<long>(eq) + 1, a.end()),
                                        declaredType(tableColumns, column));
        out.insert(out.end(), v.begin(), v.end());
    }
    const Tokens rest = expr(t, whereAt, t.size());
    out.insert(out.end(), rest.begin(), rest.end());
    tr_.statements.push_back(render(finish(out)));
    return tr_;
}

// FROM is optional in Oracle but required in SQLite, so it is skipped on input and written on
// output. The alias gets AS for the same reason as in update().
Translation Translator::remove(const Tokens& t) {
    // DELETE [FROM] name [alias] [WHERE ...]
    tr_.kind = Kind::Dml;
    std::size_t i = 1;
    if (i < t.size() && t[i].isWord("FROM"))
        ++i;
    const QString table = objectName(t, i, false);
    Tokens out{Token::word(QStringLiteral("DELETE")), Token::word(QStringLiteral("FROM")),
               Token::word(table)};
    if (i < t.size() && t[i].kind == Token::Word && !t[i].isWord("WHERE")) {
        out.push_back(Token::word(QStringLiteral("AS")));
        out.push_back(t[i]);
        ++i;
    }
    // Starts at WHERE if there is one. For DELETE FROM T the range is empty and nothing is
    // appended.
    const Tokens rest = expr(t, i, t.size());
    out.insert(out.end(), rest.begin(), rest.end());
    tr_.statements.push_back(render(finish(out)));
    return tr_;
}

} // namespace korva::suitedb::detail
