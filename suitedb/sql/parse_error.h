// The error the Oracle-dialect parser raises: an Oracle error number, its text and where.
#pragma once

#include "suitedb/sql/oracle_errors.h"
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

} // namespace korva::suitedb::sql
