// Private: splits Oracle SQL text into tokens with their positions, on demand.
#pragma once

#include "suitedb/sql/syntax_tree.h"

#include <QString>

namespace korva::suitedb::sql::detail {

/// A token. Words are upper-cased in `text` and keep their spelling in `raw`; quoted names and
/// texts hold their content without quotes in both; binds hold the name without ':'.
struct Token {
    enum Kind { End, Word, QuotedName, String, Number, Bind, Op };
    Kind kind = End;
    QString text;
    QString raw;
    Position pos;
    qsizetype end = 0; // offset just after the token

    bool isWord(const char* w) const { return kind == Word && text == QLatin1String(w); }
    bool isOp(const char* o) const { return kind == Op && text == QLatin1String(o); }
    /// The token as it appears in an error text.
    QString display() const;
};

/// Reads tokens from a statement one at a time, skipping blanks and comments. "(+)" (blanks
/// allowed inside) is one Op token; "^=" and "!=" are "<>". Throws ParseError for an
/// unterminated text or quoted name, an empty quoted name, or a character outside the language.
class Lexer {
public:
    explicit Lexer(const QString& text) : text_(text) {}

    Token next();
    /// Where the next token would start if read now (blanks not skipped).
    qsizetype offset() const { return i_; }
    /// The position of `offset` (which must be at or after the last token read).
    Position positionAt(qsizetype offset) const;

private:
    void skipBlanks();

    const QString& text_;
    qsizetype i_ = 0;
    // Line bookkeeping: the line and the offset where it starts, for the last position asked.
    int line_ = 1;
    qsizetype lineStart_ = 0;
    qsizetype scanned_ = 0;
};

} // namespace korva::suitedb::sql::detail
