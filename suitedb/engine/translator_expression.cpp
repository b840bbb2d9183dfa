// Translation of expressions: functions, names, binds, and the rewrites every statement gets.
#include "suitedb/engine/translator_impl.h"

#include "suitedb/engine/expression_rewrites.h"
#include "suitedb/engine/outer_join.h"
#include "suitedb/engine/server_error.h"

#include <QHash>
#include <algorithm>

namespace korva::suitedb::detail {

namespace {

// Oracle functions whose SQLite namesake behaves differently, or that SQLite lacks.
const QHash<QString, QString>& renamedFunctions() {
    // Built once, on the first call. The map changes the function name alone, so an entry fits
    // only where the replacement takes the same arguments in the same order; DECODE and NVL2 do
    // not, and are handled in expr().
    static const QHash<QString, QString> map = {
        {QStringLiteral("ROUND"), QStringLiteral("KORVA_ROUND")},
        {QStringLiteral("TRUNC"), QStringLiteral("KORVA_TRUNC")},
        {QStringLiteral("SUBSTR"), QStringLiteral("KORVA_SUBSTR")},
        {QStringLiteral("INSTR"), QStringLiteral("KORVA_INSTR")},
        {QStringLiteral("UPPER"), QStringLiteral("KORVA_UPPER")},
        {QStringLiteral("LOWER"), QStringLiteral("KORVA_LOWER")},
        {QStringLiteral("TO_CHAR"), QStringLiteral("KORVA_TO_CHAR")},
        {QStringLiteral("TO_DATE"), QStringLiteral("KORVA_TO_DATE")},
        {QStringLiteral("TO_NUMBER"), QStringLiteral("KORVA_TO_NUMBER")},
        {QStringLiteral("ADD_MONTHS"), QStringLiteral("KORVA_ADD_MONTHS")},
        {QStringLiteral("LAST_DAY"), QStringLiteral("KORVA_LAST_DAY")},
        {QStringLiteral("MOD"), QStringLiteral("KORVA_MOD")},
        {QStringLiteral("NVL"), QStringLiteral("IFNULL")},
        {QStringLiteral("GREATEST"), QStringLiteral("MAX")},
        {QStringLiteral("LEAST"), QStringLiteral("MIN")},
    };
    return map;
}

// Words that name Oracle constructs the engine does not run.
const QHash<QString, QString>& unsupportedWords() {
    // The key is the word as it stands in the statement, the value is the construct named in the
    // error. CONNECT and PRIOR therefore share one text.
    static const QHash<QString, QString> map = {
        {QStringLiteral("ROWNUM"), QStringLiteral("ROWNUM")},
        {QStringLiteral("CONNECT"), QStringLiteral("CONNECT BY")},
        {QStringLiteral("PRIOR"), QStringLiteral("CONNECT BY")},
        {QStringLiteral("NEXTVAL"), QStringLiteral("sequences")},
        {QStringLiteral("CURRVAL"), QStringLiteral("sequences")},
        {QStringLiteral("PIVOT"), QStringLiteral("PIVOT")},
        {QStringLiteral("UNPIVOT"), QStringLiteral("UNPIVOT")},
        {QStringLiteral("RETURNING"), QStringLiteral("RETURNING")},
        {QStringLiteral("SYSTIMESTAMP"), QStringLiteral("SYSTIMESTAMP")},
        {QStringLiteral("INTERVAL"), QStringLiteral("INTERVAL")},
    };
    return map;
}

// Start of the operand that ends at `end` (inclusive), or npos when it is not a simple one.
std::size_t operandStart(const Tokens& t, std::size_t end) {
    // Walks backwards from the last token of the operand. For T.NAME || 'x' it starts on NAME and
    // steps over the dot to T. A number or string literal is its own start.
    std::size_t i = end;
    if (t[i].isOp(")")) {
        int depth = 0;
        // The loop ends on the matching opening parenthesis. The index is unsigned, so zero must
        // be tested before the decrement, or it would wrap around.
        for (;; --i) {
            if (t[i].isOp(")"))
                ++depth;
            else if (t[i].isOp("(") && --depth == 0)
                break;
            if (i == 0)
                return std::string::npos;
        }
        if (i > 0 && t[i - 1].kind == Token::Word)
            --i; // a function call
    } else if (t[i].kind == Token::Word && t[i].isWord("END")) {
        return std::string::npos;
    } else if (t[i].kind == Token::Op && !t[i].text.startsWith(u'?')) {
        return std::string::npos;
    }
    // Steps back over two tokens at a time, a dot and the word before it, until the front of a
    // dotted name is reached.
    while (i >= 2 && t[i - 1].isOp(".") && t[i - 2].kind == Token::Word)
        i -= 2;
    return i;
}

// End (exclusive) of the operand that starts at `begin`, or npos.
std::size_t operandEnd(const Tokens& t, std::size_t begin) {
    // The counterpart of operandStart(), with an exclusive end. It takes a parenthesized group, a
    // literal, a bind reference, a dotted name or a function call. For T.NAME it moves past three
    // tokens, and for F(X) past the closing parenthesis.
    std::size_t i = begin;
    if (i >= t.size())
        return std::string::npos;
    if (t[i].isWord("CASE"))
        return std::string::npos;
    if (t[i].isOp("("))
        return matchingParen(t, i) + 1;
    // A sign counts as an operator here, so the minus in A || -1 gives npos and the caller reports
    // the term as unimplemented.
    if (t[i].kind == Token::Op && !t[i].text.startsWith(u'?'))
        return std::string::npos;
    ++i;
    while (i + 1 < t.size() && t[i].isOp(".") && t[i + 1].kind == Token::Word)
        i += 2;
    if (i < t.size() && t[i].isOp("(") && t[i - 1].kind == Token::Word)
        i = matchingParen(t, i) + 1;
    return i;
}

// Oracle's || skips NULLs and gives NULL only for an empty result: a || b becomes
// NULLIF(IFNULL(a, '') || IFNULL(b, ''), ''). SQLite binds || tighter than anything else, so
// its operands are single terms.
Tokens concatenation(Tokens t) {
    // Operators already rewritten carry the raw text "#".
    auto pending = [](const Token& k) { return k.isOp("||") && k.raw != QLatin1String("#"); };
    // Each round rewrites the first chain that is still pending and starts again on the new list.
    // In A || (B || C) the outer operator comes first and (B || C) is copied as an operand; the
    // next round finds the inner one. The loop ends because rewritten operators no longer match.
    for (;;) {
        auto bar = std::find_if(t.begin(), t.end(), pending);
        if (bar == t.end())
            return t;
        const std::size_t p = static_cast<std::size_t>(bar - t.begin());
        // p is the position of the first || in the chain. At position zero there is nothing to its
        // left, and p - 1 would wrap around.
        const std::size_t start = p == 0 ? std::string::npos : operandStart(t, p - 1);
        if (start == std::string::npos)
            throw ServerError(ora::Unimplemented,
                              QStringLiteral("unimplemented feature: || after this kind of term"));
        std::vector<Tokens> operands{
            Tokens(t.begin() + static_cast<long>(start), t.begin() + static_cast<long>(p))};
        std::size_t i = p;
        // Collects the whole chain, so A || B || C becomes one NULLIF around three IFNULL terms.
        // Rewriting it pair by pair would nest them.
        while (i < t.size() && pending(t[i])) {
            const std::size_t end = operandEnd(t, i + 1);
            if (end == std::string::npos)
                throw ServerError(
                    ora::Unimplemented,
                    QStringLiteral("unimplemented feature: || before this kind of term"));
            operands.emplace_back(t.begin() + static_cast<long>(i) + 1,
                                  t.begin() + static_cast<long>(end));
            i = end;
        }
        Tokens out(t.begin(), t.begin() + static_cast<long>(start));
        // This empty literal is added after expr() has run. Before it, expr() would have replaced
        // it with NULL, and the IFNULL calls would have no effect.
        const Token empty{Token::String, QString(), QString()};
        out.push_back(Token::word(QStringLiteral("NULLIF")));
        out.push_back(Token::op(QStringLiteral("(")));
        for (std::size_t k = 0; k < operands.size(); ++k) {
            // The text stays || for rendering, while the raw mark keeps the next round from
            // picking this operator up again.
            if (k)
                out.push_back({Token::Op, QStringLiteral("||"), QStringLiteral("#")});
            out.push_back(Token::word(QStringLiteral("IFNULL")));
            out.push_back(Token::op(QStringLiteral("(")));
            out.insert(out.end(), operands[k].begin(), operands[k].end());
            out.push_back(Token::op(QStringLiteral(",")));
            out.push_back(empty);
            out.push_back(Token::op(QStringLiteral(")")));
        }
        out.push_back(Token::op(QStringLiteral(",")));
        out.push_back(empty);
        out.push_back(Token::op(QStringLiteral(")")));
        // i stands just past the last operand here, so the rest of the statement is appended
        // unchanged, including later chains that are still pending.
        out.insert(out.end(), t.begin() + static_cast<long>(i), t.end());
        t = std::move(out);
    }
}

} // namespace

// Returns SQLite's numbered placeholder for a name and registers the name on first use. The binds
// :A, :B, :A give ?1, ?2, ?1 with bindNames holding A and B, so a value's position in that list,
// plus one, is its parameter number.
QString Translator::bindRef(const QString& name) {
    auto idx = tr_.bindNames.indexOf(name);
    if (idx < 0) {
        tr_.bindNames.push_back(name);
        idx = tr_.bindNames.size() - 1;
    }
    return QStringLiteral("?%1").arg(idx + 1);
}

// The arguments must be untranslated, because expr() runs on each of them here. An empty list
// gives a call with empty parentheses.
void Translator::appendCall(Tokens& out, const QString& function, const std::vector<Tokens>& args) {
    out.push_back(Token::word(function));
    out.push_back(Token::op(QStringLiteral("(")));
    for (std::size_t k = 0; k < args.size(); ++k) {
        if (k)
            out.push_back(Token::op(QStringLiteral(",")));
        const Tokens a = expr(args[k]);
        out.insert(out.end(), a.begin(), a.end());
    }
    out.push_back(Token::op(QStringLiteral(")")));
}

// Arguments after the first are taken in pairs, and one left over is the default. DECODE(A, 1,
// 'X', 'Y') gives CASE WHEN (A) IS (1) THEN ('X') ELSE ('Y') END. With five arguments there are
// two pairs and no ELSE, so a value that matches neither gives NULL, as in Oracle.
void Translator::decode(Tokens& out, const std::vector<Tokens>& args) {
    // DECODE(x, s1, r1, ..., [default]): x equal to s is tested with IS, so NULL matches NULL.
    if (args.size() < 3)
        throw ServerError(938, QStringLiteral("not enough arguments for function"));
    // Translated once and copied into each WHEN, so SQLite may evaluate the expression more than
    // once.
    const Tokens x = expr(args[0]);
    // The parentheses keep an argument such as A OR B together next to IS and the CASE keywords.
    auto paren = [&out](const Tokens& inner) {
        out.push_back(Token::op(QStringLiteral("(")));
        out.insert(out.end(), inner.begin(), inner.end());
        out.push_back(Token::op(QStringLiteral(")")));
    };
    out.push_back(Token::word(QStringLiteral("CASE")));
    std::size_t k = 1;
    for (; k + 1 < args.size(); k += 2) {
        out.push_back(Token::word(QStringLiteral("WHEN")));
        paren(x);
        out.push_back(Token::word(QStringLiteral("IS")));
        paren(expr(args[k]));
        out.push_back(Token::word(QStringLiteral("THEN")));
        paren(expr(args[k + 1]));
    }
    if (k < args.size()) {
        out.push_back(Token::word(QStringLiteral("ELSE")));
        paren(expr(args[k]));
    }
    out.push_back(Token::word(QStringLiteral("END")));
}

// Copies the tokens from b up to but not including e, translating on the way. Each branch consumes
// what it recognizes, moves i past it and continues, so the order of the tests decides which
// meaning wins. Subexpressions are handled by recursion through appendCall() and decode(); other
// parentheses are copied as ordinary tokens and their contents met by this same loop.
Tokens Translator::expr(const Tokens& t, std::size_t b, std::size_t e) {
    Tokens out;
    std::size_t i = b;
    while (i < e) {
        const Token& tok = t[i];
        if (tok.kind == Token::Bind) {
            out.push_back(Token::op(bindRef(tok.text)));
            ++i;
            continue;
        }
        if (tok.kind == Token::String && tok.text.isEmpty()) {
            out.push_back(Token::word(QStringLiteral("NULL"))); // Oracle: '' is NULL
            ++i;
            continue;
        }
        // 7 / 2 becomes 7 * 1.0 / 2, which is 3.5, where SQLite's integer division would give 3.
        // Both operators have the same precedence and group to the left, so the factor applies to
        // the left operand.
        if (tok.isOp("/")) {
            // NUMBER division never truncates: make the left operand real.
            out.push_back(Token::op(QStringLiteral("*")));
            out.push_back({Token::Number, QStringLiteral("1.0"), QStringLiteral("1.0")});
            out.push_back(tok);
            ++i;
            continue;
        }
        if (tok.isOp("@"))
            unimplemented(QStringLiteral("database links (@)"));
        // Passed through unchanged: concatenation() rewrites it later in finish(), when the
        // operands on both sides are already translated.
        if (tok.isOp("||")) {
            out.push_back(tok);
            ++i;
            continue;
        }
        if (tok.kind != Token::Word) {
            out.push_back(tok);
            ++i;
            continue;
        }
        // Stops the statement with a clear message instead of letting SQLite read the word as a
        // column name or report a syntax error.
        if (auto it = unsupportedWords().find(tok.text); it != unsupportedWords().end())
            unimplemented(it.value());
        // SQLite's name for the same set operation.
        if (tok.text == QLatin1String("MINUS")) {
            out.push_back(Token::word(QStringLiteral("EXCEPT")));
            ++i;
            continue;
        }
        if (tok.text == QLatin1String("FOR") && i + 1 < e && t[i + 1].isWord("UPDATE"))
            unimplemented(QStringLiteral("FOR UPDATE"));
        // True when the token before was a dot that the name scan below did not take, for example
        // after a quoted name. The word is then part of something already begun and must not be
        // read as a schema, a function or SYSDATE.
        const bool afterDot = i > b && t[i - 1].isOp(".");
        // A dotted name: schema.object, alias.column, schema.package.function ...
        QStringList parts{tok.text};
        std::size_t j = i + 1;
        // Leaves j just past the name. In T.* the star is not a word, so the name is T, and the
        // dot and the star are copied by later rounds.
        while (!afterDot && j + 1 < e && t[j].isOp(".") && t[j + 1].kind == Token::Word) {
            parts.push_back(t[j + 1].text);
            j += 2;
        }
        const bool call = j < e && t[j].isOp("(");
        const QString name = parts.join(u'.');
        // The earlier word check sees the first part of a dotted name alone, so SEQ.NEXTVAL has to
        // be caught here.
        for (const QString& part : parts)
            if (part == QLatin1String("NEXTVAL") || part == QLatin1String("CURRVAL"))
                unimplemented(QStringLiteral("sequences"));
        // The literal DATE 'text' is a word followed by a string. A column type DATE has no string
        // after it and goes on as a plain word.
        if (!afterDot && parts.size() == 1 && name == QLatin1String("DATE") && j < e &&
            t[j].kind == Token::String) {
            appendCall(out, QStringLiteral("KORVA_TO_DATE"), {Tokens{t[j]}});
            i = j + 1;
            continue;
        }
        const ServerCatalog::Entry* entry = nullptr;
        // A single word with no parenthesis is not looked up, so a column that shares its name
        // with a catalog function remains a column. The lookup comes before the built-in
        // functions, so a catalog entry takes precedence over them.
        if (!afterDot && ctx_.catalog && (parts.size() > 1 || call))
            entry = ctx_.catalog->find(name);
        if (entry) {
            // An expression needs a value, which a procedure does not return.
            if (entry->isProcedure)
                throw ServerError(6553,
                                  QStringLiteral("PLS-221: '%1' is not a procedure or is undefined")
                                      .arg(parts.last()));
            std::vector<Tokens> args;
            std::size_t next = j;
            if (call) {
                const std::size_t close = matchingParen(t, j);
                // Empty parentheses count as no arguments, which lets F() pass the arity check of
                // a function that takes none. The same guard is used for DECODE and NVL2 below.
                if (close > j + 1)
                    args = splitTopLevel(t, j + 1, close);
                next = close + 1;
            }
            if (entry->arity != ServerCatalog::AnyArity &&
                static_cast<int>(args.size()) != entry->arity)
                throw ServerError(
                    6553,
                    QStringLiteral("PLS-306: wrong number or types of arguments in call to '%1'")
                        .arg(parts.last()));
            // A function used several times in a statement is listed once.
            if (!tr_.calledObjects.contains(entry->name))
                tr_.calledObjects.push_back(entry->name);
            appendCall(out, sqliteName(entry->name), args);
            i = next;
            continue;
        }
        if (parts.size() == 1) {
            // Oracle writes SYSDATE without parentheses, but a SQLite function has to be called
            // with them.
            if (!afterDot && name == QLatin1String("SYSDATE") && !call) {
                appendCall(out, QStringLiteral("KORVA_SYSDATE"), {});
                ++i;
                continue;
            }
            // Both need their arguments rearranged, so the call is taken apart here instead of
            // being renamed. NVL2(A, 1, 2) gives CASE WHEN (A) IS (NULL) THEN (2) ELSE (1) END.
            if (!afterDot && call &&
                (name == QLatin1String("DECODE") || name == QLatin1String("NVL2"))) {
                const std::size_t close = matchingParen(t, j);
                const auto args =
                    close > j + 1 ? splitTopLevel(t, j + 1, close) : std::vector<Tokens>{};
                if (name == QLatin1String("DECODE")) {
                    decode(out, args);
                } else {
                    if (args.size() != 3)
                        throw ServerError(909, QStringLiteral("invalid number of arguments"));
                    // NVL2(a, b, c) is DECODE(a, NULL, c, b).
                    decode(out, {args[0], Tokens{Token::word(QStringLiteral("NULL"))}, args[2],
                                 args[1]});
                }
                i = close + 1;
                continue;
            }
            // Moves past the name alone. The parenthesis and the arguments are translated by the
            // following rounds, so nested calls such as NVL(ROUND(A), 0) need no extra step.
            if (!afterDot && call) {
                if (auto it = renamedFunctions().find(name); it != renamedFunctions().end()) {
                    out.push_back(Token::word(it.value()));
                    ++i;
                    continue;
                }
            }
            out.push_back(tok);
            ++i;
            continue;
        }
        // A dotted call that the catalog does not know has no SQLite equivalent; each part is
        // quoted in the message, as in "S"."F".
        if (call)
            throw ServerError(ora::InvalidIdentifier,
                              QStringLiteral("\"%1\": invalid identifier")
                                  .arg(parts.join(QStringLiteral("\".\""))));
        std::size_t k = 0;
        // Schema and object become one name, so S.T.C turns into S__T.C, while A.C with an alias A
        // stays as it is. The separator must be the same as in objectName(), or queries would look
        // for tables under other names than CREATE gave them.
        if (isSchema(parts[0])) {
            out.push_back(Token::word(parts[0] + QStringLiteral("__") + parts[1]));
            k = 2;
        } else {
            out.push_back(Token::word(parts[0]));
            k = 1;
        }
        for (; k < static_cast<std::size_t>(parts.size()); ++k) {
            out.push_back(Token::op(QStringLiteral(".")));
            out.push_back(Token::word(parts[static_cast<qsizetype>(k)]));
        }
        i = j;
    }
    return out;
}

// Applies the rewrites that need to see the statement as a whole. They run from the inside out:
// arithmetic, concatenation, outer joins, then the ordering of NULLs. The input must already have
// been through expr().
Tokens Translator::finish(const Tokens& t) {
    Tokens out = oracleNullOrdering(rewriteOuterJoins(concatenation(rewriteArithmetic(t))));
    // rewriteOuterJoins() has had its turn by now, so a mark that is still present was in a place
    // it does not handle, and SQLite has no such syntax.
    for (const Token& tok : out)
        if (tok.isOp("(+)"))
            unimplemented(QStringLiteral("(+) outside the WHERE clause of a SELECT"));
    return out;
}

// Reads a name at i and leaves i on the token after it. S.T comes back as S__T and a plain T as T.
// A missing name, or a token that is neither a word nor quoted, is an error.
QString Translator::objectName(const Tokens& t, std::size_t& i, bool registerSchema) {
    if (i >= t.size() || (t[i].kind != Token::Word && t[i].kind != Token::Quoted))
        throw ServerError(903, QStringLiteral("invalid table name"));
    QString name = t[i].text;
    ++i;
    if (i + 1 < t.size() && t[i].isOp(".") && t[i + 1].kind == Token::Word) {
        // CREATE passes true for tables, indexes and views. An unknown schema is then recorded
        // twice: in extraSchemas_ for this translator and in newSchemas for whoever receives the
        // result.
        if (registerSchema && !isSchema(name)) {
            extraSchemas_.insert(name);
            tr_.newSchemas.push_back(name);
        }
        name = name + QStringLiteral("__") + t[i + 1].text;
        i += 2;
    }
    return name;
}

} // namespace korva::suitedb::detail
