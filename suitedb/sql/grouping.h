// The grouping check of a SELECT block: Oracle's ORA-00979 and ORA-00937, for every back end.
#pragma once

#include "suitedb/sql/parse_error.h"
#include "suitedb/sql/syntax_tree.h"

#include <optional>
#include <vector>

namespace korva::suitedb::sql {

/// True for a call of an aggregate function (COUNT, SUM, AVG, MIN, MAX, LISTAGG, ...) without
/// OVER: it stands for a whole group.
bool isAggregate(const Call& c);

/// Refuses a grouped block (GROUP BY, or an aggregate in its select list or HAVING) whose select
/// list, HAVING or ORDER BY uses a column that is neither grouped nor inside an aggregate:
/// ParseError ORA-00979 "not a GROUP BY expression" at that column, or ORA-00937 "not a
/// single-group group function" when the block has no GROUP BY. SQLite would answer such a
/// query with a value of some row of the group. Sub-queries are not looked into (they are
/// checked as blocks of their own); ORDER BY may name a select item by alias or position.
void checkGrouping(const Query& block);

/// True for an item of GROUP BY that is ROLLUP(...), CUBE(...) or GROUPING SETS(...).
bool isGroupingConstruct(const Expr& e);

/// Every expression the block groups by: the plain items of GROUP BY and those inside ROLLUP,
/// CUBE and GROUPING SETS (a row's items one by one).
std::vector<const Expr*> groupingExpressions(const Query& block);

/// The grouping sets GROUP BY stands for, each the expressions it groups by (ROLLUP(a, b): a b,
/// a, none; CUBE: every subset; GROUPING SETS: as listed; several items: every combination),
/// or nullopt when they are more than `limit`.
using GroupingSet = std::vector<const Expr*>;
std::optional<std::vector<GroupingSet>> groupingSets(const Query& block, std::size_t limit);

} // namespace korva::suitedb::sql
