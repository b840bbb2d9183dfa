// Structural equality of expressions, as Oracle matches a GROUP BY expression.
#pragma once

#include "suitedb/sql/syntax_tree.h"

namespace korva::suitedb::sql {

/// True when `a` and `b` are the same expression as written: same kinds, operators, names,
/// literals and parts, positions aside (sub-queries compared by their text).
bool sameExpression(const Expr& a, const Expr& b);

} // namespace korva::suitedb::sql
