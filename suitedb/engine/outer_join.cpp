// The (+) outer-join rewrite.
#include "suitedb/engine/outer_join.h"

#include "suitedb/engine/server_error.h"

#include <QStringList>
#include <algorithm>
#include <map>

namespace korva::suitedb::detail {

namespace {

// Turns WHERE conditions that carry (+) into the ON clauses of LEFT JOINs, working on tokens
// rather than on a syntax tree. Control enters at rewriteOuterJoins, which recurses into
// parentheses first, cuts the level at its set operators and hands a segment with a SELECT to
// rewriteBlock. That splits the WHERE clause into conjuncts, groups the marked ones by the alias
// they mark, orders the joins by what their conditions refer to, and writes the block out again.
// The helpers share no state, and a construct that cannot be handled ends in a ServerError.
[[noreturn]] void refuse(const QString& what) {
    throw ServerError(ora::Unimplemented, QStringLiteral("unimplemented feature: %1").arg(what));
}

// The marker is a single operator token, so it does not disturb the parenthesis depth counted
// below.
bool hasMarker(const Tokens& t) {
    return std::any_of(t.begin(), t.end(), [](const Token& k) { return k.isOp("(+)"); });
}

// Words that end the WHERE condition at depth 0; from there on rewriteBlock copies the tokens as
// they are.
bool isClauseEnd(const Token& t) {
    return t.isWord("GROUP") || t.isWord("ORDER") || t.isWord("HAVING") || t.isWord("WINDOW");
}

// Index of the first depth-0 token in [b, e) satisfying pred, or e.
template <typename Pred>
std::size_t findTop(const Tokens& t, std::size_t b, std::size_t e, Pred pred) {
    // Depth is counted from b, so b must lie outside any parentheses of the level searched. The
    // parentheses themselves are never offered to pred.
    int depth = 0;
    for (std::size_t i = b; i < e; ++i) {
        if (t[i].isOp("("))
            ++depth;
        else if (t[i].isOp(")"))
            --depth;
        else if (depth == 0 && pred(t[i]))
            return i;
    }
    return e;
}

// Conjuncts of a condition: split at depth-0 AND, keeping BETWEEN ... AND ... together.
std::vector<Tokens> conjuncts(const Tokens& t, std::size_t b, std::size_t e) {
    std::vector<Tokens> out(1);
    int depth = 0;
    // In X BETWEEN 1 AND 2 AND Y = 3 the first AND clears this flag and stays in its conjunct, the
    // second starts a new one: two conjuncts.
    bool between = false;
    for (std::size_t i = b; i < e; ++i) {
        const Token& k = t[i];
        if (k.isOp("("))
            ++depth;
        else if (k.isOp(")"))
            --depth;
        if (depth == 0 && k.isWord("BETWEEN"))
            between = true;
        if (depth == 0 && k.isWord("AND")) {
            if (between) {
                between = false;
            } else {
                out.emplace_back();
                continue;
            }
        }
        out.back().push_back(k);
    }
    return out;
}

void append(Tokens& out, const Tokens& in) {
    out.insert(out.end(), in.begin(), in.end());
}

// The last token names the item: E for EMP E, EMP for a bare EMP, V for a sub-select followed by
// V.
QString itemAlias(const Tokens& item) {
    if (item.empty())
        refuse(QStringLiteral("empty FROM item"));
    if (item.back().kind == Token::Word || item.back().kind == Token::Quoted)
        return item.back().text;
    refuse(QStringLiteral("(+) with a FROM item that has no alias"));
}

// Rewrites one SELECT without top-level set operators; selectAt is the index of its SELECT word,
// and tokens before that are carried over in `before`. Its sub-selects must be rewritten already,
// or their markers would be taken for this block's.
Tokens rewriteBlock(const Tokens& seg, std::size_t selectAt) {
    if (!hasMarker(seg))
        return seg;
    const std::size_t e = seg.size();
    const std::size_t fromAt =
        findTop(seg, selectAt, e, [](const Token& k) { return k.isWord("FROM"); });
    // Without a FROM, fromAt is e and this range is empty, so the test below covers both words.
    const std::size_t whereAt =
        findTop(seg, fromAt, e, [](const Token& k) { return k.isWord("WHERE"); });
    if (fromAt == e || whereAt == e)
        refuse(QStringLiteral("(+) outside the WHERE clause of a SELECT"));
    const std::size_t whereEnd = findTop(seg, whereAt + 1, e, isClauseEnd);
    const std::size_t fromEnd = whereAt;
    Tokens before(seg.begin(), seg.begin() + static_cast<long>(fromAt) + 1);
    Tokens after(seg.begin() + static_cast<long>(whereEnd), seg.end());
    if (hasMarker(before) || hasMarker(after) ||
        hasMarker(Tokens(seg.begin() + static_cast<long>(fromAt),
                         seg.begin() + static_cast<long>(fromEnd))))
        refuse(QStringLiteral("(+) outside the WHERE clause of a SELECT"));
    // OR binds weaker than AND, so cutting A AND B OR C at its AND would change what the condition
    // means.
    if (findTop(seg, whereAt + 1, whereEnd, [](const Token& k) { return k.isWord("OR"); }) !=
        whereEnd)
        refuse(QStringLiteral("(+) outer join in a condition with OR"));

    // FROM items.
    const auto items = splitTopLevel(seg, fromAt + 1, fromEnd);
    QStringList aliases;
    for (const Tokens& item : items) {
        if (findTop(item, 0, item.size(), [](const Token& k) { return k.isWord("JOIN"); }) !=
            item.size())
            refuse(QStringLiteral("(+) outer join together with JOIN"));
        aliases.push_back(itemAlias(item));
    }

    std::map<QString, std::vector<Tokens>> outerConditions;
    std::vector<Tokens> remaining;
    for (Tokens c : conjuncts(seg, whereAt + 1, whereEnd)) {
        if (!hasMarker(c)) {
            remaining.push_back(std::move(c));
            continue;
        }
        // The earlier test sees only depth 0; this one also finds an OR inside the parentheses of
        // a marked condition.
        if (std::any_of(c.begin(), c.end(), [](const Token& k) { return k.isWord("OR"); }))
            refuse(QStringLiteral("(+) outer join in a condition with OR"));
        QString outer;
        Tokens stripped;
        for (std::size_t i = 0; i < c.size(); ++i) {
            if (!c[i].isOp("(+)")) {
                stripped.push_back(c[i]);
                continue;
            }
            // For B.ID(+) the marker at i follows B, the dot and ID, at i - 3, i - 2 and i - 1.
            if (i < 3 || c[i - 1].kind != Token::Word || !c[i - 2].isOp(".") ||
                (c[i - 3].kind != Token::Word && c[i - 3].kind != Token::Quoted))
                refuse(QStringLiteral("(+) on a column without its table alias"));
            const QString alias = c[i - 3].text;
            // The same table may be marked twice in one condition; only a second, different alias
            // is an error.
            if (!outer.isEmpty() && outer != alias)
                throw ServerError(
                    1468, QStringLiteral("a predicate may reference only one outer-joined table"));
            outer = alias;
        }
        if (!aliases.contains(outer))
            throw ServerError(ora::InvalidIdentifier,
                              QStringLiteral("\"%1\": invalid identifier").arg(outer));
        // The markers are gone from `stripped`, and all conditions of one alias gather here to
        // form a single ON clause.
        outerConditions[outer].push_back(std::move(stripped));
    }

    // Order the outer tables so that each ON clause names only tables joined before it.
    std::vector<std::size_t> inner, pending, ordered;
    // A table with at least one marked condition waits in pending; the others keep their FROM
    // order in inner.
    for (std::size_t k = 0; k < items.size(); ++k)
        (outerConditions.count(aliases[static_cast<qsizetype>(k)]) ? pending : inner).push_back(k);
    // A LEFT JOIN needs a table on its left, so at least one unmarked table must start the list.
    if (inner.empty())
        refuse(QStringLiteral("(+) on every table of the FROM list"));
    QStringList placed;
    for (std::size_t k : inner)
        placed.push_back(aliases[static_cast<qsizetype>(k)]);
    // Repeats until every outer table is placed. With FROM A, C, B and the conditions A.ID =
    // B.ID(+) and B.ID = C.ID(+), the first pass skips C, because B is not placed, and places B;
    // the second places C.
    while (!pending.empty()) {
        bool progress = false;
        for (auto it = pending.begin(); it != pending.end();) {
            const QString alias = aliases[static_cast<qsizetype>(*it)];
            bool ready = true;
            // A name followed by a dot counts as a table reference. Names outside this FROM list,
            // such as an alias of an enclosing query, do not hold the join back.
            for (const Tokens& c : outerConditions[alias])
                for (std::size_t i = 0; i + 1 < c.size(); ++i)
                    if (c[i + 1].isOp(".") && c[i].text != alias && aliases.contains(c[i].text) &&
                        !placed.contains(c[i].text))
                        ready = false;
            if (ready) {
                ordered.push_back(*it);
                placed.push_back(alias);
                it = pending.erase(it);
                progress = true;
            } else {
                ++it;
            }
        }
        // A pass that places nothing would repeat forever: the tables left wait for each other, as
        // with A.X(+) = B.X and B.Y(+) = A.Y beside an unmarked C.
        if (!progress)
            throw ServerError(1416,
                              QStringLiteral("two tables cannot be outer-joined to each other"));
    }

    Tokens out = before;
    for (std::size_t n = 0; n < inner.size(); ++n) {
        if (n)
            out.push_back(Token::op(QStringLiteral(",")));
        append(out, items[inner[n]]);
    }
    for (std::size_t k : ordered) {
        out.push_back(Token::word(QStringLiteral("LEFT")));
        out.push_back(Token::word(QStringLiteral("JOIN")));
        append(out, items[k]);
        out.push_back(Token::word(QStringLiteral("ON")));
        bool first = true;
        for (const Tokens& c : outerConditions[aliases[static_cast<qsizetype>(k)]]) {
            if (!first)
                out.push_back(Token::word(QStringLiteral("AND")));
            first = false;
            // The parentheses keep each condition whole, so the AND of a BETWEEN stays apart from
            // the ANDs that join the conditions.
            out.push_back(Token::op(QStringLiteral("(")));
            append(out, c);
            out.push_back(Token::op(QStringLiteral(")")));
        }
    }
    // Unmarked conditions still filter after the joins. They need no parentheses, since a
    // top-level OR was refused above; if all conditions moved, the WHERE word goes too.
    if (!remaining.empty()) {
        out.push_back(Token::word(QStringLiteral("WHERE")));
        for (std::size_t n = 0; n < remaining.size(); ++n) {
            if (n)
                out.push_back(Token::word(QStringLiteral("AND")));
            append(out, remaining[n]);
        }
    }
    append(out, after);
    return out;
}

} // namespace

Tokens rewriteOuterJoins(const Tokens& t) {
    if (!hasMarker(t))
        return t;
    // Sub-selects first: every parenthesised group is rewritten on its own.
    Tokens u;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i].isOp("(")) {
            const std::size_t close = matchingParen(t, i);
            u.push_back(t[i]);
            append(u, rewriteOuterJoins(Tokens(t.begin() + static_cast<long>(i) + 1,
                                               t.begin() + static_cast<long>(close))));
            u.push_back(t[close]);
            // Continues behind the group, whose tokens the recursive call has already delivered.
            i = close;
        } else {
            u.push_back(t[i]);
        }
    }
    // Then each SELECT of this level, between set operators.
    Tokens out;
    std::size_t b = 0;
    while (b <= u.size()) {
        const std::size_t e = findTop(u, b, u.size(), [](const Token& k) {
            return k.isWord("UNION") || k.isWord("INTERSECT") || k.isWord("EXCEPT");
        });
        Tokens seg(u.begin() + static_cast<long>(b), u.begin() + static_cast<long>(e));
        const std::size_t sel =
            findTop(seg, 0, seg.size(), [](const Token& k) { return k.isWord("SELECT"); });
        // After a UNION ALL the next segment begins with ALL, so SELECT need not be its first
        // token. A segment without SELECT, such as the arguments of a function, keeps its markers
        // for the enclosing block to handle.
        append(out, sel < seg.size() ? rewriteBlock(seg, sel) : seg);
        if (e >= u.size())
            break;
        out.push_back(u[e]);
        b = e + 1;
    }
    return out;
}

} // namespace korva::suitedb::detail
