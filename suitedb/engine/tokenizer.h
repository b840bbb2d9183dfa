// Private: splits Oracle SQL text into tokens, dropping comments.
#pragma once

#include <QString>
#include <vector>

namespace korva::suitedb::detail {

/// A token of Oracle SQL. Words are upper-cased in `text` (Oracle's rule for unquoted names)
/// and keep their spelling in `raw` (passwords keep their case).
struct Token {
    enum Kind { Word, Quoted, String, Number, Bind, Op };
    Kind kind = Op;
    QString text;
    QString raw;

    bool is(Kind k, const char* t) const { return kind == k && text == QLatin1String(t); }
    bool isWord(const char* t) const { return is(Word, t); }
    bool isOp(const char* t) const { return is(Op, t); }
    static Token word(const QString& t) { return {Word, t, t}; }
    static Token op(const QString& t) { return {Op, t, t}; }
};

using Tokens = std::vector<Token>;

/// Tokenises `sql`. "(+)" (with any blanks inside) is one Op token. Throws ServerError for an
/// unterminated quoted text or name, or a character outside the language.
Tokens tokenize(const QString& sql);

/// Renders tokens as SQLite text: quoted names in double quotes, texts in single quotes, binds
/// as they are ("?3").
QString render(const Tokens& tokens);

/// Index of the ")" that closes the "(" at `open`; throws ServerError when there is none.
std::size_t matchingParen(const Tokens& t, std::size_t open);

/// Splits [begin, end) at the commas of paren depth 0.
std::vector<Tokens> splitTopLevel(const Tokens& t, std::size_t begin, std::size_t end,
                                  const char* separatorOp = ",");

} // namespace korva::suitedb::detail
