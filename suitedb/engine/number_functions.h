// Private: the SQLite functions of Oracle's exact NUMBER arithmetic.
#pragma once

#include <QChar>
#include <sqlite3.h>
#include <string>

namespace korva::suitedb {

class SessionImpl;

/// Registers KORVA_NUM_MUL, KORVA_NUM_DIV, KORVA_SUM, KORVA_AVG (aggregates and window
/// functions), KORVA_TO_NUMBER(x), each also as its _EXACT form (NumberResult::Exact),
/// KORVA_FIT_NUMBER and KORVA_FIT_TEXT on the session's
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

/// How a NUMBER result leaves a function: as a column holds it (an INTEGER within 64 bits, else
/// the nearest REAL), or with every digit for one of this engine's number functions that reads
/// it next (`Decimal::encoded`, as a BLOB; the emitter writes the function's _EXACT form only
/// directly under such a reader). `numberArg` reads both.
enum class NumberResult { Stored, Exact };

/// Sets `d` as the result in `form` (ORA-01426 beyond NUMBER's range).
void resultDecimal(sqlite3_context* ctx, const Decimal& d,
                   NumberResult form = NumberResult::Stored);

/// The number path of KORVA_DATE_ADD / KORVA_DATE_SUB: sets a + b or a - b as the result.
/// Neither operand is NULL or a date. Throws ServerError (ORA-01722 for a text that is not a
/// number).
void addOrSubtractNumbers(sqlite3_context* ctx, sqlite3_value* a, sqlite3_value* b, bool add,
                          NumberResult form);

/// The number path of KORVA_ROUND / KORVA_TRUNC (argc 1 or 2, no NULL argument): rounds half
/// away from zero, or truncates, to argv[1] places (default 0, negative allowed) and sets the
/// result. Throws ServerError.
void roundOrTruncNumber(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool round,
                        NumberResult form);

/// A number as Oracle's TO_CHAR writes it without a model: "-.5", "12,25" under a ',' `point`.
std::string oracleNumberText(const Decimal& d, QChar point);

} // namespace detail

} // namespace korva::suitedb
