// Oracle text of a syntax tree: the parser's inverse, for tests, messages and emitters.
#pragma once

#include "suitedb/sql/syntax_tree.h"

namespace korva::suitedb::sql {

/// Whether passwords (after IDENTIFIED BY) are written out or replaced by asterisks.
enum class Secrets { Mask, Show };

/// The statement as Oracle text on one line: keywords and unquoted names in upper case, one
/// blank between words, parentheses only where precedence needs them. Parsing the text gives
/// the same tree again (positions aside). Passwords are masked unless `secrets` is Show.
QString toOracleText(const Statement& statement, Secrets secrets = Secrets::Mask);
QString toOracleText(const Query& query);
QString toOracleText(const Expr& expr);

/// The name Oracle gives a select item without an alias: a column's name, else the expression's
/// text in upper case without blanks ("NVL(A,0)", "'ABC'"), blanks inside texts kept.
QString columnHeading(const SelectItem& item);

} // namespace korva::suitedb::sql
