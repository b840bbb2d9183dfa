// Private: the SQLite functions of Oracle's exact NUMBER arithmetic.
#pragma once

#include <sqlite3.h>

namespace korva::suitedb {

class SessionImpl;

/// Registers KORVA_NUM_MUL, KORVA_NUM_DIV, KORVA_SUM, KORVA_AVG (aggregates and window
/// functions), KORVA_FIT_NUMBER, KORVA_FIT_TEXT and KORVA_TO_NUMBER(x) on the session's
/// connection. Each reads its NUMBER operands exactly (an INTEGER as it is, a REAL through the
/// shortest decimal that reads back as it, a text under the session's NLS decimal separator),
/// computes in decimal and returns an INTEGER when the result is an integer within 64 bits, else
/// the REAL nearest to it. Throws ServerError when SQLite refuses a registration.
void registerNumberFunctions(SessionImpl& session);

namespace detail {

class Decimal;

/// A NUMBER argument, exactly (not NULL): an INTEGER as it is, a REAL through the shortest
/// decimal that reads back as it, a text under the session's NLS (ORA-01722 otherwise).
Decimal numberArg(sqlite3_context* ctx, sqlite3_value* v);

/// Sets `d` as the result: an INTEGER within 64 bits, else the nearest REAL (ORA-01426 beyond
/// NUMBER's range).
void resultDecimal(sqlite3_context* ctx, const Decimal& d);

/// The number path of KORVA_DATE_ADD / KORVA_DATE_SUB: sets a + b or a - b as the result.
/// Neither operand is NULL or a date. Throws ServerError (ORA-01722 for a text that is not a
/// number).
void addOrSubtractNumbers(sqlite3_context* ctx, sqlite3_value* a, sqlite3_value* b, bool add);

/// The number path of KORVA_ROUND / KORVA_TRUNC (argc 1 or 2, no NULL argument): rounds half
/// away from zero, or truncates, to argv[1] places (default 0, negative allowed) and sets the
/// result. Throws ServerError.
void roundOrTruncNumber(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool round);

} // namespace detail

} // namespace korva::suitedb
