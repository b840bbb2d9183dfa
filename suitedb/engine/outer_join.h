// Private: rewrites Oracle's (+) outer joins as LEFT JOINs.
#pragma once

#include "suitedb/engine/tokenizer.h"

namespace korva::suitedb::detail {

/// Rewrites every SELECT (sub-selects included) whose WHERE clause joins with (+): each
/// condition that marks a table with (+) moves into the ON clause of a LEFT JOIN of that table,
/// the other conditions stay in WHERE. Tokens without (+) come back unchanged. Throws ServerError
/// naming the construct for what cannot be rewritten without changing its meaning: (+) under
/// OR, on a column without its table alias, on two tables in one condition, next to an ANSI
/// JOIN, or on a table that is not in the FROM list.
Tokens rewriteOuterJoins(const Tokens& tokens);

} // namespace korva::suitedb::detail
