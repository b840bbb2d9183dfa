// LISTAGG ... WITHIN GROUP (ORDER BY ...) as the aggregate KORVA_LISTAGG, and an aggregate's
// KEEP (DENSE_RANK FIRST|LAST ORDER BY ...) as KORVA_KEEP.
#include "suitedb/engine/decimal.h"
#include "suitedb/engine/format_models.h"
#include "suitedb/engine/function_support.h"
#include "suitedb/engine/number_functions.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

namespace korva::suitedb::functions {

namespace {

struct Key {
    int type = SQLITE_NULL;
    sqlite3_int64 integer = 0; // an INTEGER's value, which a double may not hold
    double number = 0;
    QString text;
};

struct Item {
    QString value;
    std::vector<Key> keys;
};

struct ListState {
    bool started = false;
    QString separator;
    QString directions;     // two letters per key: A/D, then F/L for where NULLs go
    std::deque<Item> items; // in the order the rows came, so a window drops the oldest first
};

// -1, 0 or 1 for a before, with or after b, NULLs aside.
int compareKeys(const Key& a, const Key& b) {
    const bool an = a.type == SQLITE_INTEGER || a.type == SQLITE_FLOAT;
    const bool bn = b.type == SQLITE_INTEGER || b.type == SQLITE_FLOAT;
    if (an != bn)
        return an ? -1 : 1;
    if (an && a.type == SQLITE_INTEGER && b.type == SQLITE_INTEGER)
        return a.integer < b.integer ? -1 : a.integer > b.integer ? 1 : 0;
    if (an)
        return a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
    const int c = QString::compare(a.text, b.text, Qt::CaseSensitive);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// -1, 0 or 1 for keys a before, tied with or after b, each key in its direction with its
// NULLs first or last.
int compareRows(const std::vector<Key>& a, const std::vector<Key>& b, const QString& dir) {
    for (std::size_t k = 0; k < a.size() && k < b.size(); ++k) {
        const bool descending = dir[static_cast<qsizetype>(2 * k)] == u'D';
        const bool nullsFirst = dir[static_cast<qsizetype>(2 * k + 1)] == u'F';
        const bool an = a[k].type == SQLITE_NULL;
        const bool bn = b[k].type == SQLITE_NULL;
        if (an || bn) {
            if (an == bn)
                continue;
            return an == nullsFirst ? -1 : 1;
        }
        const int c = compareKeys(a[k], b[k]);
        if (c != 0)
            return descending ? -c : c;
    }
    return 0;
}

Key keyOf(sqlite3_value* v) {
    Key k;
    k.type = sqlite3_value_type(v);
    if (k.type == SQLITE_INTEGER)
        k.integer = sqlite3_value_int64(v);
    if (k.type == SQLITE_INTEGER || k.type == SQLITE_FLOAT)
        k.number = sqlite3_value_double(v);
    else if (k.type != SQLITE_NULL)
        k.text = detail::fromSqlite(v).toString();
    return k;
}

ListState** slotOf(sqlite3_context* ctx, bool create) {
    return static_cast<ListState**>(
        sqlite3_aggregate_context(ctx, create ? static_cast<int>(sizeof(ListState*)) : 0));
}

bool validDirections(const QString& d, int keys) {
    if (d.size() != 2 * keys)
        return false;
    for (qsizetype i = 0; i < d.size(); i += 2)
        if ((d[i] != u'A' && d[i] != u'D') || (d[i + 1] != u'F' && d[i + 1] != u'L'))
            return false;
    return true;
}

} // namespace

void listaggStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        ListState** slot = slotOf(ctx, true);
        if (!slot)
            return sqlite3_result_error_nomem(ctx);
        if (!*slot)
            *slot = new ListState; // owned by the slot until listaggFinal
        ListState* state = *slot;
        if (!state->started) {
            state->started = true;
            if (argc < 3)
                throw ServerError(OraError::InvalidArgumentCount,
                                  sql::functionErrorText(OraError::InvalidArgumentCount));
            state->separator = isNull(argv[1]) ? QString() : text(ctx, argv[1]);
            state->directions = isNull(argv[2]) ? QString() : text(ctx, argv[2]).toUpper();
            if (!validDirections(state->directions, argc - 3))
                throw ServerError(OraError::InvalidArgumentCount,
                                  sql::functionErrorText(OraError::InvalidArgumentCount));
        }
        if (isNull(argv[0]))
            return;
        Item item;
        if (isDateText(argv[0])) {
            const NlsSettings& nls = sessionOf(ctx).nls;
            const detail::DateLanguage* language = detail::dateLanguage(nls.dateLanguage);
            item.value = detail::formatDateModel(
                *dateArg(ctx, argv[0]), nls.dateFormat,
                language ? *language : *detail::dateLanguage(QStringLiteral("AMERICAN")));
        } else {
            item.value = text(ctx, argv[0]);
        }
        for (int i = 3; i < argc; ++i)
            item.keys.push_back(keyOf(argv[i]));
        state->items.push_back(std::move(item));
    });
}

namespace {

// The items ordered by their keys, joined; ORA-01489 past 4000 bytes; NULL when there are none.
void resultList(sqlite3_context* ctx, const ListState* state) {
    if (!state || state->items.empty())
        return sqlite3_result_null(ctx);
    std::vector<const Item*> order;
    order.reserve(state->items.size());
    for (const Item& item : state->items)
        order.push_back(&item);
    std::stable_sort(order.begin(), order.end(), [&](const Item* a, const Item* b) {
        return compareRows(a->keys, b->keys, state->directions) < 0;
    });
    QString out;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i > 0)
            out += state->separator;
        out += order[i]->value;
    }
    if (out.toUtf8().size() > 4000)
        throw ServerError(OraError::ResultTooLong, sql::functionErrorText(OraError::ResultTooLong));
    resultText(ctx, out);
}

} // namespace

