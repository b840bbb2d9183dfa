// The grouping check of a SELECT block: Oracle's ORA-00979 and ORA-00937, for every back end.
#pragma once

#include "suitedb/sql/parse_error.h"
#include "suitedb/sql/syntax_tree.h"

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

} // namespace korva::suitedb::sql
