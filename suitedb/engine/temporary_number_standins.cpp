// TEMPORARY: binary-double stand-ins of the decimal NUMBER functions, until the branch that owns
// them lands (drop this file and its one call then).
#include "suitedb/engine/function_support.h"

namespace korva::suitedb {

namespace {

using namespace functions;

// Keeps NULL apart from every number, so that callers can pass it on or skip it before any
// arithmetic.
std::optional<double> numberOrNull(sqlite3_context* ctx, sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_NULL)
        return std::nullopt;
    return number(ctx, v);
}

void numMul(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        // Both operands are converted before the NULL test, so number() sees the second one even
        // when the first is NULL.
        const auto a = numberOrNull(ctx, argv[0]), b = numberOrNull(ctx, argv[1]);
        if (!a || !b)
            return sqlite3_result_null(ctx);
        resultNumber(ctx, *a * *b);
    });
}

void numDiv(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        const auto a = numberOrNull(ctx, argv[0]), b = numberOrNull(ctx, argv[1]);
        if (!a || !b)
            return sqlite3_result_null(ctx);
        // Tested after the NULL check, so NULL divided by 0 is NULL and only a real number over 0
        // raises the error.
        if (*b == 0)
            throw ServerError(OraError::DivisorIsZero, QStringLiteral("divisor is equal to zero"));
        resultNumber(ctx, *a / *b);
    });
}

// The running state of one group or window. SQLite hands out this memory filled with zeros and
// runs no constructor, so all-zero bytes must remain a valid empty sum. `count` covers only the
// values that are not NULL.
struct Sum {
    double total;
    sqlite3_int64 count;
};

void sumStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        // The first call for a group allocates the state and later ones return the same block. It
        // is null when memory runs out, which is why `s` is tested below.
        auto* s = static_cast<Sum*>(sqlite3_aggregate_context(ctx, sizeof(Sum)));
        // A NULL changes neither field: 1, NULL, 3 gives total 4 and count 2, so the average is 2.
        if (const auto v = numberOrNull(ctx, argv[0]); v && s) {
            s->total += *v;
            ++s->count;
        }
    });
}

void sumInverse(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        auto* s = static_cast<Sum*>(sqlite3_aggregate_context(ctx, sizeof(Sum)));
        // Has to skip just what sumStep skipped, or the count drifts. When 1 leaves a window of 1,
        // 2, 3, the total goes from 6 to 5 and the count from 3 to 2.
        if (const auto v = numberOrNull(ctx, argv[0]); v && s) {
            s->total -= *v;
            --s->count;
        }
    });
}

// Serves as both the final and the current-value callback of a window function, so it only reads
// the state; later steps may still build on it.
template <bool average> void sumValue(sqlite3_context* ctx) {
    // Size 0 asks for the existing state without allocating one, so a group that had no rows
    // yields null here.
    auto* s = static_cast<Sum*>(sqlite3_aggregate_context(ctx, 0));
    // The count decides, not the total: 5 and -5 sum to a true 0, while no values at all, or a
    // window emptied by sumInverse, give NULL.
    if (!s || s->count == 0)
        return sqlite3_result_null(ctx);
    resultNumber(ctx, average ? s->total / static_cast<double>(s->count) : s->total);
}

// 'SCHEMA.TABLE.COLUMN' as Oracle names it in an error: "SCHEMA"."TABLE"."COLUMN".
QString quotedColumn(sqlite3_value* v) {
    QStringList parts = detail::fromSqlite(v).toString().split(u'.');
    for (QString& p : parts)
        p = u'"' + p + u'"';
    return parts.join(u'.');
}

// Takes the value, the precision and the scale in that order. A NULL precision skips the range
// check and a NULL scale skips the rounding.
void fitNumber(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        const auto v = numberOrNull(ctx, argv[0]);
        if (!v)
            return sqlite3_result_null(ctx);
        double n = *v;
        // Rounding comes before the range check because it can add a digit: with precision 5 and
        // scale 2, 999.996 becomes 1000 and is then too large.
        if (sqlite3_value_type(argv[2]) != SQLITE_NULL)
            n = detail::roundNumber(n, sqlite3_value_int(argv[2]));
        if (sqlite3_value_type(argv[1]) != SQLITE_NULL) {
            const int scale =
                sqlite3_value_type(argv[2]) == SQLITE_NULL ? 0 : sqlite3_value_int(argv[2]);
            // Digits allowed before the decimal point: precision 5 and scale 2 leave 3, so the
            // absolute value must stay below 1000. A negative scale widens the range: 3 and -2
            // give 5 digits.
            const int integerDigits = sqlite3_value_int(argv[1]) - scale;
            if (std::fabs(n) >= std::pow(10.0, integerDigits))
                throw ServerError(
                    OraError::PrecisionExceeded,
                    QStringLiteral(
                        "value larger than specified precision allowed for this column"));
        }
        resultNumber(ctx, n);
    });
}

void fitText(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        // Values of other types, NULL included, pass through as they are.
        if (sqlite3_value_type(argv[0]) != SQLITE_TEXT)
            return sqlite3_result_value(ctx, argv[0]);
        const QString s = detail::fromSqlite(argv[0]).toString();
        // Counts code points, so a character stored as two UTF-16 units counts once.
        const qsizetype length = s.toUcs4().size();
        const int maximum = sqlite3_value_int(argv[1]);
        if (length > maximum)
            throw ServerError(OraError::ValueTooLarge,
                              QStringLiteral("value too large for column %1 (actual: %2, "
                                             "maximum: %3)")
                                  .arg(quotedColumn(argv[2]))
                                  .arg(length)
                                  .arg(maximum));
        // Returns the original value, not one rebuilt from `s`. A text exactly as long as the
        // maximum gets here too.
        sqlite3_result_value(ctx, argv[0]);
    });
}

} // namespace

void registerTemporaryStandins(SessionImpl& session) {
    struct Scalar {
        const char* name;
        int arity;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
    };
    // The callbacks index argv without looking at argc, so an arity here must cover the highest
    // index its function reads.
    const Scalar scalars[] = {{"KORVA_NUM_MUL", 2, numMul},
                              {"KORVA_NUM_DIV", 2, numDiv},
                              {"KORVA_FIT_NUMBER", 4, fitNumber},
                              {"KORVA_FIT_TEXT", 3, fitText}};
    for (const Scalar& s : scalars)
        if (const int rc = sqlite3_create_function_v2(session.db, s.name, s.arity,
                                                      SQLITE_UTF8 | SQLITE_DETERMINISTIC, &session,
                                                      s.fn, nullptr, nullptr, nullptr);
            rc != SQLITE_OK)
            session.fail(rc, QString::fromLatin1(s.name));
    // The same function is given as final and as value; together with sumInverse this lets SQLite
    // slide a window frame without summing it afresh.
    for (const auto& [name, final] :
         {std::pair{"KORVA_SUM", &sumValue<false>}, std::pair{"KORVA_AVG", &sumValue<true>}})
        if (const int rc =
                sqlite3_create_window_function(session.db, name, 1, SQLITE_UTF8, &session, sumStep,
                                               final, final, sumInverse, nullptr);
            rc != SQLITE_OK)
            session.fail(rc, QString::fromLatin1(name));
}

} // namespace korva::suitedb
