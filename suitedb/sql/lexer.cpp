// Tokens of Oracle SQL with their positions.
#include "suitedb/sql/lexer.h"

#include "platform/rtl/text.h"
#include "suitedb/sql/parse_error.h"
#include "suitedb/sql/parser.h"

namespace korva::suitedb::sql::detail {

namespace {
// Reads Oracle SQL text in two ways. Lexer turns one statement into tokens on demand: next skips
// blanks and comments, notes the position, then picks the token's kind from its first character
// and moves the offset past it, throwing ParseError where no token fits. splitScript cuts a whole
// script into statements with a looser scan that knows just quotes, comments, words, semicolons
// and slash lines, and it does not throw on unfinished quotes or comments. Both must step over
// quoted text and comments as units, or a semicolon or dash inside them would be taken for syntax.
bool isWordStart(QChar c) {
    return c.isLetter() || c == u'_';
}
// Digits, $ and # may continue a word but not start one: EMP# is one token, while 2ND reads as the
// number 2 and the word ND.
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}
} // namespace

QString Token::display() const {
    switch (kind) {
    case End:
        return QString();
    case QuotedName:
        return u'"' + raw + u'"';
    case String:
        return u'\'' + raw + u'\'';
    case Bind:
        return u':' + raw;
    default:
        return raw;
    }
}

Position Lexer::positionAt(qsizetype offset) const {
    // Lines are counted incrementally: positions are asked for in increasing order.
    auto* self = const_cast<Lexer*>(this);
    // An offset before the last one asked for cannot be reached by counting on, so counting starts
    // again from the top. The answer is still right, but it costs a scan from the beginning.
    if (offset < self->scanned_) {
        self->line_ = 1;
        self->lineStart_ = 0;
        self->scanned_ = 0;
    }
    for (qsizetype k = self->scanned_; k < offset && k < text_.size(); ++k)
        if (text_[k] == u'\n') {
            ++self->line_;
            self->lineStart_ = k + 1;
        }
    self->scanned_ = offset;
    return Position{offset, line_, static_cast<int>(offset - lineStart_) + 1};
}

