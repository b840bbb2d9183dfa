// The Oracle built-in functions that SQLite lacks or runs with another meaning.
#include "suitedb/engine/number_functions.h"
#include "suitedb/engine/oracle_values.h"
#include "suitedb/engine/server_error.h"
#include "suitedb/engine/session_impl.h"
#include "suitedb/engine/sql_values.h"

#include <QDate>
#include <cmath>

namespace korva::suitedb {

namespace {

using detail::fromSqlite;

SessionImpl& sessionOf(sqlite3_context* ctx) {
    return *static_cast<SessionImpl*>(sqlite3_user_data(ctx));
}

// Runs a function body; a ServerError becomes the statement's error, rethrown after the step.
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

bool anyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    return false;
}

double number(sqlite3_context* ctx, sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_INTEGER || sqlite3_value_type(v) == SQLITE_FLOAT)
        return sqlite3_value_double(v);
    return *sessionOf(ctx).owner->toNumber(fromSqlite(v));
}

QString text(sqlite3_context* ctx, sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_INTEGER || sqlite3_value_type(v) == SQLITE_FLOAT)
        return detail::numberText(sqlite3_value_double(v), sessionOf(ctx).nls.decimalSeparator);
    return fromSqlite(v).toString();
}

// A DATE argument: the storage form, or text in the session's date format.
std::optional<rtl::DateTime> dateArg(sqlite3_context* ctx, sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_TEXT) {
        const QString s = fromSqlite(v).toString();
        if (auto d = detail::parseStorageText(s))
            return d;
    }
    return sessionOf(ctx).owner->toDate(fromSqlite(v));
}

bool isDateText(sqlite3_value* v) {
    return sqlite3_value_type(v) == SQLITE_TEXT && detail::isStorageText(fromSqlite(v).toString());
}

void resultDate(sqlite3_context* ctx, const rtl::DateTime& d) {
    sqlite3_result_text(ctx, detail::storageText(d).toUtf8().constData(), -1, SQLITE_TRANSIENT);
}

void resultText(sqlite3_context* ctx, const QString& s) {
    if (s.isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray utf8 = s.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

void resultNumber(sqlite3_context* ctx, double v) {
    const double n = detail::normalize(v);
    if (std::fabs(n) < 9e15 && n == std::trunc(n))
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(n));
    else
        sqlite3_result_double(ctx, n);
}

rtl::DateTime dayOf(const rtl::DateTime& d) {
    const QDate q = d.date();
    return rtl::DateTime::fromDate(q.year(), q.month(), q.day());
}

void fnRound(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool round) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) {
            sqlite3_result_null(ctx);
            return;
        }
        if (isDateText(argv[0])) {
            // ROUND/TRUNC of a date: to the day (only the default format).
            if (argc > 1)
                throw ServerError(
                    ora::Unimplemented,
                    QStringLiteral("unimplemented feature: ROUND/TRUNC of a date with a format"));
            const rtl::DateTime d = *dateArg(ctx, argv[0]);
            rtl::DateTime day = dayOf(d);
            if (round && d.secondOfDay() >= 43200)
                day = rtl::DateTime::fromDays(day.days() + 1);
            resultDate(ctx, day);
            return;
        }
        detail::roundOrTruncNumber(ctx, argc, argv, round);
    });
}

void fnSubstr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) {
            sqlite3_result_null(ctx);
            return;
        }
        const QList<uint> chars = text(ctx, argv[0]).toUcs4();
        const long long len = chars.size();
        long long start = static_cast<long long>(std::trunc(number(ctx, argv[1])));
        if (start == 0)
            start = 1; // Oracle: 0 counts as 1
        if (start < 0)
            start = len + start + 1; // from the end
        if (start < 1 || start > len) {
            sqlite3_result_null(ctx);
            return;
        }
        long long count = len - start + 1;
        if (argc > 2) {
            const double c = number(ctx, argv[2]);
            if (c < 1) {
                sqlite3_result_null(ctx);
                return;
            }
            count = std::min(count, static_cast<long long>(std::trunc(c)));
        }
        const QList<uint> part =
            chars.mid(static_cast<qsizetype>(start - 1), static_cast<qsizetype>(count));
        resultText(ctx, QString::fromUcs4(reinterpret_cast<const char32_t*>(part.constData()),
                                          part.size()));
    });
}

