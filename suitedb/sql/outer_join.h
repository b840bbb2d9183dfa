// The (+) outer-join rewrite of one SELECT block: comma-joined FROM items and marked WHERE
// conjuncts become LEFT JOINs, for every back end.
#pragma once

#include "suitedb/sql/parse_error.h"
#include "suitedb/sql/syntax_tree.h"

namespace korva::suitedb::sql {

/// Rewrites the `(+)` marks of `block`'s WHERE (a Select query; its sub-queries are not
/// touched): each FROM item whose columns carry marks becomes the right side of a LEFT JOIN
/// whose ON holds the marked conjuncts, ordered so that every ON names only tables joined
/// before it; the unmarked conjuncts stay in WHERE. The marks it moves are cleared; a mark
/// anywhere else stays for the caller to refuse. Throws ParseError at the offending mark:
/// ORA-03001 for (+) under OR, without a table alias, together with JOIN, on every table,
/// ORA-01468 for a predicate naming two outer-joined tables, ORA-01416 for a cycle, ORA-00904
/// for an alias the FROM list lacks. A block without marks in WHERE is left as it is.
void rewriteOuterJoins(Query& block);

/// True when `e` or any expression below it (not inside sub-queries) is a column marked (+).
bool hasOuterJoinMark(const Expr& e);

} // namespace korva::suitedb::sql
