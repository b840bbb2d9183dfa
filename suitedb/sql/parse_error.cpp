// Messages of the parser's errors.
#include "suitedb/sql/parse_error.h"

namespace korva::suitedb::sql {

// Builds the message once, in the constructor, and keeps it as UTF-8 for what(); what_ is declared
// last because message() reads the other fields.
ParseError::ParseError(int code, QString text, Position position, QString nearText, bool atEnd)
    : code_(code), text_(std::move(text)), position_(position), near_(std::move(nearText)),
      atEnd_(atEnd), what_(message().toUtf8()) {}

QString ParseError::message() const {
    QString out = QStringLiteral("ORA-%1: %2").arg(code_, 5, 10, QLatin1Char('0')).arg(text_);
    // The end has no token to show, and the line and column are left out too.
    if (atEnd_)
        return out + QStringLiteral(" at the end of the statement");
    if (!near_.isEmpty())
        out += QStringLiteral(" near \"%1\"").arg(near_);
    return out + QStringLiteral(" at line %1, column %2").arg(position_.line).arg(position_.column);
}

} // namespace korva::suitedb::sql
