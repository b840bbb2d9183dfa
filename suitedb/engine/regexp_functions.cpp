// Oracle's regular expression functions on the embedded engine: REGEXP_LIKE, REGEXP_COUNT,
// REGEXP_INSTR, REGEXP_SUBSTR and REGEXP_REPLACE, on PCRE (QRegularExpression), whose
// backtracking matches as Oracle's does (the first alternative that matches, each quantifier
// greedy or lazy on its own).
#include "suitedb/engine/function_support.h"
#include "suitedb/sql/function_rules.h"

#include <QRegularExpression>
#include <memory>

namespace korva::suitedb::functions {

namespace {

/// A compiled pattern with what it was compiled from (QRegularExpression shares its compiled
/// form between copies).
struct CompiledPattern {
    QString pattern, matchParameter;
    QRegularExpression re;
};

/// Oracle's match parameter: i/c case (the last one given wins), n '.' matches a newline,
/// m '^' and '$' at each line, x blanks in the pattern ignored; another letter is ORA-01760.
QRegularExpression::PatternOptions options(const QString& matchParameter) {
    QRegularExpression::PatternOptions o = QRegularExpression::UseUnicodePropertiesOption;
    for (const QChar c : matchParameter) {
        switch (c.unicode()) {
        case 'i':
            o |= QRegularExpression::CaseInsensitiveOption;
            break;
        case 'c':
            o &= ~QRegularExpression::PatternOptions(QRegularExpression::CaseInsensitiveOption);
            break;
        case 'n':
            o |= QRegularExpression::DotMatchesEverythingOption;
            break;
        case 'm':
            o |= QRegularExpression::MultilineOption;
            break;
        case 'x':
            o |= QRegularExpression::ExtendedPatternSyntaxOption;
            break;
        default:
            throw ServerError(OraError::IllegalArgument,
                              QStringLiteral("illegal argument for function"));
        }
    }
    return o;
}

/// A pattern PCRE refuses, as the Oracle error for what is wrong with it.
[[noreturn]] void invalidPattern(const QRegularExpression& re) {
    const int code = sql::regularExpressionError(re.errorString());
    throw ServerError(code, QString::fromUtf8(findOracleError(code)->text));
}

const QRegularExpression& compiled(sqlite3_context* ctx, int patternArg, sqlite3_value** argv,
                                   const QString& matchParameter) {
    const QString pattern = text(ctx, argv[patternArg]);
    auto* kept = static_cast<CompiledPattern*>(sqlite3_get_auxdata(ctx, patternArg));
    if (kept && kept->pattern == pattern && kept->matchParameter == matchParameter)
        return kept->re;
    // The last pattern compiled on this thread: SQLite keeps auxiliary data for a constant
    // pattern only, and a pattern read from a column usually repeats row after row.
    thread_local std::unique_ptr<CompiledPattern> last;
    if (!last || last->pattern != pattern || last->matchParameter != matchParameter) {
        QRegularExpression re(pattern, options(matchParameter));
        if (!re.isValid())
            invalidPattern(re);
        last = std::make_unique<CompiledPattern>(CompiledPattern{pattern, matchParameter, re});
    }
    sqlite3_set_auxdata(ctx, patternArg, new CompiledPattern(*last),
                        [](void* p) { delete static_cast<CompiledPattern*>(p); });
    return last->re;
}

/// The optional argument at `index`, or null when the call has fewer.
sqlite3_value* optional(int argc, sqlite3_value** argv, int index) {
    return index < argc ? argv[index] : nullptr;
}

QString matchParameterOf(sqlite3_context* ctx, sqlite3_value* v) {
    return v && !isNull(v) ? text(ctx, v) : QString();
}

/// A position or occurrence: a whole number from `minimum` on, ORA-01428 below it.
long long counted(sqlite3_context* ctx, sqlite3_value* v, long long fallback, long long minimum) {
    if (!v)
        return fallback;
    const long long n = integer(ctx, v);
    if (n < minimum)
        throw ServerError(OraError::ArgumentOutOfRange,
                          QStringLiteral("argument '%1' is out of range").arg(n));
    return n;
}

/// True when an argument the result depends on is NULL (the source or the pattern, a position
/// or an occurrence given as NULL).
bool nullArgument(int argc, sqlite3_value** argv, std::initializer_list<int> indexes) {
    for (const int i : indexes)
        if (i < argc && isNull(argv[i]))
            return true;
    return false;
}

/// The `occurrence`th match from `position` (1-based), or an invalid match.
QRegularExpressionMatch nthMatch(const QRegularExpression& re, const QString& source,
                                 long long position, long long occurrence) {
    if (position > source.size())
        return {};
    auto it = re.globalMatch(source, static_cast<qsizetype>(position - 1));
    QRegularExpressionMatch m;
    for (long long k = 0; k < occurrence; ++k) {
        if (!it.hasNext())
            return {};
        m = it.next();
    }
    return m;
}

/// Oracle's replacement text: \1 to \9 the subexpressions, \\ a backslash, anything else as
/// written.
QString replacement(const QString& with, const QRegularExpressionMatch& m) {
    QString out;
    for (qsizetype i = 0; i < with.size(); ++i) {
        const QChar c = with[i];
        if (c == u'\\' && i + 1 < with.size()) {
            const QChar next = with[i + 1];
            if (next.isDigit() && next != u'0') {
                out += m.captured(next.digitValue());
                ++i;
                continue;
            }
            if (next == u'\\') {
                out += u'\\';
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace

// REGEXP_LIKE(source, pattern [, match_parameter]): 1, 0, or NULL for a NULL source or pattern.
void regexpLike(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (nullArgument(argc, argv, {0, 1})) {
            sqlite3_result_null(ctx);
            return;
        }
        const QRegularExpression& re =
            compiled(ctx, 1, argv, matchParameterOf(ctx, optional(argc, argv, 2)));
        sqlite3_result_int(ctx, re.match(text(ctx, argv[0])).hasMatch() ? 1 : 0);
    });
}

// REGEXP_COUNT(source, pattern [, position [, match_parameter]]): the matches from position.
void regexpCount(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (nullArgument(argc, argv, {0, 1, 2})) {
            sqlite3_result_null(ctx);
            return;
        }
        const long long position = counted(ctx, optional(argc, argv, 2), 1, 1);
        const QRegularExpression& re =
            compiled(ctx, 1, argv, matchParameterOf(ctx, optional(argc, argv, 3)));
        const QString source = text(ctx, argv[0]);
        long long n = 0;
        if (position <= source.size())
            for (auto it = re.globalMatch(source, static_cast<qsizetype>(position - 1));
                 it.hasNext(); it.next())
                ++n;
        sqlite3_result_int64(ctx, n);
    });
}

// REGEXP_INSTR(source, pattern [, position [, occurrence [, return_option [, match_parameter
// [, subexpression]]]]]): where the match (or its subexpression) starts, or the character after
// it for a return option of 1; 0 when there is none.
void regexpInstr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (nullArgument(argc, argv, {0, 1, 2, 3, 4, 6})) {
            sqlite3_result_null(ctx);
            return;
        }
        const long long position = counted(ctx, optional(argc, argv, 2), 1, 1);
        const long long occurrence = counted(ctx, optional(argc, argv, 3), 1, 1);
        const long long after = counted(ctx, optional(argc, argv, 4), 0, 0);
        const long long group = counted(ctx, optional(argc, argv, 6), 0, 0);
        const QRegularExpression& re =
            compiled(ctx, 1, argv, matchParameterOf(ctx, optional(argc, argv, 5)));
        const auto m = nthMatch(re, text(ctx, argv[0]), position, occurrence);
        if (!m.hasMatch() || group > re.captureCount() || m.capturedStart(int(group)) < 0) {
            sqlite3_result_int(ctx, 0);
            return;
        }
        const qsizetype at = after ? m.capturedEnd(int(group)) : m.capturedStart(int(group));
        sqlite3_result_int64(ctx, at + 1);
    });
}

