// The error the Oracle-dialect parser raises: an Oracle error number, its text and where.
#pragma once

#include "suitedb/sql/syntax_tree.h"

#include <QByteArray>
#include <QString>
#include <exception>

namespace korva::suitedb::sql {

/// A statement the parser refuses. `code()` is the Oracle error number (936 for ORA-00936),
/// `text()` its text ("missing expression", "unimplemented feature: MERGE"), `position()` where
/// the offending token starts and `nearText()` that token as written (empty at the end of the
/// statement, and for anything after IDENTIFIED BY, so that no password reaches a message).
/// message() is "ORA-00936: missing expression near \"FROM\" at line 1, column 8".
class ParseError : public std::exception {
public:
    ParseError(int code, QString text, Position position, QString nearText, bool atEnd = false);

    int code() const noexcept { return code_; }
    const QString& text() const noexcept { return text_; }
    Position position() const noexcept { return position_; }
    const QString& nearText() const noexcept { return near_; }
    bool atEnd() const noexcept { return atEnd_; }
    QString message() const;
    const char* what() const noexcept override { return what_.constData(); }

    /// The same error without the offending token's text.
    ParseError masked() const { return ParseError(code_, text_, position_, QString(), atEnd_); }

private:
    int code_;
    QString text_;
    Position position_;
    QString near_;
    bool atEnd_;
    QByteArray what_;
};

/// Oracle error numbers the parser raises.
namespace parse_errors {
inline constexpr int InvalidStatement = 900;    // invalid SQL statement
inline constexpr int InvalidIdentifier = 904;   // invalid identifier
inline constexpr int MissingKeyword = 905;      // missing keyword
inline constexpr int MissingLeftParen = 906;    // missing left parenthesis
inline constexpr int MissingRightParen = 907;   // missing right parenthesis
inline constexpr int InvalidCharacter = 911;    // invalid character
inline constexpr int MissingComma = 917;        // missing comma
inline constexpr int FromNotFound = 923;        // FROM keyword not found where expected
inline constexpr int NotProperlyEnded = 933;    // SQL command not properly ended
inline constexpr int MissingExpression = 936;   // missing expression
inline constexpr int MissingPassword = 988;     // missing or invalid password(s)
inline constexpr int ZeroLengthName = 1741;     // illegal zero-length identifier
inline constexpr int MissingDoubleQuote = 1740; // missing double quote in identifier
inline constexpr int UnterminatedString = 1756; // quoted string not properly terminated
inline constexpr int Unimplemented = 3001;      // unimplemented feature
// Refusals of the tree passes.
inline constexpr int NotSingleGroup = 937;       // not a single-group group function
inline constexpr int NotGroupByExpression = 979; // not a GROUP BY expression
inline constexpr int MutualOuterJoin = 1416;     // two tables cannot be outer-joined to each other
inline constexpr int OneOuterJoinedTable = 1468; // a predicate may reference only one ...
} // namespace parse_errors

} // namespace korva::suitedb::sql
