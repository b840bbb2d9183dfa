// Arithmetic that may involve dates, and Oracle's placement of NULLs in ORDER BY.
#include "suitedb/engine/expression_rewrites.h"

#include "suitedb/engine/server_error.h"

#include <QSet>

namespace korva::suitedb::detail {

namespace {

// Marks "no such position" in the search functions below.
constexpr std::size_t npos = std::string::npos;

// Reserved words that can neither be an operand nor end one.
bool isKeyword(const Token& t) {
    // END and NULL are left out on purpose: both can end an operand, so the sign in "END + 1" or
    // "NULL - 1" must count as binary. Adding them here would turn those signs into unary ones.
    static const QSet<QString> words = {
        QStringLiteral("SELECT"),    QStringLiteral("WHERE"),     QStringLiteral("AND"),
        QStringLiteral("OR"),        QStringLiteral("NOT"),       QStringLiteral("THEN"),
        QStringLiteral("ELSE"),      QStringLiteral("WHEN"),      QStringLiteral("CASE"),
        QStringLiteral("BETWEEN"),   QStringLiteral("LIKE"),      QStringLiteral("IS"),
        QStringLiteral("BY"),        QStringLiteral("ON"),        QStringLiteral("DISTINCT"),
        QStringLiteral("ALL"),       QStringLiteral("FROM"),      QStringLiteral("SET"),
        QStringLiteral("HAVING"),    QStringLiteral("IN"),        QStringLiteral("ESCAPE"),
        QStringLiteral("UNION"),     QStringLiteral("EXCEPT"),    QStringLiteral("INTERSECT"),
        QStringLiteral("AS"),        QStringLiteral("VALUES"),    QStringLiteral("DEFAULT"),
        QStringLiteral("EXISTS"),    QStringLiteral("GROUP"),     QStringLiteral("ORDER"),
        QStringLiteral("ASC"),       QStringLiteral("DESC"),      QStringLiteral("OVER"),
        QStringLiteral("PARTITION"), QStringLiteral("JOIN"),      QStringLiteral("USING"),
        QStringLiteral("INTO"),      QStringLiteral("WITH"),      QStringLiteral("RETURN"),
        QStringLiteral("NULLS"),     QStringLiteral("PRECEDING"), QStringLiteral("FOLLOWING"),
    };
    return t.kind == Token::Word && words.contains(t.text);
}

bool isBind(const Token& t) {
    // A lone "?" doesn't count; the marker needs at least one more character, as in "?1".
    return t.kind == Token::Op && t.text.size() > 1 && t.text.startsWith(u'?');
}

bool isAdditive(const Token& t) {
    return t.isOp("+") || t.isOp("-");
}

bool isMultiplicative(const Token& t) {
    return t.isOp("*") || t.isOp("/") || t.isOp("%");
}

// Operators this pass has looked at carry the raw text "#".
bool isSettled(const Token& t) {
    return t.raw == QLatin1String("#");
}

// True when a '+' or '-' after `t` is a binary operator.
bool endsOperand(const Token& t) {
    switch (t.kind) {
    case Token::Number:
    case Token::String:
    case Token::Quoted:
        return true;
    case Token::Word:
        // Words that aren't reserved pass as names, so a sign after a column is binary and a sign
        // after SELECT or THEN is unary.
        return !isKeyword(t);
    default:
        return t.isOp(")") || t.isOp("(+)") || isBind(t);
    }
}

std::size_t matchingOpen(const Tokens& t, std::size_t close) {
    int depth = 0;
    // Counting down with i-- > 0 visits close first and index 0 last without wrapping the unsigned
    // index. Depth is 1 after the first token and returns to 0 at the partner.
    for (std::size_t i = close + 1; i-- > 0;) {
        if (t[i].isOp(")"))
            ++depth;
        else if (t[i].isOp("(") && --depth == 0)
            return i;
    }
    throw ServerError(907, QStringLiteral("missing left parenthesis"));
}

// CASE ... END pairs at one paren depth.
std::size_t matchingCase(const Tokens& t, std::size_t end) {
    // Scans backwards as matchingOpen does, with END opening a level and CASE closing it, so a
    // nested CASE is skipped whole. Returns npos where the parenthesis search throws.
    int depth = 0;
    for (std::size_t i = end + 1; i-- > 0;) {
        if (t[i].isWord("END"))
            ++depth;
        else if (t[i].isWord("CASE") && --depth == 0)
            return i;
    }
    return npos;
}

std::size_t matchingEnd(const Tokens& t, std::size_t caseAt) {
    int depth = 0;
    for (std::size_t i = caseAt; i < t.size(); ++i) {
        if (t[i].isWord("CASE"))
            ++depth;
        else if (t[i].isWord("END") && --depth == 0)
            return i;
    }
    return npos;
}

bool isName(const Token& t) {
    // END and NULL aren't in the keyword set, so they have to be excluded here by hand.
    return t.kind == Token::Word && !isKeyword(t) && !t.isWord("END") && !t.isWord("NULL");
}

// Start of the primary term (name, literal, bind, call, parenthesised group, CASE) that ends at
// `last` inclusive, or npos.
std::size_t primaryStart(const Tokens& t, std::size_t last) {
    std::size_t i = last;
    // The outer-join mark trails its column, so step over it to reach the term itself.
    if (t[i].isOp("(+)")) {
        if (i == 0)
            return npos;
        --i;
    }
    std::size_t start = npos;
    const Token& tok = t[i];
    if (tok.kind == Token::Number || tok.kind == Token::String || tok.kind == Token::Quoted ||
        isBind(tok) || tok.isWord("NULL")) {
        start = i;
    } else if (tok.isOp(")")) {
        start = matchingOpen(t, i);
        // The closing parenthesis may belong to the window and not to the arguments. In "SUM(X)
        // OVER (ORDER BY Y)" the first match is the window's opening, and a second search from the
        // ")" before OVER finds that of SUM.
        if (start >= 2 && t[start - 1].isWord("OVER") && t[start - 2].isOp(")"))
            start = matchingOpen(t, start - 2); // an analytic call: f(...) OVER (...)
        // A keyword before the parenthesis isn't taken in, so in "IN (1)" the term starts at the
        // parenthesis.
        if (start > 0 && isName(t[start - 1]))
            --start; // a function call
    } else if (tok.isWord("END")) {
        start = matchingCase(t, i);
    } else if (isName(tok)) {
        start = i;
    }
    if (start == npos)
        return npos;
    // Walks over qualifiers two tokens at a time, so "S.T.C" is one term that starts at S.
    while (start >= 2 && t[start - 1].isOp(".") && t[start - 2].kind == Token::Word)
        start -= 2;
    return start;
}

// End (exclusive) of the primary term that starts at `first`, or npos.
std::size_t primaryEnd(const Tokens& t, std::size_t first) {
    // An operator can be the last token, which leaves no operand to its right.
    if (first >= t.size())
        return npos;
    const Token& tok = t[first];
    std::size_t j = npos;
    if (tok.kind == Token::Number || tok.kind == Token::String || tok.kind == Token::Quoted ||
        isBind(tok) || tok.isWord("NULL")) {
        j = first + 1;
    } else if (tok.isOp("(")) {
        j = matchingParen(t, first) + 1;
    } else if (tok.isWord("CASE")) {
        const std::size_t end = matchingEnd(t, first);
        j = end == npos ? npos : end + 1;
    } else if (isName(tok)) {
        j = first + 1;
        // The forward counterpart of the qualifier walk in primaryStart; the two have to accept
        // the same terms.
        while (j + 1 < t.size() && t[j].isOp(".") && t[j + 1].kind == Token::Word)
            j += 2;
        if (j < t.size() && t[j].isOp("(")) {
            j = matchingParen(t, j) + 1;
            if (j + 1 < t.size() && t[j].isWord("OVER") && t[j + 1].isOp("("))
                j = matchingParen(t, j + 1) + 1;
        }
    }
    if (j != npos && j < t.size() && t[j].isOp("(+)"))
        ++j;
    return j;
}

// Start of the left operand of the additive operator at `op`.
std::size_t leftOperandStart(const Tokens& t, std::size_t op) {
    std::size_t last = op - 1;
    for (;;) {
        std::size_t s = primaryStart(t, last);
        if (s == npos)
            return npos;
        // A sign is unary when it starts the text or follows something that can't end an operand.
        // In "A * -B" the minus belongs to B, while in "A - B" the walk stops at B.
        while (s > 0 && isAdditive(t[s - 1]) && !(s >= 2 && endsOperand(t[s - 2])))
            --s; // unary signs
        if (s == 0)
            return 0;
        // For "A * B + C" the search starts at B, sees the "*" before it and continues from A, so
        // the left operand is the whole product.
        const Token& before = t[s - 1];
        // '*' and '/' bind tighter; '||' and settled '+'/'-' have this precedence and come first.
        if (s >= 2 && (isMultiplicative(before) || before.isOp("||") ||
                       (isAdditive(before) && isSettled(before)))) {
            last = s - 2;
            continue;
        }
        return s;
    }
}

// End (exclusive) of the right operand of the additive operator at `op`.
std::size_t rightOperandEnd(const Tokens& t, std::size_t op) {
    std::size_t i = op + 1;
    for (;;) {
        while (i < t.size() && isAdditive(t[i]))
            ++i; // unary signs
        const std::size_t e = primaryEnd(t, i);
        if (e == npos)
            return npos;
        // A product belongs to the operand, so "A + B * C" takes both factors. "||" isn't
        // followed, because operators of equal precedence group from the left: "A + B || C" adds
        // first.
        if (e < t.size() && isMultiplicative(t[e])) {
            i = e + 1;
            continue;
        }
        return e;
    }
}

// True when the range holds nothing but number literals, arithmetic operators and parentheses.
// Such an operand can't involve a date, whereas a name, bind or string might.
bool plainNumber(const Tokens& t, std::size_t b, std::size_t e) {
    for (std::size_t i = b; i < e; ++i) {
        const Token& k = t[i];
        if (k.kind != Token::Number && !isAdditive(k) && !isMultiplicative(k) && !k.isOp("(") &&
            !k.isOp(")"))
            return false;
    }
    return true;
}

// Tokens that can follow the last ORDER BY item: a window frame, a row limit, a set operator, FOR
// or the end of the statement. The caller tests them at parenthesis depth 0 alone.
bool endsOrderList(const Token& t) {
    return t.isOp(";") || t.isWord("ROWS") || t.isWord("RANGE") || t.isWord("GROUPS") ||
           t.isWord("LIMIT") || t.isWord("OFFSET") || t.isWord("FETCH") || t.isWord("UNION") ||
           t.isWord("INTERSECT") || t.isWord("EXCEPT") || t.isWord("MINUS") || t.isWord("FOR");
}

} // namespace

Tokens rewriteArithmetic(const Tokens& tokens) {
    Tokens t = tokens;
    for (;;) {
        // Each pass rescans from the start, because a rewrite shifts the positions, and takes the
        // leftmost binary sign not yet settled. It begins at 1, as a sign at index 0 has nothing
        // to its left. A pass either settles one operator or replaces it by a call, so the loop
        // ends.
        std::size_t op = 1;
        while (op < t.size() && !(isAdditive(t[op]) && !isSettled(t[op]) && endsOperand(t[op - 1])))
            ++op;
        if (op >= t.size())
            return t;
        const std::size_t start = leftOperandStart(t, op);
        const std::size_t end = rightOperandEnd(t, op);
        if (start == npos || end == npos)
            throw ServerError(ora::Unimplemented,
                              QStringLiteral("unimplemented feature: %1 with this kind of operand")
                                  .arg(t[op].text));
        // Arithmetic on literals alone stays as an operator and is marked, so the next pass goes
        // beyond it. In "1 + 2 + D" the first plus is settled, and the second then takes "1 + 2"
        // as its left operand.
        if (plainNumber(t, start, op) && plainNumber(t, op + 1, end)) {
            t[op].raw = QStringLiteral("#");
            continue;
        }
        // Builds name(left, right) around the operator. For "D - 1 + 2" the first pass gives
        // KORVA_DATE_SUB(D, 1) + 2 and the next KORVA_DATE_ADD(KORVA_DATE_SUB(D, 1), 2), which
        // keeps the grouping from the left.
        Tokens out(t.begin(), t.begin() + static_cast<long>(start));
        out.push_back(Token::word(t[op].isOp("+") ? QStringLiteral("KORVA_DATE_ADD")
                                                  : QStringLiteral("KORVA_DATE_SUB")));
        out.push_back(Token::op(QStringLiteral("(")));
        out.insert(out.end(), t.begin() + static_cast<long>(start),
                   t.begin() + static_cast<long>(op));
        out.push_back(Token::op(QStringLiteral(",")));
        out.insert(out.end(), t.begin() + static_cast<long>(op) + 1,
                   t.begin() + static_cast<long>(end));
        out.push_back(Token::op(QStringLiteral(")")));
        out.insert(out.end(), t.begin() + static_cast<long>(end), t.end());
        t = std::move(out);
    }
}

// Writes out Oracle's default, where NULL sorts as the highest value; SQLite treats it as the
// lowest. "ORDER BY A, B DESC" becomes "ORDER BY A NULLS LAST, B DESC NULLS FIRST".
Tokens oracleNullOrdering(const Tokens& t) {
    Tokens out;
    std::size_t i = 0;
    while (i < t.size()) {
        if (!(t[i].isWord("ORDER") && i + 1 < t.size() && t[i + 1].isWord("BY"))) {
            out.push_back(t[i++]);
            continue;
        }
        out.push_back(t[i]);
        out.push_back(t[i + 1]);
        i += 2;
        // Finds where the list stops. Parentheses are counted so that a comma, LIMIT or FOR inside
        // a call or sub-select doesn't end it.
        std::size_t end = i;
        int depth = 0;
        for (; end < t.size(); ++end) {
            if (t[end].isOp("(")) {
                ++depth;
            } else if (t[end].isOp(")")) {
                if (depth == 0)
                    break; // the end of OVER (...) or of a sub-select
                --depth;
            } else if (depth == 0 && endsOrderList(t[end])) {
                break;
            }
        }
        const std::vector<Tokens> items = splitTopLevel(t, i, end);
        for (std::size_t k = 0; k < items.size(); ++k) {
            if (k)
                out.push_back(Token::op(QStringLiteral(",")));
            // An item can hold an ORDER BY of its own, in a window or a sub-select, and the
            // recursion handles that before this item gets its suffix.
            const Tokens item = oracleNullOrdering(items[k]);
            out.insert(out.end(), item.begin(), item.end());
            // An item whose second-to-last token is NULLS already states its placement, and a
            // second suffix would be a syntax error.
            if (item.empty() || (item.size() >= 2 && item[item.size() - 2].isWord("NULLS")))
                continue;
            out.push_back(Token::word(QStringLiteral("NULLS")));
            out.push_back(Token::word(item.back().isWord("DESC") ? QStringLiteral("FIRST")
                                                                 : QStringLiteral("LAST")));
        }
        // Resumes at the token that ended the list, so the outer loop copies it along with what
        // follows.
        i = end;
    }
    return out;
}

} // namespace korva::suitedb::detail
