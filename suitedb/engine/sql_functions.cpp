// The Oracle built-in functions that SQLite lacks or runs with another meaning.
#include "suitedb/engine/decimal.h"
#include "suitedb/engine/emitter_functions.h"
#include "suitedb/engine/function_support.h"
#include "suitedb/engine/number_functions.h"

namespace korva::suitedb {

namespace {

using namespace functions;

using detail::NumberResult;

// Registers the SQL functions that translated statements call, and implements rounding, SYSDATE
// and the date-aware + and - itself. SQLite has no date type, so a date travels as text, and
// rounding and arithmetic look at their arguments on every call to choose between date code and
// NUMBER arithmetic. Templates turn the choices (round or truncate, add or subtract, stored or
// exact) into separate callbacks, which kBuiltins lists beside the text, aggregate and conversion
// ones. registerBuiltins enters that table into the session's connection, so it must run before a
// statement naming these functions is prepared.
void fnRound(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool round, NumberResult form) {
    guarded(ctx, [&] {
        // A NULL in either position decides the result before the date test, so neither branch
        // below is reached with a NULL argument.
        if (anyNull(argc, argv)) {
            sqlite3_result_null(ctx);
            return;
        }
        // Only the first argument picks the branch; the optional second one is a format or a digit
        // count depending on that choice, and is left to the helper.
        if (isDateText(argv[0])) {
            roundOrTruncDate(ctx, argc, argv, round);
            return;
        }
        detail::roundOrTruncNumber(ctx, argc, argv, round, form);
    });
}

void fnSysdate(sqlite3_context* ctx, int, sqlite3_value**) {
    guarded(ctx, [&] { resultDate(ctx, sessionOf(ctx).owner->sysdate()); });
}

// '+' and '-' of the translated statements: NUMBER arithmetic, or date + n, n + date,
// date - n and date - date (days between, with the fraction of a day), as Oracle does.
void fnDateArith(sqlite3_context* ctx, sqlite3_value** argv, bool add, NumberResult form) {
    guarded(ctx, [&] {
        // The types are read before any sqlite3_value_* conversion, because a conversion may
        // change what sqlite3_value_type reports.
        const int ta = sqlite3_value_type(argv[0]);
        const int tb = sqlite3_value_type(argv[1]);
        if (ta == SQLITE_NULL || tb == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
        // Two INTEGERs are computed in 64 bits, which is exact in both result forms. On overflow,
        // as in 9223372036854775807 + 1, nothing is returned here and the code below takes the
        // original arguments instead of a wrapped sum.
        if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER) {
            const sqlite3_int64 a = sqlite3_value_int64(argv[0]);
            const sqlite3_int64 b = sqlite3_value_int64(argv[1]);
            sqlite3_int64 r = 0;
            if (!(add ? __builtin_add_overflow(a, b, &r) : __builtin_sub_overflow(a, b, &r))) {
                sqlite3_result_int64(ctx, r);
                return;
            }
        }
        const bool aDate = isDateText(argv[0]);
        const bool bDate = isDateText(argv[1]);
        // The only path where `form` matters: results that involve a date are the same in the
        // stored and the exact form.
        if (!aDate && !bDate) {
            detail::addOrSubtractNumbers(ctx, argv[0], argv[1], add, form);
            return;
        }
        if (aDate && bDate) {
            if (add)
                throw ServerError(975, QStringLiteral("date + date not allowed"));
            // In whole seconds first: the difference of two day fractions drifts in the 12th
            // digit (30 days 10 hours would be 30.4166666666642).
            const rtl::DateTime a = *dateArg(ctx, argv[0]), b = *dateArg(ctx, argv[1]);
            // Whole days and seconds of the day are combined as integers, and the single division
            // comes last. 2 January 06:00 minus 1 January 18:00 is 86400 + 21600 - 64800 = 43200
            // seconds, so 0.5; the result is negative when the first date is the earlier one.
            const long long seconds =
                b.date().daysTo(a.date()) * 86400LL + a.secondOfDay() - b.secondOfDay();
            resultNumber(ctx, static_cast<double>(seconds) / 86400.0);
            return;
        }
        // Exactly one operand is a date from here on. Number + date is allowed, number - date is
        // not.
        if (!aDate && !add)
            throw ServerError(932,
                              QStringLiteral("inconsistent datatypes: expected NUMBER got DATE"));
        // `aDate` tells which side holds the date, so date + 3 and 3 + date take the same path.
        // For 3 + date it is false: the date comes from argv[1] and the number from argv[0].
        const rtl::DateTime d = *dateArg(ctx, argv[aDate ? 0 : 1]);
        const double n = detail::numberArg(ctx, argv[aDate ? 1 : 0]).toDouble();
        resultDate(ctx, rtl::DateTime::fromDays(d.days() + (add ? n : -n)));
    });
}

// SQLite takes a plain function pointer with a fixed signature, so the two flags cannot be passed
// at run time; each combination becomes a function of its own.
template <bool round, NumberResult form>
void rounded(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    fnRound(ctx, argc, argv, round, form);
}

// The argument count is dropped because the table registers these with arity 2 only, and SQLite
// refuses a call with another count before it gets here.
template <bool add, NumberResult form>
void dateArithmetic(sqlite3_context* ctx, int, sqlite3_value** argv) {
    fnDateArith(ctx, argv, add, form);
}

// One SQLite function; `final` set makes it an aggregate whose `fn` is the step, `value` and
// `inverse` set as well a window function. Arity -1 takes any number of arguments (the
// function checks them).
struct Builtin {
    const char* name;
    int arity;
    Callback fn;
    void (*final)(sqlite3_context*) = nullptr;
    void (*value)(sqlite3_context*) = nullptr;
    Callback inverse = nullptr;
};

// SQLite chooses by name and argument count, so a function with optional arguments needs one row
// for each count: KORVA_SUBSTR takes 2 or 3, and a call with 4 fails when the statement is
// prepared. The names must match what the emitter writes, including the _EXACT suffix it appends.
// A repeated name and arity would replace the earlier row.
const Builtin kBuiltins[] = {
    {"KORVA_ROUND", 1, rounded<true, NumberResult::Stored>},
    {"KORVA_ROUND", 2, rounded<true, NumberResult::Stored>},
    {"KORVA_TRUNC", 1, rounded<false, NumberResult::Stored>},
    {"KORVA_TRUNC", 2, rounded<false, NumberResult::Stored>},
    {"KORVA_SYSDATE", 0, fnSysdate},
    {"KORVA_DATE_ADD", 2, dateArithmetic<true, NumberResult::Stored>},
    {"KORVA_DATE_SUB", 2, dateArithmetic<false, NumberResult::Stored>},
    // The _EXACT forms hand a NUMBER result to the next number function with every digit.
    {"KORVA_ROUND_EXACT", 1, rounded<true, NumberResult::Exact>},
    {"KORVA_ROUND_EXACT", 2, rounded<true, NumberResult::Exact>},
    {"KORVA_TRUNC_EXACT", 1, rounded<false, NumberResult::Exact>},
    {"KORVA_TRUNC_EXACT", 2, rounded<false, NumberResult::Exact>},
    {"KORVA_DATE_ADD_EXACT", 2, dateArithmetic<true, NumberResult::Exact>},
    {"KORVA_DATE_SUB_EXACT", 2, dateArithmetic<false, NumberResult::Exact>},
    // Text.
    {"KORVA_SUBSTR", 2, substr},
    {"KORVA_SUBSTR", 3, substr},
    {"KORVA_INSTR", 2, instr},
    {"KORVA_INSTR", 3, instr},
    {"KORVA_INSTR", 4, instr},
    {"KORVA_UPPER", 1, upper},
    {"KORVA_LOWER", 1, lower},
    {"KORVA_INITCAP", 1, initcap},
    {"KORVA_LPAD", 2, lpad},
    {"KORVA_LPAD", 3, lpad},
    {"KORVA_RPAD", 2, rpad},
    {"KORVA_RPAD", 3, rpad},
    {"KORVA_REPLACE", 2, replace},
    {"KORVA_REPLACE", 3, replace},
    {"KORVA_TRANSLATE", 3, translate},
    {"KORVA_LTRIM", 1, ltrim},
    {"KORVA_LTRIM", 2, ltrim},
    {"KORVA_RTRIM", 1, rtrim},
    {"KORVA_RTRIM", 2, rtrim},
    {"KORVA_TRIM", 3, trim},
    {"KORVA_CONCAT", 2, concat},
    {"KORVA_LENGTH", 1, length},
    {"KORVA_CHR", 1, chr},
    {"KORVA_ASCII", 1, ascii},
    {"KORVA_NVL2", 3, nvl2},
    {"KORVA_GREATEST", -1, greatest},
    {"KORVA_LEAST", -1, least},
    {"KORVA_LISTAGG", -1, listaggStep, listaggFinal, listaggValue, listaggInverse},
    {"KORVA_KEEP", -1, keepStep, keepFinal, keepCurrent, keepInverse},
    // Regular expressions.
    {"KORVA_REGEXP_LIKE", -1, regexpLike},
    {"KORVA_REGEXP_COUNT", -1, regexpCount},
    {"KORVA_REGEXP_INSTR", -1, regexpInstr},
    {"KORVA_REGEXP_SUBSTR", -1, regexpSubstr},
    {"KORVA_REGEXP_REPLACE", -1, regexpReplace},
    // Conversions.
    {"KORVA_TO_CHAR", 1, toChar},
    {"KORVA_TO_CHAR", 2, toChar},
    {"KORVA_TO_CHAR", 3, toChar},
    {"KORVA_TO_DATE", 1, toDate},
    {"KORVA_TO_DATE", 2, toDate},
    {"KORVA_TO_DATE", 3, toDate},
    {"KORVA_TO_NUMBER", 2, toNumber},
    {"KORVA_TO_NUMBER", 3, toNumber},
    // Dates.
    {"KORVA_ADD_MONTHS", 2, addMonths},
    {"KORVA_LAST_DAY", 1, lastDay},
    {"KORVA_MONTHS_BETWEEN", 2, monthsBetween},
    {"KORVA_NEXT_DAY", 2, nextDay},
};

} // namespace

void SessionImpl::registerBuiltins() {
    for (const Builtin& b : kBuiltins) {
        // SQLite may compute a deterministic call with constant arguments once and reuse the
        // result, which would be wrong for a clock, so KORVA_SYSDATE goes without the flag. The
        // string_view makes this a comparison of characters, not of pointers.
        const int flags =
            SQLITE_UTF8 | (b.name == std::string_view("KORVA_SYSDATE") ? 0 : SQLITE_DETERMINISTIC);
        // `value` is tested first because a window function also has `final` set; testing `final`
        // first would register KORVA_LISTAGG as a plain aggregate and its OVER form would fail.
        // SQLite keeps `this` as a bare pointer with no destructor, so the session must outlive
        // the use of these functions on `db`.
        const int rc = b.value
                           ? sqlite3_create_window_function(db, b.name, b.arity, flags, this, b.fn,
                                                            b.final, b.value, b.inverse, nullptr)
                       : b.final ? sqlite3_create_function_v2(db, b.name, b.arity, flags, this,
                                                              nullptr, b.fn, b.final, nullptr)
                                 : sqlite3_create_function_v2(db, b.name, b.arity, flags, this,
                                                              b.fn, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            fail(rc, QString::fromLatin1(b.name));
    }
    registerEmitterFunctions(*this);
    registerNumberFunctions(*this);
}

} // namespace korva::suitedb