void Lexer::skipBlanks() {
    const qsizetype n = text_.size();
    while (i_ < n) {
        const QChar c = text_[i_];
        if (c.isSpace()) {
            ++i_;
        } else if (c == u'-' && i_ + 1 < n && text_[i_ + 1] == u'-') {
            // Stops at the newline without taking it; the next round skips it as a blank.
            while (i_ < n && text_[i_] != u'\n')
                ++i_;
        } else if (c == u'/' && i_ + 1 < n && text_[i_ + 1] == u'*') {
            const qsizetype end = text_.indexOf(QStringLiteral("*/"), i_ + 2);
            i_ = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
}

// Returns one token and leaves i_ just behind it. At the end of the text it returns an End token,
// and does so again on further calls, so a caller may read past the end.
Token Lexer::next() {
    using namespace OraError;
    skipBlanks();
    const qsizetype n = text_.size();
    Token t;
    // Taken after the blanks are skipped, so errors point at the token itself and not at the space
    // or comment before it.
    t.pos = positionAt(i_);
    if (i_ >= n) {
        t.end = n;
        return t;
    }
    const QChar c = text_[i_];
    const qsizetype start = i_;
    if (c == u'\'' || c == u'"') {
        QString value;
        qsizetype j = i_ + 1;
        bool closed = false;
        while (j < n) {
            if (text_[j] == c) {
                // A doubled quote stands for one quote in the value: 'it''s' gives it's. The pair
                // must be tested before closing, or the text would end at its first half.
                if (j + 1 < n && text_[j + 1] == c) {
                    value += c;
                    j += 2;
                    continue;
                }
                closed = true;
                break;
            }
            value += text_[j++];
        }
        // The text itself is not shown: it may be a password.
        if (!closed)
            throw ParseError(c == u'\'' ? UnterminatedString : MissingDoubleQuote,
                             c == u'\'' ? QStringLiteral("quoted string not properly terminated")
                                        : QStringLiteral("missing double quote in identifier"),
                             t.pos, QString());
        // Only a quoted name may not be empty; '' is a valid text and becomes a String token with
        // empty content.
        if (c == u'"' && value.isEmpty())
            throw ParseError(ZeroLengthIdentifier, QStringLiteral("illegal zero-length identifier"),
                             t.pos, QString());
        t.kind = c == u'\'' ? Token::String : Token::QuotedName;
        t.text = t.raw = value;
        i_ = j + 1;
    } else if (isWordStart(c)) {
        qsizetype j = i_;
        while (j < n && isWordChar(text_[j]))
            ++j;
        t.kind = Token::Word;
        t.raw = text_.mid(i_, j - i_);
        t.text = rtl::upperCase(t.raw);
        i_ = j;
    } else if (c.isDigit() || (c == u'.' && i_ + 1 < n && text_[i_ + 1].isDigit())) {
        qsizetype j = i_;
        while (j < n && text_[j].isDigit())
            ++j;
        // A point followed by another point is left alone, so 1..10 reads as the number 1, two
        // points and the number 10. A single trailing point belongs to the number, as in "1.".
        if (j < n && text_[j] == u'.' && !(j + 1 < n && text_[j + 1] == u'.')) {
            ++j;
            while (j < n && text_[j].isDigit())
                ++j;
        }
        if (j < n && (text_[j] == u'e' || text_[j] == u'E')) {
            qsizetype k = j + 1;
            if (k < n && (text_[k] == u'+' || text_[k] == u'-'))
                ++k;
            // The exponent is taken only when a digit follows it: 12.5E-3 is one token, but 1e+
            // gives the number 1, the word E and the operator +. That is why k looks ahead and j
            // moves only on success.
            if (k < n && text_[k].isDigit()) {
                j = k;
                while (j < n && text_[j].isDigit())
                    ++j;
            }
        }
        t.kind = Token::Number;
        t.text = t.raw = text_.mid(i_, j - i_);
        i_ = j;
    } else if (c == u':' && i_ + 1 < n && isWordChar(text_[i_ + 1])) {
        // The name after the colon may start with a digit, so :1 is a bind as well as :name. The
        // := operator does not come here, since = is no word character.
        qsizetype j = i_ + 1;
        while (j < n && isWordChar(text_[j]))
            ++j;
        t.kind = Token::Bind;
        t.raw = text_.mid(i_ + 1, j - i_ - 1);
        t.text = rtl::upperCase(t.raw);
        i_ = j;
    } else {
        t.kind = Token::Op;
        if (c == u'(') {
            // Looks ahead for the outer join mark and changes i_ only when the closing parenthesis
            // is found. In (+5) the look-ahead fails at 5, and the parenthesis becomes a token of
            // its own.
            qsizetype j = i_ + 1;
            while (j < n && text_[j].isSpace())
                ++j;
            if (j < n && text_[j] == u'+') {
                qsizetype k = j + 1;
                while (k < n && text_[k].isSpace())
                    ++k;
                if (k < n && text_[k] == u')') {
                    t.text = QStringLiteral("(+)");
                    t.raw = text_.mid(i_, k + 1 - i_);
                    i_ = k + 1;
                    t.end = i_;
                    return t;
                }
            }
        }
        static const char* const twoChar[] = {"||", "<=", ">=", "<>", "!=", "^=", ":=", "=>", "**"};
        QString op;
        // Pairs are tried before single characters, otherwise <= would fall apart into < and =.
        if (i_ + 1 < n) {
            const QString two = text_.mid(i_, 2);
            for (const char* o : twoChar)
                if (two == QLatin1String(o))
                    op = two;
        }
        if (op.isEmpty()) {
            // The characters !, ^, | and : are missing from this list because they are valid only
            // within a pair; alone they raise ORA-00911.
            if (!QStringLiteral("()+-*/=<>,;.%@").contains(c))
                throw ParseError(InvalidCharacter, QStringLiteral("invalid character"), t.pos,
                                 QString(c));
            op = QString(c);
        }
        // raw keeps the operator as written for error texts, while text folds the spellings of
        // "not equal" into one, so the parser compares against <> alone.
        t.raw = op;
        t.text =
            (op == QLatin1String("^=") || op == QLatin1String("!=")) ? QStringLiteral("<>") : op;
        i_ += op.size();
    }
    (void)start;
    t.end = i_;
    return t;
}

} // namespace korva::suitedb::sql::detail

namespace korva::suitedb::sql {

// A scanner of its own, not the Lexer: a script may hold what no statement of ours reads
// (SQL*Plus commands, PL/SQL the parser refuses), and it must still be cut where Oracle cuts it.
QStringList splitScript(const QString& script) {
    // Collects each statement in `current` until a cut, comments and closing semicolon included.
    // The flags below tell whether a semicolon ends the statement or just a line inside a PL/SQL
    // block.
    QStringList out;
    QString current;
    bool block = false;    // the statement is a block (BEGIN or DECLARE first)
    bool bodySeen = false; // its BEGIN has come (a DECLARE's declarations end in ';' too)
    int depth = 0;
    bool startOfStatement = true;
    // Ends the current statement and resets the state for the next. Pieces with nothing to run are
    // dropped, so the slash line after a block that its last semicolon has already cut adds no
    // second entry.
    auto flush = [&] {
        QString text = current.trimmed();
        if (text.endsWith(u';') && isEmptyStatement(text.chopped(1)))
            text.clear(); // a ';' alone
        if (!text.isEmpty() && !isEmptyStatement(text))
            out.push_back(text);
        current.clear();
        block = false;
        bodySeen = false;
        depth = 0;
        startOfStatement = true;
    };
    // The word after position k, upper-cased ("" when none follows on blanks alone).
    auto wordAfter = [&](qsizetype k) {
        while (k < script.size() && script[k].isSpace())
            ++k;
        qsizetype e = k;
        while (e < script.size() && (script[e].isLetterOrNumber() || script[e] == u'_'))
            ++e;
        return script.mid(k, e - k).toUpper();
    };
    const qsizetype n = script.size();
    qsizetype i = 0;
    auto atLineStart = [&](qsizetype k) {
        while (k > 0 && (script[k - 1] == u' ' || script[k - 1] == u'\t'))
            --k;
        return k == 0 || script[k - 1] == u'\n';
    };
    while (i < n) {
        const QChar c = script[i];
        if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            // Stops at a quote that is not doubled. Semicolons, slashes and dashes in between are
            // copied as they stand, so 'a;b' does not cut the statement.
            while (j < n && !(script[j] == c && !(j + 1 < n && script[j + 1] == c)))
                j += script[j] == c ? 2 : 1;
            // With no closing quote, j is already n: mid stops at the end of the script and the
            // loop ends, the rest being kept as one statement.
            current += script.mid(i, j + 1 - i);
            i = j + 1;
            startOfStatement = false;
        } else if (c == u'-' && i + 1 < n && script[i + 1] == u'-') {
            // Comments stay in the statement but leave startOfStatement as it is, so a BEGIN after
            // a leading comment still opens a block.
            const auto end = script.indexOf(u'\n', i);
            current += script.mid(i, (end < 0 ? n : end) - i);
            i = end < 0 ? n : end;
        } else if (c == u'/' && i + 1 < n && script[i + 1] == u'*') {
            const auto end = script.indexOf(QStringLiteral("*/"), i + 2);
            current += script.mid(i, (end < 0 ? n : end + 2) - i);
            i = end < 0 ? n : end + 2;
        } else if (c == u'/' && atLineStart(i)) {
            qsizetype j = i + 1;
            // A slash cuts only when it stands alone on its line; the carriage return is allowed
            // for scripts with Windows line ends. It cuts whatever the block depth is, and the
            // slash itself is not kept. With more text behind it, it is a division.
            while (j < n && (script[j] == u' ' || script[j] == u'\t' || script[j] == u'\r'))
                ++j;
            if (j >= n || script[j] == u'\n') {
                flush();
                i = j;
                continue;
            }
            current += c;
            ++i;
        } else if (c.isLetter() || c == u'_') {
            qsizetype j = i;
            while (j < n && (script[j].isLetterOrNumber() || script[j] == u'_' ||
                             script[j] == u'$' || script[j] == u'#'))
                ++j;
            const QString word = script.mid(i, j - i).toUpper();
            // Only the first word can make the statement a block.
            if (startOfStatement &&
                (word == QLatin1String("BEGIN") || word == QLatin1String("DECLARE")))
                block = true;
            // A CASE expression also closes with END, so it takes a level of its own; otherwise
            // its END would be counted as the end of the block.
            if (block && (word == QLatin1String("BEGIN") || word == QLatin1String("CASE"))) {
                ++depth;
                bodySeen = true;
            } else if (block && word == QLatin1String("END")) {
                // END IF and END LOOP close what never opened a level.
                const QString next = wordAfter(j);
                if (next != QLatin1String("IF") && next != QLatin1String("LOOP"))
                    --depth;
            }
            startOfStatement = false;
            current += script.mid(i, j - i);
            i = j;
        } else if (c == u';') {
            current += c;
            ++i;
            // A plain statement ends at its first semicolon, a block when its levels are closed
            // again. In DECLARE x NUMBER; BEGIN NULL; END; the first semicolon comes before the
            // body, the second at depth 1, and the third at depth 0 cuts.
            if (!block || (bodySeen && depth <= 0))
                flush();
        } else {
            if (!c.isSpace())
                startOfStatement = false;
            current += c;
            ++i;
        }
    }
    // The last statement needs no semicolon or slash after it.
    flush();
    return out;
}

} // namespace korva::suitedb::sql
