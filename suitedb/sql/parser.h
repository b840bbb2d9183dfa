// The Oracle-dialect parser: one statement's text in, its syntax tree out.
#pragma once

#include "suitedb/sql/parse_error.h"
#include "suitedb/sql/syntax_tree.h"

#include <QStringList>

namespace korva::suitedb::sql {

/// Parses one statement of the Oracle dialect the suite sends: a query, INSERT, UPDATE, DELETE,
/// an anonymous block (BEGIN ... END), the schema statements (CREATE TABLE / INDEX / VIEW,
/// DROP, TRUNCATE), accounts and roles, ALTER SESSION, SET ROLE, COMMIT, ROLLBACK, and GRANT,
/// REVOKE and COMMENT (kept as text). Trailing ';' are allowed. Throws ParseError: a syntax
/// error names the offending token and its position; a construct of Oracle's the suite does not
/// run (MERGE, CONNECT BY, PL/SQL control flow, ...) is ORA-03001 naming it, at its position.
/// The text after IDENTIFIED BY never appears in an error.
StatementPtr parseStatement(const QString& text);

/// True when `text` holds no token at all (only blanks and comments). A text the lexer refuses
/// (an unterminated quote, ...) is not empty: parsing it reports the fault.
bool isEmptyStatement(const QString& text);

/// The statements of an Oracle script, for every reader of scripts (both engines, korva-sql):
/// each ends at a ';' outside texts, quoted names and comments, and keeps it; a statement that
/// begins with BEGIN or DECLARE ends at the ';' after its last END (blocks and CASE nest); a line
/// holding only '/' also ends one. Comments stay with their statement; empty statements (blanks
/// and comments) are dropped.
QStringList splitScript(const QString& script);

/// Parses one expression (a condition or a value), for tests and tools.
ExprPtr parseExpression(const QString& text);

} // namespace korva::suitedb::sql
