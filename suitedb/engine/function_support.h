// Private: what the engine's SQL functions share (argument reading, results, error numbers).
#pragma once

#include "suitedb/engine/decimal.h"
#include "suitedb/engine/number_functions.h"
#include "suitedb/engine/oracle_values.h"
#include "suitedb/engine/server_error.h"
#include "suitedb/engine/session_impl.h"
#include "suitedb/engine/sql_values.h"
#include "suitedb/sql/function_rules.h"
#include "suitedb/sql/oracle_errors.h"

#include <cmath>
#include <optional>
#include <sqlite3.h>

namespace korva::suitedb::functions {

inline SessionImpl& sessionOf(sqlite3_context* ctx) {
    return *static_cast<SessionImpl*>(sqlite3_user_data(ctx));
}

/// Runs a function body; a ServerError becomes the statement's error, rethrown after the step.
template <typename Body> void guarded(sqlite3_context* ctx, Body body) {
    try {
        body();
    } catch (const ServerError& e) {
        sessionOf(ctx).setPending(std::current_exception());
        sqlite3_result_error(ctx, e.what(), -1);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

/// NULL, or an empty text: Oracle has no empty text.
inline bool isNull(sqlite3_value* v) {
    const int type = sqlite3_value_type(v);
    return type == SQLITE_NULL || (type == SQLITE_TEXT && sqlite3_value_bytes(v) == 0);
}

inline bool anyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (isNull(argv[i]))
            return true;
    return false;
}

inline bool isNumeric(sqlite3_value* v) {
    return sqlite3_value_type(v) == SQLITE_INTEGER || sqlite3_value_type(v) == SQLITE_FLOAT;
}

/// A NUMBER argument: numbers pass, text converts under the session's NLS (ORA-01722).
inline double number(sqlite3_context* ctx, sqlite3_value* v) {
    if (isNumeric(v))
        return sqlite3_value_double(v);
    return *sessionOf(ctx).owner->toNumber(detail::fromSqlite(v));
}

/// An integer argument as Oracle takes one: the number truncated toward zero.
inline long long integer(sqlite3_context* ctx, sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_INTEGER)
        return sqlite3_value_int64(v);
    const double d = std::trunc(number(ctx, v));
    if (!(std::fabs(d) < 9.2e18))
        throw ServerError(OraError::ArgumentOutOfRange, QStringLiteral("argument is out of range"));
    return static_cast<long long>(d);
}

/// A text argument: numbers as TO_CHAR writes them without a model, with every digit.
inline QString text(sqlite3_context* ctx, sqlite3_value* v) {
    if (isNumeric(v))
        return QString::fromStdString(detail::oracleNumberText(
            detail::numberArg(ctx, v), sessionOf(ctx).nls.decimalSeparator));
    return detail::fromSqlite(v).toString();
}

/// True for a text in the DATE storage form.
inline bool isDateText(sqlite3_value* v) {
    return sqlite3_value_type(v) == SQLITE_TEXT &&
           detail::isStorageText(detail::fromSqlite(v).toString());
}

/// A DATE argument: the storage form, or text in the session's date format.
inline std::optional<rtl::DateTime> dateArg(sqlite3_context* ctx, sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_TEXT) {
        if (auto d = detail::parseStorageText(detail::fromSqlite(v).toString()))
            return d;
    }
    return sessionOf(ctx).owner->toDate(detail::fromSqlite(v));
}

/// A DATE result; Oracle's dates end with the year 9999.
inline void resultDate(sqlite3_context* ctx, const rtl::DateTime& d) {
    if (const int year = d.date().year(); year > 9999 || year < -4712)
        throw ServerError(OraError::InvalidYear, sql::functionErrorText(OraError::InvalidYear));
    sqlite3_result_text(ctx, detail::storageText(d).toUtf8().constData(), -1, SQLITE_TRANSIENT);
}

/// A text result; '' is NULL, as Oracle has no empty text.
inline void resultText(sqlite3_context* ctx, const QString& s) {
    if (s.isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray utf8 = s.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

/// A NUMBER result: INTEGER when integral and within int64, else REAL.
inline void resultNumber(sqlite3_context* ctx, double v) {
    const double n = detail::normalize(v);
    if (!(std::fabs(n) < detail::kNumberLimit))
        throw ServerError(OraError::NumericOverflow, QStringLiteral("numeric overflow"));
    if (std::fabs(n) < 9e15 && n == std::trunc(n))
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(n));
    else
        sqlite3_result_double(ctx, n);
}

using Callback = void (*)(sqlite3_context*, int, sqlite3_value**);

// text_functions.cpp
void substr(sqlite3_context*, int, sqlite3_value**);
void instr(sqlite3_context*, int, sqlite3_value**);
void upper(sqlite3_context*, int, sqlite3_value**);
void lower(sqlite3_context*, int, sqlite3_value**);
void initcap(sqlite3_context*, int, sqlite3_value**);
void lpad(sqlite3_context*, int, sqlite3_value**);
void rpad(sqlite3_context*, int, sqlite3_value**);
void replace(sqlite3_context*, int, sqlite3_value**);
void translate(sqlite3_context*, int, sqlite3_value**);
void ltrim(sqlite3_context*, int, sqlite3_value**);
void rtrim(sqlite3_context*, int, sqlite3_value**);
void trim(sqlite3_context*, int, sqlite3_value**);
void concat(sqlite3_context*, int, sqlite3_value**);
void length(sqlite3_context*, int, sqlite3_value**);
void chr(sqlite3_context*, int, sqlite3_value**);
void ascii(sqlite3_context*, int, sqlite3_value**);
void nvl2(sqlite3_context*, int, sqlite3_value**);
void greatest(sqlite3_context*, int, sqlite3_value**);
void least(sqlite3_context*, int, sqlite3_value**);

// conversion_functions.cpp
void toChar(sqlite3_context*, int, sqlite3_value**);
void toDate(sqlite3_context*, int, sqlite3_value**);
void toNumber(sqlite3_context*, int, sqlite3_value**);

// date_functions.cpp
void addMonths(sqlite3_context*, int, sqlite3_value**);
void lastDay(sqlite3_context*, int, sqlite3_value**);
void monthsBetween(sqlite3_context*, int, sqlite3_value**);
void nextDay(sqlite3_context*, int, sqlite3_value**);
/// The date path of ROUND/TRUNC: argv[0] is a date, argv[1] (when present) the unit.
void roundOrTruncDate(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool round);

// regexp_functions.cpp
void regexpLike(sqlite3_context*, int, sqlite3_value**);
void regexpCount(sqlite3_context*, int, sqlite3_value**);
void regexpInstr(sqlite3_context*, int, sqlite3_value**);
void regexpSubstr(sqlite3_context*, int, sqlite3_value**);
void regexpReplace(sqlite3_context*, int, sqlite3_value**);

// aggregate_functions.cpp: LISTAGG(value, separator, directions, key...), aggregate and window.
void listaggStep(sqlite3_context*, int, sqlite3_value**);
void listaggFinal(sqlite3_context*);
void listaggValue(sqlite3_context*);
void listaggInverse(sqlite3_context*, int, sqlite3_value**);
// KORVA_KEEP(function, directions, value, key...): an aggregate's KEEP (DENSE_RANK ...).
void keepStep(sqlite3_context*, int, sqlite3_value**);
void keepFinal(sqlite3_context*);
// ... and its analytic form, over a whole partition.
void keepCurrent(sqlite3_context*);
void keepInverse(sqlite3_context*, int, sqlite3_value**);

} // namespace korva::suitedb::functions
