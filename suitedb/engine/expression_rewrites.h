// Private: rewrites of translated tokens where SQLite's operators differ from Oracle's.
#pragma once

#include "suitedb/engine/tokenizer.h"

namespace korva::suitedb::detail {

/// Rewrites every binary '+' and '-' that is not between plain numbers as a call of
/// KORVA_DATE_ADD / KORVA_DATE_SUB, which decide at run time between NUMBER and DATE arithmetic
/// (date ± days, date - date in days). Operands follow Oracle's precedence: '*', '/' and a
/// leading '||' chain bind to the operand, '+' and '-' associate to the left. Throws
/// ServerError (ORA-03001) when an operand is not a term it can delimit.
Tokens rewriteArithmetic(const Tokens& tokens);

/// Adds NULLS LAST to every ascending and NULLS FIRST to every descending item of every
/// ORDER BY (analytic ones inside OVER too), where SQLite's default is the opposite of
/// Oracle's. Items that name their null ordering keep it.
Tokens oracleNullOrdering(const Tokens& tokens);

} // namespace korva::suitedb::detail