void fnInstr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) {
            sqlite3_result_null(ctx);
            return;
        }
        const QString s = text(ctx, argv[0]);
        const QString sub = text(ctx, argv[1]);
        const long long pos = argc > 2 ? static_cast<long long>(number(ctx, argv[2])) : 1;
        const long long occurrence = argc > 3 ? static_cast<long long>(number(ctx, argv[3])) : 1;
        if (pos < 1 || occurrence < 1)
            throw ServerError(
                ora::Unimplemented,
                QStringLiteral("unimplemented feature: INSTR with a negative position"));
        qsizetype at = static_cast<qsizetype>(pos - 1);
        for (long long k = 0; k < occurrence; ++k) {
            at = s.indexOf(sub, at);
            if (at < 0)
                break;
            if (k + 1 < occurrence)
                ++at;
        }
        sqlite3_result_int64(ctx, at < 0 ? 0 : at + 1);
    });
}

void fnCase(sqlite3_context* ctx, sqlite3_value** argv, bool upper) {
    guarded(ctx, [&] {
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
        const QString s = text(ctx, argv[0]);
        resultText(ctx, upper ? s.toUpper() : s.toLower());
    });
}

void fnToChar(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
        SessionImpl& s = sessionOf(ctx);
        if (isDateText(argv[0])) {
            const QString model = argc > 1 ? text(ctx, argv[1]) : s.nls.dateFormat;
            resultText(ctx, detail::formatDate(*dateArg(ctx, argv[0]), model));
            return;
        }
        if (argc > 1)
            throw ServerError(
                ora::Unimplemented,
                QStringLiteral("unimplemented feature: TO_CHAR of a number with a format"));
        resultText(ctx, text(ctx, argv[0]));
    });
}

void fnToDate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
        if (argc > 1) {
            const QString value = text(ctx, argv[0]);
            if (auto d = detail::parseDate(value, text(ctx, argv[1])))
                resultDate(ctx, *d);
            else
                throw ServerError(ora::DateFormat,
                                  QStringLiteral("literal does not match format string"));
            return;
        }
        resultDate(ctx, *dateArg(ctx, argv[0]));
    });
}

void fnAddMonths(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) {
            sqlite3_result_null(ctx);
            return;
        }
        const rtl::DateTime d = *dateArg(ctx, argv[0]);
        const int months = static_cast<int>(std::trunc(number(ctx, argv[1])));
        const QDate q = d.date();
        QDate target = QDate(q.year(), q.month(), 1).addMonths(months);
        // Oracle: the last day of a month goes to the last day of the target month.
        const int day = q.day() == q.daysInMonth() ? target.daysInMonth()
                                                   : std::min(q.day(), target.daysInMonth());
        target = QDate(target.year(), target.month(), day);
        resultDate(ctx, rtl::DateTime::fromDays(rtl::DateTime::fromQDate(target).days() +
                                                d.secondOfDay() / 86400.0));
    });
}

void fnLastDay(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) {
            sqlite3_result_null(ctx);
            return;
        }
        const rtl::DateTime d = *dateArg(ctx, argv[0]);
        const QDate q = d.date();
        const QDate last(q.year(), q.month(), q.daysInMonth());
        resultDate(ctx, rtl::DateTime::fromDays(rtl::DateTime::fromQDate(last).days() +
                                                d.secondOfDay() / 86400.0));
    });
}

void fnMod(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) {
            sqlite3_result_null(ctx);
            return;
        }
        const double a = number(ctx, argv[0]);
        const double b = number(ctx, argv[1]);
        resultNumber(ctx, b == 0 ? a : a - b * std::trunc(detail::normalize(a / b)));
    });
}

void fnSysdate(sqlite3_context* ctx, int, sqlite3_value**) {
    guarded(ctx, [&] { resultDate(ctx, sessionOf(ctx).owner->sysdate()); });
}