// REGEXP_SUBSTR(source, pattern [, position [, occurrence [, match_parameter
// [, subexpression]]]]): the match or its subexpression; NULL when there is none.
void regexpSubstr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (nullArgument(argc, argv, {0, 1, 2, 3, 5})) {
            sqlite3_result_null(ctx);
            return;
        }
        const long long position = counted(ctx, optional(argc, argv, 2), 1, 1);
        const long long occurrence = counted(ctx, optional(argc, argv, 3), 1, 1);
        const long long group = counted(ctx, optional(argc, argv, 5), 0, 0);
        const QRegularExpression& re =
            compiled(ctx, 1, argv, matchParameterOf(ctx, optional(argc, argv, 4)));
        const auto m = nthMatch(re, text(ctx, argv[0]), position, occurrence);
        resultText(ctx,
                   m.hasMatch() && group <= re.captureCount() ? m.captured(int(group)) : QString());
    });
}

// REGEXP_REPLACE(source, pattern [, replacement [, position [, occurrence
// [, match_parameter]]]]): every match from position (occurrence 0) or the occurrence-th only;
// no replacement removes them; a NULL pattern leaves the source.
void regexpReplace(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (nullArgument(argc, argv, {0, 3, 4})) {
            sqlite3_result_null(ctx);
            return;
        }
        const QString source = text(ctx, argv[0]);
        if (isNull(argv[1])) {
            resultText(ctx, source);
            return;
        }
        sqlite3_value* withArg = optional(argc, argv, 2);
        const QString with = withArg && !isNull(withArg) ? text(ctx, withArg) : QString();
        const long long position = counted(ctx, optional(argc, argv, 3), 1, 1);
        const long long occurrence = counted(ctx, optional(argc, argv, 4), 0, 0);
        const QRegularExpression& re =
            compiled(ctx, 1, argv, matchParameterOf(ctx, optional(argc, argv, 5)));
        if (position > source.size()) {
            resultText(ctx, source);
            return;
        }
        QString out = source.left(static_cast<qsizetype>(position - 1));
        qsizetype copied = out.size();
        long long seen = 0;
        for (auto it = re.globalMatch(source, copied); it.hasNext();) {
            const auto m = it.next();
            if (occurrence != 0 && ++seen != occurrence)
                continue;
            out += source.mid(copied, m.capturedStart() - copied) + replacement(with, m);
            copied = m.capturedEnd();
            if (occurrence != 0)
                break;
        }
        out += source.mid(copied);
        resultText(ctx, out);
    });
}

} // namespace korva::suitedb::functions
