// Tokeniser of Oracle SQL.
#include "suitedb/engine/tokenizer.h"

#include "platform/rtl/text.h"
#include "suitedb/engine/server_error.h"

namespace korva::suitedb::detail {

namespace {
// Cuts SQL text into a flat list of tokens in one pass, and turns such lists back into text.
// tokenize() looks at the character under the cursor and picks a branch, which either moves the
// cursor past what it took or throws. Quotes are stripped and doubled ones undone on the way in,
// and render() puts them back. matchingParen() and splitTopLevel() walk a token list by paren
// depth, for callers that pick out arguments. No state is kept between calls.
bool isWordStart(QChar c) {
    return c.isLetter() || c == u'_';
}
// Digits, $ and # count from a word's second character on. A bind tests even its first character
// here, so :1 is accepted.
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}
} // namespace

Tokens tokenize(const QString& sql) {
    Tokens out;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            // The search starts past the opening pair, so its star can't also serve as the closing
            // one. With no end found, the rest of the text counts as comment.
            const auto end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u'\'' || c == u'"') {
            QString value;
            qsizetype j = i + 1;
            bool closed = false;
            while (j < n) {
                if (sql[j] == c) {
                    // A doubled quote stands for one quote character: 'it''s' gives it's. A single
                    // one ends the text.
                    if (j + 1 < n && sql[j + 1] == c) {
                        value += c;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                value += sql[j++];
            }
            if (!closed)
                throw ServerError(c == u'\'' ? 1756 : 1740,
                                  c == u'\''
                                      ? QStringLiteral("quoted string not properly terminated")
                                      : QStringLiteral("missing double quote in identifier"));
            out.push_back({c == u'\'' ? Token::String : Token::Quoted, value, value});
            i = j + 1;
        } else if (isWordStart(c)) {
            qsizetype j = i;
            while (j < n && isWordChar(sql[j]))
                ++j;
            const QString raw = sql.mid(i, j - i);
            out.push_back({Token::Word, rtl::upperCase(raw), raw});
            i = j;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && sql[i + 1].isDigit())) {
            qsizetype j = i;
            while (j < n && sql[j].isDigit())
                ++j;
            // A dot before another dot isn't a decimal point: 1..n gives the number 1, two dots
            // and the word N.
            if (j < n && sql[j] == u'.' && !(j + 1 < n && sql[j + 1] == u'.')) {
                ++j;
                while (j < n && sql[j].isDigit())
                    ++j;
            }
            // The e belongs to the number only when a digit follows, after an optional sign. 1e-3
            // is one token, while 1em gives the number 1 and the word EM, as j hasn't moved.
            if (j < n && (sql[j] == u'e' || sql[j] == u'E')) {
                qsizetype k = j + 1;
                if (k < n && (sql[k] == u'+' || sql[k] == u'-'))
                    ++k;
                if (k < n && sql[k].isDigit()) {
                    j = k;
                    while (j < n && sql[j].isDigit())
                        ++j;
                }
            }
            const QString num = sql.mid(i, j - i);
            out.push_back({Token::Number, num, num});
            i = j;
        } else if (c == u':' && i + 1 < n && isWordChar(sql[i + 1])) {
            qsizetype j = i + 1;
            while (j < n && isWordChar(sql[j]))
                ++j;
            const QString raw = sql.mid(i + 1, j - i - 1);
            out.push_back({Token::Bind, rtl::upperCase(raw), raw});
            i = j;
        } else if (c == u'(') {
            // "(+)" with optional blanks is the outer-join marker.
            qsizetype j = i + 1;
            while (j < n && sql[j].isSpace())
                ++j;
            // The look ahead uses j and k while i stays put, so for (+5) the plain paren is taken
            // and the sign is read again.
            if (j < n && sql[j] == u'+') {
                qsizetype k = j + 1;
                while (k < n && sql[k].isSpace())
                    ++k;
                if (k < n && sql[k] == u')') {
                    out.push_back(Token::op(QStringLiteral("(+)")));
                    i = k + 1;
                    continue;
                }
            }
            out.push_back(Token::op(QStringLiteral("(")));
            ++i;
        } else {
            static const char* const twoChar[] = {
                "||", "<=", ">=", "<>", "!=", "^=", ":=", "=>", "**"};
            QString op;
            // Pairs are tried before single characters, or <= would come out as two tokens.
            if (i + 1 < n) {
                const QString two = sql.mid(i, 2);
                for (const char* t : twoChar)
                    if (two == QLatin1String(t))
                        op = two;
            }
            if (op.isEmpty()) {
                if (QStringLiteral(")+-*/=<>,;.%@").contains(c))
                    op = QString(c);
                else
                    throw ServerError(911, QStringLiteral("invalid character"));
            }
            // Both spellings have two characters, so the cursor still moves by the right length
            // after the swap.
            if (op == QLatin1String("^="))
                op = QStringLiteral("<>");
            out.push_back(Token::op(op));
            i += op.size();
        }
    }
    return out;
}

namespace {
bool noSpaceBefore(const Token& t) {
    return t.kind == Token::Op && (t.text == u')' || t.text == u',' || t.text == u'.');
}
bool noSpaceAfter(const Token& t) {
    return t.kind == Token::Op && (t.text == u'(' || t.text == u'.');
}
} // namespace

QString render(const Tokens& tokens) {
    QString out;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (i > 0) {
            const Token& prev = tokens[i - 1];
            const bool call = t.isOp("(") && prev.kind == Token::Word;
            // The blank matters between operators: two minus tokens come out apart, not as the
            // start of a line comment. A paren after a word joins it, so COUNT ( x ) gives
            // COUNT(x).
            if (!noSpaceBefore(t) && !noSpaceAfter(prev) && !call)
                out += u' ';
        }
        switch (t.kind) {
        // The token holds the bare value, so inner quotes are doubled again, or the name would end
        // early.
        case Token::Quoted:
            out += u'"' + QString(t.text).replace(u'"', QStringLiteral("\"\"")) + u'"';
            break;
        case Token::String:
            out += u'\'' + QString(t.text).replace(u'\'', QStringLiteral("''")) + u'\'';
            break;
        // A bind is written by its text alone, without a colon, so the SQLite form has to be in
        // `text` before rendering.
        default:
            out += t.text;
        }
    }
    return out;
}

// Expects `open` to be at the opening paren. For ( a ( b ) ) and open 0 the depth goes 1, 2, 1, 0
// and the result is 5.
std::size_t matchingParen(const Tokens& t, std::size_t open) {
    int depth = 0;
    for (std::size_t i = open; i < t.size(); ++i) {
        if (t[i].isOp("("))
            ++depth;
        else if (t[i].isOp(")") && --depth == 0)
            return i;
    }
    throw ServerError(907, QStringLiteral("missing right parenthesis"));
}

std::vector<Tokens> splitTopLevel(const Tokens& t, std::size_t begin, std::size_t end,
                                  const char* separatorOp) {
    // Starting with one part means an empty range gives one empty part, not none. A caller has to
    // test for an empty list itself.
    std::vector<Tokens> parts(1);
    int depth = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const Token& tok = t[i];
        if (tok.isOp("("))
            ++depth;
        else if (tok.isOp(")"))
            --depth;
        // The text a, f(b, c) gives two parts, since its second comma is met at depth 1. The
        // separator goes into neither part.
        if (depth == 0 && tok.kind == Token::Op && tok.text == QLatin1String(separatorOp)) {
            parts.emplace_back();
            continue;
        }
        parts.back().push_back(tok);
    }
    return parts;
}

} // namespace korva::suitedb::detail