// '+' and '-' of the translated statements: NUMBER arithmetic, or date + n, n + date,
// date - n and date - date (days between, with the fraction of a day), as Oracle does.
void fnDateArith(sqlite3_context* ctx, sqlite3_value** argv, bool add) {
    guarded(ctx, [&] {
        const int ta = sqlite3_value_type(argv[0]);
        const int tb = sqlite3_value_type(argv[1]);
        if (ta == SQLITE_NULL || tb == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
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
        if (!aDate && !bDate) {
            detail::addOrSubtractNumbers(ctx, argv[0], argv[1], add);
            return;
        }
        if (aDate && bDate) {
            if (add)
                throw ServerError(975, QStringLiteral("date + date not allowed"));
            resultNumber(ctx, dateArg(ctx, argv[0])->days() - dateArg(ctx, argv[1])->days());
            return;
        }
        if (!aDate && !add)
            throw ServerError(932,
                              QStringLiteral("inconsistent datatypes: expected NUMBER got DATE"));
        const rtl::DateTime d = *dateArg(ctx, argv[aDate ? 0 : 1]);
        const double n = number(ctx, argv[aDate ? 1 : 0]);
        resultDate(ctx, rtl::DateTime::fromDays(d.days() + (add ? n : -n)));
    });
}

struct Builtin {
    const char* name;
    int arity;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
};

const Builtin kBuiltins[] = {
    {"KORVA_ROUND", 1,
     [](sqlite3_context* c, int n, sqlite3_value** v) { fnRound(c, n, v, true); }},
    {"KORVA_ROUND", 2,
     [](sqlite3_context* c, int n, sqlite3_value** v) { fnRound(c, n, v, true); }},
    {"KORVA_TRUNC", 1,
     [](sqlite3_context* c, int n, sqlite3_value** v) { fnRound(c, n, v, false); }},
    {"KORVA_TRUNC", 2,
     [](sqlite3_context* c, int n, sqlite3_value** v) { fnRound(c, n, v, false); }},
    {"KORVA_SUBSTR", 2, fnSubstr},
    {"KORVA_SUBSTR", 3, fnSubstr},
    {"KORVA_INSTR", 2, fnInstr},
    {"KORVA_INSTR", 3, fnInstr},
    {"KORVA_INSTR", 4, fnInstr},
    {"KORVA_UPPER", 1, [](sqlite3_context* c, int, sqlite3_value** v) { fnCase(c, v, true); }},
    {"KORVA_LOWER", 1, [](sqlite3_context* c, int, sqlite3_value** v) { fnCase(c, v, false); }},
    {"KORVA_TO_CHAR", 1, fnToChar},
    {"KORVA_TO_CHAR", 2, fnToChar},
    {"KORVA_TO_DATE", 1, fnToDate},
    {"KORVA_TO_DATE", 2, fnToDate},
    {"KORVA_ADD_MONTHS", 2, fnAddMonths},
    {"KORVA_LAST_DAY", 1, fnLastDay},
    {"KORVA_MOD", 2, fnMod},
    {"KORVA_SYSDATE", 0, fnSysdate},
    {"KORVA_DATE_ADD", 2,
     [](sqlite3_context* c, int, sqlite3_value** v) { fnDateArith(c, v, true); }},
    {"KORVA_DATE_SUB", 2,
     [](sqlite3_context* c, int, sqlite3_value** v) { fnDateArith(c, v, false); }},
};

} // namespace

void SessionImpl::registerBuiltins() {
    for (const Builtin& b : kBuiltins) {
        const int flags =
            SQLITE_UTF8 | (b.name == std::string_view("KORVA_SYSDATE") ? 0 : SQLITE_DETERMINISTIC);
        const int rc = sqlite3_create_function_v2(db, b.name, b.arity, flags, this, b.fn, nullptr,
                                                  nullptr, nullptr);
        if (rc != SQLITE_OK)
            fail(rc, QString::fromLatin1(b.name));
    }
    registerNumberFunctions(*this);
}

} // namespace korva::suitedb
