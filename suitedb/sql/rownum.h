// The ROWNUM rewrite of one SELECT block: a ROWNUM bound in WHERE becomes the block's row limit.
#pragma once

#include "suitedb/sql/parse_error.h"
#include "suitedb/sql/syntax_tree.h"

namespace korva::suitedb::sql {

/// True for the pseudo-column ROWNUM.
bool isRownum(const Expr& e);

/// Moves a WHERE conjunct `ROWNUM <= n`, `ROWNUM < n` or `ROWNUM = 1` (either side) of `block`
/// into its row limit (`fetchFirst`): Oracle numbers the rows as WHERE passes them, so the
/// bound keeps the first n. Blocks that sort, group or remove duplicates number their rows
/// before doing so, which a limit cannot say: ParseError ORA-03001 at the ROWNUM (write the
/// ordered query as an inline view, `SELECT * FROM (SELECT ... ORDER BY ...) WHERE ROWNUM <=
/// n`). Any other ROWNUM in WHERE is left for the caller to refuse.
void rewriteRownumLimit(Query& block);

} // namespace korva::suitedb::sql