void listaggFinal(sqlite3_context* ctx) {
    ListState** slot = slotOf(ctx, false);
    std::unique_ptr<ListState> state(slot ? *slot : nullptr);
    if (slot)
        *slot = nullptr;
    guarded(ctx, [&] { resultList(ctx, state.get()); });
}

void listaggValue(sqlite3_context* ctx) {
    ListState** slot = slotOf(ctx, false);
    guarded(ctx, [&] { resultList(ctx, slot ? *slot : nullptr); });
}

// A row leaves the window: the oldest item goes, unless the row added none (a NULL value).
void listaggInverse(sqlite3_context* ctx, int, sqlite3_value** argv) {
    ListState** slot = slotOf(ctx, false);
    if (slot && *slot && !isNull(argv[0]) && !(*slot)->items.empty())
        (*slot)->items.pop_front();
}

// ---- KEEP

namespace {

// The rows that rank first by the keys so far, and the aggregate of their values.
struct KeepState {
    bool started = false;
    QString function; // MIN, MAX, SUM, AVG, COUNT, or COUNT* for COUNT(*)
    QString directions;
    bool any = false; // a row kept
    std::vector<Key> best;
    sqlite3_value* extreme = nullptr; // MIN, MAX: the value so far
    detail::Decimal sum;
    long long count = 0; // values (rows for COUNT*) kept

    ~KeepState() { sqlite3_value_free(extreme); }
    void restart() {
        sqlite3_value_free(extreme);
        extreme = nullptr;
        sum = detail::Decimal();
        count = 0;
    }
};

KeepState** keepSlot(sqlite3_context* ctx, bool create) {
    return static_cast<KeepState**>(
        sqlite3_aggregate_context(ctx, create ? static_cast<int>(sizeof(KeepState*)) : 0));
}

void keepValue(sqlite3_context* ctx, KeepState& s, sqlite3_value* v) {
    if (s.function == QLatin1String("COUNT*")) {
        ++s.count;
        return;
    }
    if (isNull(v))
        return;
    ++s.count;
    if (s.function == QLatin1String("SUM") || s.function == QLatin1String("AVG")) {
        s.sum += detail::numberArg(ctx, v);
        return;
    }
    if (s.function == QLatin1String("COUNT"))
        return;
    const int c = s.extreme ? compareKeys(keyOf(v), keyOf(s.extreme)) : 0;
    if (!s.extreme || (s.function == QLatin1String("MIN") ? c < 0 : c > 0)) {
        sqlite3_value_free(s.extreme);
        s.extreme = sqlite3_value_dup(v);
    }
}

} // namespace

// KORVA_KEEP(function, directions, value, key...): the directions are two letters a key (A/D,
// then F/L for NULLs) in the order whose first rank is kept (LAST reversed by the emitter).
void keepStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        KeepState** slot = keepSlot(ctx, true);
        if (!slot)
            return sqlite3_result_error_nomem(ctx);
        if (!*slot)
            *slot = new KeepState; // owned by the slot until keepFinal
        KeepState& s = **slot;
        if (!s.started) {
            s.started = true;
            if (argc < 4)
                throw ServerError(OraError::InvalidArgumentCount,
                                  sql::functionErrorText(OraError::InvalidArgumentCount));
            s.function = text(ctx, argv[0]).toUpper();
            s.directions = isNull(argv[1]) ? QString() : text(ctx, argv[1]).toUpper();
            if (!validDirections(s.directions, argc - 3))
                throw ServerError(OraError::InvalidArgumentCount,
                                  sql::functionErrorText(OraError::InvalidArgumentCount));
        }
        std::vector<Key> keys;
        for (int i = 3; i < argc; ++i)
            keys.push_back(keyOf(argv[i]));
        const int c = s.any ? compareRows(keys, s.best, s.directions) : -1;
        if (c > 0)
            return;
        if (c < 0) {
            s.restart();
            s.best = std::move(keys);
            s.any = true;
        }
        keepValue(ctx, s, argv[2]);
    });
}

namespace {

void resultKept(sqlite3_context* ctx, const KeepState* state) {
    // No row at all: NULL (the emitter makes a COUNT of none 0); no value kept: NULL but for
    // COUNT.
    const bool counting = state && state->function.startsWith(QLatin1String("COUNT"));
    if (!state || (state->count == 0 && !counting)) {
        sqlite3_result_null(ctx);
        return;
    }
    if (counting)
        sqlite3_result_int64(ctx, state->count);
    else if (state->function == QLatin1String("SUM"))
        detail::resultDecimal(ctx, state->sum);
    else if (state->function == QLatin1String("AVG"))
        detail::resultDecimal(ctx, state->sum.dividedBy(detail::Decimal::fromInt64(state->count)));
    else
        sqlite3_result_value(ctx, state->extreme);
}

} // namespace

void keepFinal(sqlite3_context* ctx) {
    KeepState** slot = keepSlot(ctx, false);
    std::unique_ptr<KeepState> state(slot ? *slot : nullptr);
    if (slot)
        *slot = nullptr;
    guarded(ctx, [&] { resultKept(ctx, state.get()); });
}

void keepCurrent(sqlite3_context* ctx) {
    KeepState** slot = keepSlot(ctx, false);
    guarded(ctx, [&] { resultKept(ctx, slot ? *slot : nullptr); });
}

// KEEP's OVER holds a whole partition, so no row ever leaves its window.
void keepInverse(sqlite3_context* ctx, int, sqlite3_value**) {
    guarded(ctx, [] {
        throw ServerError(OraError::Unimplemented,
                          QStringLiteral("unimplemented feature: KEEP over a moving window"));
    });
}

} // namespace korva::suitedb::functions
