// Oracle's exact NUMBER on SQLite: arithmetic, SUM/AVG, ROUND/TRUNC, the fitting of written values.
#include "suitedb/engine/number_functions.h"

#include "suitedb/engine/decimal.h"
#include "suitedb/engine/function_support.h"
#include "suitedb/sql/oracle_errors.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <string_view>

namespace korva::suitedb {

namespace {

using detail::Decimal;
using detail::numberArg;
using detail::oracleNumberText;
using detail::resultDecimal;

using functions::anyNull;
using functions::guarded;
using functions::isNull;
using functions::sessionOf;

// The view points into memory SQLite owns and lasts only as long as the value is neither converted
// nor released. The text is read before the byte count, because reading it may convert the value.
// A NULL gives an empty view.
std::string_view textOf(sqlite3_value* v) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_value_bytes(v)))
             : std::string_view();
}

[[noreturn]] void invalidNumber() {
    throw ServerError(OraError::InvalidNumber, QStringLiteral("invalid number"));
}

[[noreturn]] void numericOverflow() {
    throw ServerError(OraError::NumericOverflow, QStringLiteral("numeric overflow"));
}

[[noreturn]] void notANumber(const char* got) {
    throw ServerError(
        OraError::InconsistentDatatypes,
        QStringLiteral("inconsistent datatypes: expected NUMBER got %1").arg(QLatin1String(got)));
}

// A count of places or digits: the integer part, held to a range every use survives.
int placesArg(sqlite3_context* ctx, sqlite3_value* v) {
    // Clamping happens on 64 bits, before the narrowing to int: 5000000000 becomes 100000 instead
    // of wrapping round.
    if (sqlite3_value_type(v) == SQLITE_INTEGER)
        return static_cast<int>(std::clamp<sqlite3_int64>(sqlite3_value_int64(v), -100000, 100000));
    // The fraction is cut toward zero, so 2.9 gives 2 and -2.9 gives -2. The clamp has to precede
    // the cast, since converting a double outside int's range is undefined.
    const double d = numberArg(ctx, v).truncated(0).toDouble();
    return static_cast<int>(std::clamp(d, -100000.0, 100000.0));
}

using detail::NumberResult;
// __extension__ keeps pedantic builds from warning about the non-standard 128-bit type.
__extension__ typedef __int128 DecimalBits;

// The whole-number operations of NUMBER, on every digit.
Decimal absolute(const Decimal& d) {
    return d.sign() < 0 ? -d : d;
}

Decimal signum(const Decimal& d) {
    return Decimal::fromInt64(d.sign());
}

// Truncation moves toward zero, which is already the floor for positive values. A negative value
// with a fraction needs one less: -2.5 truncates to -2 and gives -3, while -2 stays -2.
Decimal floorOf(const Decimal& d) {
    const Decimal whole = d.truncated(0);
    return d.sign() < 0 && whole.compare(d) != 0 ? whole - Decimal::fromInt64(1) : whole;
}

// The mirror of floorOf: 2.1 truncates to 2 and gives 3, while -2.5 truncates to -2, which is
// already the ceiling.
Decimal ceilOf(const Decimal& d) {
    const Decimal whole = d.truncated(0);
    return d.sign() > 0 && whole.compare(d) != 0 ? whole + Decimal::fromInt64(1) : whole;
}

// The operator is wrapped in a named function because fnBinary takes its operation as a function
// pointer template argument.
Decimal product(const Decimal& a, const Decimal& b) {
    return a * b;
}

void refuseZeroDivisor(const Decimal& b) {
    if (b.isZero())
        throw ServerError(OraError::DivisorIsZero, QStringLiteral("divisor is equal to zero"));
}

Decimal quotient(const Decimal& a, const Decimal& b) {
    // The check comes first so that a zero divisor raises Oracle's own error and never reaches the
    // division.
    refuseZeroDivisor(b);
    return a.dividedBy(b);
}

// MOD(a, b) takes the dividend's sign; MOD(a, 0) is a.
Decimal modulo(const Decimal& a, const Decimal& b) {
    return b.isZero() ? a : a.remainder(b);
}

// REMAINDER(a, b): a - b x N, N the whole number nearest a / b (on a tie the even one).
Decimal nearestRemainder(const Decimal& a, const Decimal& b) {
    refuseZeroDivisor(b);
    // This remainder has the sign of a, and it is corrected below when the truncated N is not the
    // nearest one.
    Decimal r = a.remainder(b); // N = TRUNC(a / b)
    const Decimal size = absolute(b);
    // Doubling the remainder and comparing it with |b| finds the nearer multiple without a
    // division. For 11 and 4, r is 3 and 6 > 4, so r becomes 3 - 4 = -1, with N = 3.
    const int half = (absolute(r) + absolute(r)).compare(size);
    // On a tie (a - r) / b is N itself, and only an odd N moves. For 10 and 4, r is 2 and N is 2,
    // so 2 stays; for 6 and 4, N is 1, so the result is 2 - 4 = -2.
    if (half > 0 || (half == 0 && !(a - r).dividedBy(b).remainder(Decimal::fromInt64(2)).isZero()))
        r = r.sign() < 0 ? r + size : r - size; // N one further from zero
    return r;
}

// A NUMBER function of one or two NUMBERs, NULL for a NULL argument.
template <Decimal (*op)(const Decimal&), NumberResult form>
void fnUnary(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // The body runs inside guarded() because a C++ exception must not travel through SQLite's C
    // frames. NULL is tested first, as numberArg() would refuse it as an invalid number.
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) {
            sqlite3_result_null(ctx);
            return;
        }
        resultDecimal(ctx, op(numberArg(ctx, argv[0])), form);
    });
}

// The operation and the result form are template arguments, so every instance has the plain
// signature SQLite calls. The user data slot stays free for the session pointer that sessionOf()
// reads.
template <Decimal (*op)(const Decimal&, const Decimal&), NumberResult form>
void fnBinary(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) {
            sqlite3_result_null(ctx);
            return;
        }
        resultDecimal(ctx, op(numberArg(ctx, argv[0]), numberArg(ctx, argv[1])), form);
    });
}

// BITAND's operands: truncated to whole numbers, as two's complement integers of 128 bits.
DecimalBits bitsOf(const Decimal& d) {
    // The number is taken apart through its decimal text; only the digits after an optional minus
    // sign are read.
    const std::string digits = d.truncated(0).toString();
    const bool negative = digits.front() == '-';
    DecimalBits v = 0;
    // Negative numbers are built downward, -12 as -1 and then -10 - 2, because the lowest 128-bit
    // value has no positive counterpart. Each multiplication and addition is checked, so an
    // operand that does not fit raises the range error.
    for (std::size_t i = negative ? 1 : 0; i < digits.size(); ++i)
        if (__builtin_mul_overflow(v, 10, &v) ||
            __builtin_add_overflow(v, negative ? -(digits[i] - '0') : digits[i] - '0', &v))
            throw ServerError(OraError::ArgumentOutOfRange,
                              sql::functionErrorText(OraError::ArgumentOutOfRange,
                                                     QString::fromStdString(digits)));
    return v;
}

Decimal fromBits(DecimalBits v) {
    __extension__ typedef unsigned __int128 UnsignedBits;
    // The sign is removed in unsigned arithmetic, where negating even the lowest value is well
    // defined.
    UnsignedBits u = v < 0 ? UnsignedBits(0) - static_cast<UnsignedBits>(v) : v;
    std::string digits;
    // The digits come out last first and are put in front. The loop body runs at least once, so 0
    // gives "0" and not an empty text.
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(u % 10)));
        u /= 10;
    } while (u != 0);
    // The parse result is used unchecked because the text is always an optional minus and at most
    // 39 digits.
    return *Decimal::parse((v < 0 ? "-" : "") + digits);
}

// BITAND(a, b): the bits both have.
template <NumberResult form> void fnBitand(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // Two's complement makes negative operands work bit by bit: -1 has every bit set, so
    // BITAND(-1, 5) is 5, and BITAND(6, 3) is 2. The result of the AND always fits in 128 bits
    // again.
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) {
            sqlite3_result_null(ctx);
            return;
        }
        resultDecimal(
            ctx, fromBits(bitsOf(numberArg(ctx, argv[0])) & bitsOf(numberArg(ctx, argv[1]))), form);
    });
}

// base^exponent for a whole exponent and |base| neither 0 nor 1, by squaring: every digit up
// to NUMBER's 40. A value that passes twice NUMBER's range on the way can only end beyond it,
// or so close to 0 that it is 0.
Decimal wholePower(Decimal base, const Decimal& exponent) {
    const int sign = exponent.sign();
    // True when the result moves away from zero: |base| above 1 with a positive exponent, or below
    // 1 with a negative one, such as 0.5 to the power of -2. It decides whether leaving the range
    // means overflow or zero.
    const bool growing = (absolute(base).compare(Decimal::fromInt64(1)) > 0) == (sign > 0);
    const auto n = exponent.toInt64();
    // The lowest 64-bit value is handled with the exponents that do not fit, because negating it
    // below would overflow.
    if (!n || *n == std::numeric_limits<std::int64_t>::min()) {
        if (growing)
            numericOverflow();
        return {};
    }
    auto bits = static_cast<std::uint64_t>(sign < 0 ? -*n : *n);
    Decimal result = Decimal::fromInt64(1);
    // Each bit of the exponent, lowest first, says whether the current square belongs in the
    // result. For 3 to the power of 5 (binary 101), result becomes 3, base goes to 9 and then 81,
    // and the last bit gives 3 * 81 = 243.
    while (bits != 0) {
        if (bits & 1)
            result = result * base;
        bits >>= 1;
        // After the last bit no square is needed. Computing it anyway could push base past the
        // limit below and report an overflow for a result that fits.
        if (bits != 0)
            base = base * base;
        if (std::abs(result.magnitude()) > 2 * detail::kNumberMagnitude ||
            std::abs(base.magnitude()) > 2 * detail::kNumberMagnitude) {
            // The loop works with the positive exponent and the inversion comes later, so the
            // direction seen here can be the opposite of the final one. 0.5 with a negative
            // exponent shrinks in the loop, yet its result grows; that is why growing is asked and
            // not the size of the value.
            if (growing)
                numericOverflow();
            return {};
        }
    }
    // A negative exponent inverts the finished power: 2 to the power of -3 is 1 / 8 = 0.125.
    if (sign < 0)
        result = Decimal::fromInt64(1).dividedBy(result);
    // The loop tolerates values up to twice the range, so the final result still needs its own
    // test.
    if (result.magnitude() >= detail::kNumberMagnitude)
        numericOverflow();
    return result;
}

// POWER(n, m): a negative n takes only a whole m (ORA-01428), and the result must be a NUMBER.
// A whole m multiplies n out exactly; any other goes through binary floating point, as its
// result has no end in decimal anyway.
template <NumberResult form> void fnPower(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) {
            sqlite3_result_null(ctx);
            return;
        }
        const Decimal base = numberArg(ctx, argv[0]);
        const Decimal exponent = numberArg(ctx, argv[1]);
        const bool whole = exponent.truncated(0).compare(exponent) == 0;
        // Zero with a negative exponent would be a division by zero and gets the same error as a
        // negative base with a fractional exponent.
        if ((base.sign() < 0 && !whole) || (base.isZero() && exponent.sign() < 0))
            throw ServerError(
                OraError::ArgumentOutOfRange,
                sql::functionErrorText(OraError::ArgumentOutOfRange,
                                       QString::fromStdString(oracleNumberText(base, u'.'))));
        const Decimal one = Decimal::fromInt64(1);
        // The order of these shortcuts matters. A zero exponent is tested before a zero base, so
        // POWER(0, 0) is 1, and together with the test for -1 they ensure wholePower() never gets
        // a base of 0, 1 or -1.
        if (exponent.isZero() || base.compare(one) == 0)
            return resultDecimal(ctx, one, form);
        if (base.isZero())
            return resultDecimal(ctx, base, form);
        if (base.compare(-one) == 0) // whole: an odd m keeps the sign
            return resultDecimal(
                ctx, exponent.remainder(Decimal::fromInt64(2)).isZero() ? one : -one, form);
        if (whole)
            return resultDecimal(ctx, wholePower(base, exponent), form);
        // Only fractional exponents with a positive base arrive here. resultNumber() checks the
        // range and returns a whole result as an INTEGER.
        functions::resultNumber(ctx, std::pow(base.toDouble(), exponent.toDouble()));
    });
}

void fnExp(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) {
            sqlite3_result_null(ctx);
            return;
        }
        // The exponential is computed in binary floating point for the same reason as a fractional
        // power, and resultNumber() raises the overflow error when it is too large.
        functions::resultNumber(ctx, std::exp(numberArg(ctx, argv[0]).toDouble()));
    });
}

// All conversion happens in numberArg(), including the session's decimal separator and the errors
// for unreadable text. This function adds only the NULL case and the choice of form.
template <NumberResult form> void fnToNumber(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (isNull(argv[0]))
            sqlite3_result_null(ctx);
        else
            resultDecimal(ctx, numberArg(ctx, argv[0]), form);
    });
}

// KORVA_FIT_NUMBER(value, precision, scale, 'S.T.C'): a value written into NUMBER(p,s).
void fnFitNumber(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (isNull(argv[0])) {
            sqlite3_result_null(ctx);
            return;
        }
        Decimal d = numberArg(ctx, argv[0]);
        const bool hasPrecision = !isNull(argv[1]);
        const bool hasScale = !isNull(argv[2]);
        // NUMBER(p) has scale 0; NUMBER has neither and keeps every digit.
        const int scale = hasScale ? placesArg(ctx, argv[2]) : 0;
        // Rounding comes before the precision test because it can carry into a new digit. In
        // NUMBER(3,2), 9.996 becomes 10.00, which is not below 10^(3-2), and is refused; 9.994
        // becomes 9.99 and fits.
        if (hasScale || hasPrecision)
            d = d.rounded(scale);
        // NUMBER(p,s) holds |value| < 10^(p-s).
        if (hasPrecision && !d.isZero() &&
            static_cast<long long>(d.magnitude()) >=
                static_cast<long long>(placesArg(ctx, argv[1])) - scale)
            throw ServerError(
                OraError::PrecisionExceeded,
                QStringLiteral("value larger than specified precision allowed for this column"));
        // A column holds an INTEGER of 64 bits or a REAL of about 16 digits. A fraction keeps
        // the REAL's digits; an integer beyond both would be stored as another number.
        if (d.magnitude() >= detail::kNumberMagnitude)
            throw ServerError(OraError::NumericOverflow, QStringLiteral("numeric overflow"));
        // The round trip through double shows whether a large integer survives storage. 10^20
        // comes back unchanged and passes; 10^20 + 1 comes back as 10^20 and is refused. Fractions
        // skip this test, as their loss of digits is accepted.
        if (!d.toInt64() && d.truncated(0).compare(d) == 0 &&
            Decimal::fromDouble(d.toDouble()).compare(d) != 0)
            throw ServerError(OraError::Unimplemented,
                              QStringLiteral("unimplemented feature: the embedded engine stores "
                                             "an integer beyond 64 bits only when a binary "
                                             "float holds it exactly (%1)")
                                  .arg(QString::fromStdString(d.toString())));
        resultDecimal(ctx, d);
    });
}

} // namespace

std::string detail::oracleNumberText(const Decimal& d, QChar point) {
    std::string s = d.toString();
    // Oracle writes no zero before the point: 0.5 becomes .5 and -0.5 becomes -.5, while 0 itself
    // has no point and stays. This must precede the separator change, since the tests look for a
    // full stop.
    if (s.starts_with("0."))
        s.erase(0, 1);
    else if (s.starts_with("-0."))
        s.erase(1, 1);
    // The replacement goes through QString because the separator may take more than one byte in
    // UTF-8.
    if (point != u'.')
        s = QString::fromStdString(s).replace(u'.', point).toStdString();
    return s;
}

namespace {

// "S.T.C" as Oracle names a column in errors: "S"."T"."C".
QString quotedColumn(sqlite3_value* name) {
    // HR.EMP.NAME becomes "HR"."EMP"."NAME". A NULL name gives an empty text, so the error message
    // can still be built.
    if (sqlite3_value_type(name) == SQLITE_NULL)
        return {};
    const std::string_view text = textOf(name);
    const QStringList parts =
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).split(u'.');
    QStringList quoted;
    for (const QString& p : parts)
        quoted.push_back(u'"' + p + u'"');
    return quoted.join(u'.');
}

// Characters of UTF-8 text: the bytes that start one.
long long characterCount(std::string_view utf8) {
    // Continuation bytes have the form 10xxxxxx and are skipped. An e with an acute accent is the
    // two bytes C3 A9 and counts once, so limits are in characters, not bytes.
    return std::count_if(utf8.begin(), utf8.end(),
                         [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

// KORVA_FIT_TEXT(value, maxLength, 'S.T.C'): a value written into VARCHAR2(n);
// KORVA_FIT_CHAR the same into CHAR(n), which holds it with blanks up to n characters.
template <bool blankPadded> void fnFitText(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        const int type = sqlite3_value_type(argv[0]);
        if (type == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
        // converted owns a text built here, and text views either it or SQLite's memory. As long
        // as converted is empty, the argument itself is the result.
        std::string converted;
        std::string_view text;
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
            converted =
                oracleNumberText(numberArg(ctx, argv[0]), sessionOf(ctx).nls.decimalSeparator);
            text = converted;
        } else if (type == SQLITE_TEXT) {
            text = textOf(argv[0]);
            if (text.empty()) { // Oracle has no empty text
                sqlite3_result_null(ctx);
                return;
            }
        }
        // A NULL maximum means no limit and no padding, and a BLOB passes through unmeasured.
        if (type != SQLITE_BLOB && sqlite3_value_type(argv[1]) != SQLITE_NULL) {
            const long long maximum = sqlite3_value_int64(argv[1]);
            const long long actual = characterCount(text);
            if (actual > maximum)
                throw ServerError(OraError::ValueTooLarge,
                                  QStringLiteral("value too large for column %1 (actual: %2, "
                                                 "maximum: %3)")
                                      .arg(quotedColumn(argv[2]))
                                      .arg(actual)
                                      .arg(maximum));
            // 'ab' written into CHAR(5) gets three blanks. SQLite's bytes are copied before the
            // append, while a converted number is already in place. The append may move the
            // buffer, so text must not be read after it.
            if (blankPadded && actual < maximum) {
                if (converted.empty())
                    converted = text;
                converted.append(static_cast<std::size_t>(maximum - actual), ' ');
            }
        }
        // Returning the original value avoids a copy when nothing was converted or padded.
        if (converted.empty())
            sqlite3_result_value(ctx, argv[0]);
        else
            sqlite3_result_text(ctx, converted.data(), static_cast<int>(converted.size()),
                                SQLITE_TRANSIENT);
    });
}

// SUM and AVG: a decimal accumulator in SQLite's aggregate context, built on the first row and
// destroyed by xFinal (which SQLite also calls when a statement ends early).
struct Accumulator {
    Decimal sum;
    // Counts only non-NULL inputs. It is the divisor for AVG, and zero makes both SUM and AVG
    // return NULL.
    sqlite3_int64 count = 0;
};

// SQLite's context memory may be only 8-byte aligned: the accumulator sits at its first
// suitably aligned byte.
struct AccumulatorSlot {
    bool built; // the context starts zeroed: false
    // The extra alignof bytes leave room to move the start forward to an aligned address, so
    // std::align in placeOf() always finds space.
    unsigned char storage[sizeof(Accumulator) + alignof(Accumulator)];
};

// The address is worked out anew on each call, which gives the same place because the context
// memory does not move during one aggregation.
Accumulator* placeOf(AccumulatorSlot* slot) {
    void* p = slot->storage;
    std::size_t space = sizeof slot->storage;
    return static_cast<Accumulator*>(
        std::align(alignof(Accumulator), sizeof(Accumulator), p, space));
}

// Without create, zero bytes are requested, and SQLite then returns null if no step has allocated
// the context. That is how a group without non-NULL rows is recognised.
Accumulator* accumulator(sqlite3_context* ctx, bool create) {
    auto* slot = static_cast<AccumulatorSlot*>(
        sqlite3_aggregate_context(ctx, create ? static_cast<int>(sizeof(AccumulatorSlot)) : 0));
    if (!slot) {
        // When memory was asked for, null means SQLite could not allocate it.
        if (create)
            throw std::bad_alloc();
        return nullptr;
    }
    if (!slot->built) {
        if (!create)
            return nullptr;
        new (placeOf(slot)) Accumulator();
        slot->built = true;
    }
    // std::launder yields a valid pointer to the object that placement new built inside the byte
    // array.
    return std::launder(placeOf(slot));
}

void aggregateStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (isNull(argv[0]))
            return;
        // The conversion runs before the accumulator is touched, so an argument that cannot be
        // read changes neither sum nor count.
        const Decimal value = numberArg(ctx, argv[0]);
        Accumulator* acc = accumulator(ctx, true);
        acc->sum += value;
        ++acc->count;
    });
}

// SQLite calls this for a row that leaves a window frame. It skips NULL by the same test as
// aggregateStep(), which keeps count in line with the rows still in the frame.
void aggregateInverse(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (isNull(argv[0]))
            return;
        const Decimal value = numberArg(ctx, argv[0]);
        Accumulator* acc = accumulator(ctx, true);
        acc->sum -= value;
        --acc->count;
    });
}

// Reads the accumulator without changing it, because for a window SQLite asks for the value again
// and again while rows enter and leave. For the inputs 1, 2 and NULL, AVG is 3 / 2 = 1.5.
template <bool average, NumberResult form> void aggregateValue(sqlite3_context* ctx) {
    guarded(ctx, [&] {
        const Accumulator* acc = accumulator(ctx, false);
        if (!acc || acc->count == 0)
            sqlite3_result_null(ctx);
        else if (average)
            resultDecimal(ctx, acc->sum.dividedBy(Decimal::fromInt64(acc->count)), form);
        else
            resultDecimal(ctx, acc->sum, form);
    });
}

template <bool average, NumberResult form> void aggregateFinal(sqlite3_context* ctx) {
    // The result is set before the accumulator is destroyed. Errors are caught inside
    // aggregateValue(), so the destructor below runs in that case too.
    aggregateValue<average, form>(ctx);
    if (Accumulator* acc = accumulator(ctx, false)) {
        acc->~Accumulator();
        // Clearing the flag makes a later lookup see no accumulator, so the object cannot be
        // destroyed twice.
        static_cast<AccumulatorSlot*>(sqlite3_aggregate_context(ctx, 0))->built = false;
    }
}

struct Scalar {
    const char* name;
    int arity;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
};

// The two forms differ only in numbers that are not 64-bit integers. KORVA_NUM_DIV(1, 3) returns a
// REAL, while KORVA_NUM_DIV_EXACT(1, 3) returns an encoded BLOB that numberArg() decodes when it
// is the argument of another function here, so nested arithmetic keeps its digits.
const Scalar kScalars[] = {
    {"KORVA_NUM_MUL", 2, fnBinary<product, NumberResult::Stored>},
    {"KORVA_NUM_MUL_EXACT", 2, fnBinary<product, NumberResult::Exact>},
    {"KORVA_NUM_DIV", 2, fnBinary<quotient, NumberResult::Stored>},
    {"KORVA_NUM_DIV_EXACT", 2, fnBinary<quotient, NumberResult::Exact>},
    {"KORVA_FIT_NUMBER", 4, fnFitNumber},
    {"KORVA_FIT_TEXT", 3, fnFitText<false>},
    {"KORVA_FIT_CHAR", 3, fnFitText<true>},
    {"KORVA_TO_NUMBER", 1, fnToNumber<NumberResult::Stored>},
    {"KORVA_TO_NUMBER_EXACT", 1, fnToNumber<NumberResult::Exact>},
    {"KORVA_POWER", 2, fnPower<NumberResult::Stored>},
    {"KORVA_POWER_EXACT", 2, fnPower<NumberResult::Exact>},
    {"KORVA_MOD", 2, fnBinary<modulo, NumberResult::Stored>},
    {"KORVA_MOD_EXACT", 2, fnBinary<modulo, NumberResult::Exact>},
    {"KORVA_REMAINDER", 2, fnBinary<nearestRemainder, NumberResult::Stored>},
    {"KORVA_REMAINDER_EXACT", 2, fnBinary<nearestRemainder, NumberResult::Exact>},
    {"KORVA_BITAND", 2, fnBitand<NumberResult::Stored>},
    {"KORVA_BITAND_EXACT", 2, fnBitand<NumberResult::Exact>},
    {"KORVA_ABS", 1, fnUnary<absolute, NumberResult::Stored>},
    {"KORVA_ABS_EXACT", 1, fnUnary<absolute, NumberResult::Exact>},
    {"KORVA_SIGN", 1, fnUnary<signum, NumberResult::Stored>},
    {"KORVA_SIGN_EXACT", 1, fnUnary<signum, NumberResult::Exact>},
    {"KORVA_FLOOR", 1, fnUnary<floorOf, NumberResult::Stored>},
    {"KORVA_FLOOR_EXACT", 1, fnUnary<floorOf, NumberResult::Exact>},
    {"KORVA_CEIL", 1, fnUnary<ceilOf, NumberResult::Stored>},
    {"KORVA_CEIL_EXACT", 1, fnUnary<ceilOf, NumberResult::Exact>},
    {"KORVA_EXP", 1, fnExp},
};

} // namespace

// Every decimal argument comes in through this function, and it either returns a number or throws.
// Callers must run inside something that catches the error, such as guarded().
Decimal detail::numberArg(sqlite3_context* ctx, sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return Decimal::fromInt64(sqlite3_value_int64(v));
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(v);
        // Infinity has no decimal form, so it is refused before the conversion.
        if (!std::isfinite(d))
            throw ServerError(OraError::NumericOverflow, QStringLiteral("numeric overflow"));
        return Decimal::fromDouble(d);
    }
    case SQLITE_TEXT: {
        const std::string_view text = textOf(v);
        const QChar point = sessionOf(ctx).nls.decimalSeparator;
        std::optional<Decimal> d;
        // A separator within ASCII goes straight to the parser as a char.
        if (point.unicode() < 0x80) {
            d = Decimal::parse(text, static_cast<char>(point.unicode()));
        } else {
            QString t = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
            // A full stop is not the decimal separator in this branch. Without the test, a text
            // containing one would pass as a number once the real separator is replaced.
            if (!t.contains(u'.'))
                d = Decimal::parse(t.replace(point, u'.').toStdString());
        }
        if (d)
            return *d;
        // A date in storage form gets the datatype error instead of the general one. The length
        // test comes first and spares other texts the conversion to QString.
        if (text.size() == 19 && detail::isStorageText(QString::fromLatin1(
                                     text.data(), static_cast<qsizetype>(text.size()))))
            notANumber("DATE");
        invalidNumber();
    }
    case SQLITE_BLOB:
        // These are the bytes resultDecimal() writes in the Exact form; a BLOB that does not
        // decode is reported as binary data.
        if (const auto d = Decimal::decoded(
                std::string_view(static_cast<const char*>(sqlite3_value_blob(v)),
                                 static_cast<std::size_t>(sqlite3_value_bytes(v)))))
            return *d;
        notANumber("BINARY");
    default:
        // NULL ends up here, so callers have to deal with it beforehand.
        invalidNumber();
    }
}

void detail::resultDecimal(sqlite3_context* ctx, const Decimal& d, NumberResult form) {
    // A whole number within 64 bits becomes an INTEGER in both forms, so only the remaining values
    // need a BLOB or a REAL.
    if (const auto i = d.toInt64()) {
        sqlite3_result_int64(ctx, *i);
        return;
    }
    if (form == NumberResult::Exact) {
        if (d.magnitude() >= kNumberMagnitude)
            throw ServerError(OraError::NumericOverflow, QStringLiteral("numeric overflow"));
        const std::string bytes = d.encoded();
        sqlite3_result_blob(ctx, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        return;
    }
    const double r = d.toDouble();
    // The comparison is negated so that a NaN fails it as well as a value that is too large.
    if (!(std::fabs(r) < detail::kNumberLimit))
        throw ServerError(OraError::NumericOverflow, QStringLiteral("numeric overflow"));
    sqlite3_result_double(ctx, r);
}

void registerNumberFunctions(SessionImpl& session) {
    // SQLITE_DETERMINISTIC promises equal results for equal arguments within a statement, which
    // lets SQLite evaluate a call with constant arguments once.
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    for (const Scalar& s : kScalars) {
        // The session is stored as user data by address, so it has to stay alive for as long as
        // these functions can be called.
        const int rc = sqlite3_create_function_v2(session.db, s.name, s.arity, flags, &session,
                                                  s.fn, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            session.fail(rc, QString::fromLatin1(s.name));
    }
    struct Aggregate {
        const char* name;
        void (*final)(sqlite3_context*);
        void (*value)(sqlite3_context*);
    };
    const Aggregate aggregates[] = {
        {"KORVA_SUM", aggregateFinal<false, NumberResult::Stored>,
         aggregateValue<false, NumberResult::Stored>},
        {"KORVA_SUM_EXACT", aggregateFinal<false, NumberResult::Exact>,
         aggregateValue<false, NumberResult::Exact>},
        {"KORVA_AVG", aggregateFinal<true, NumberResult::Stored>,
         aggregateValue<true, NumberResult::Stored>},
        {"KORVA_AVG_EXACT", aggregateFinal<true, NumberResult::Exact>,
         aggregateValue<true, NumberResult::Exact>},
    };
    for (const Aggregate& a : aggregates) {
        // A window registration also serves as an ordinary aggregate: SQLite then uses only step
        // and final, and calls value and inverse for moving frames.
        const int rc =
            sqlite3_create_window_function(session.db, a.name, 1, flags, &session, aggregateStep,
                                           a.final, a.value, aggregateInverse, nullptr);
        if (rc != SQLITE_OK)
            session.fail(rc, QString::fromLatin1(a.name));
    }
}

namespace detail {

void addOrSubtractNumbers(sqlite3_context* ctx, sqlite3_value* a, sqlite3_value* b, bool add,
                          NumberResult form) {
    // Neither NULL nor exceptions are handled here; the caller tests the arguments first and
    // catches the errors.
    const Decimal x = numberArg(ctx, a);
    const Decimal y = numberArg(ctx, b);
    resultDecimal(ctx, add ? x + y : x - y, form);
}

void roundOrTruncNumber(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool round,
                        NumberResult form) {
    const Decimal value = numberArg(ctx, argv[0]);
    // Without a second argument the cut is at the decimal point, so truncating 2.7 gives 2. As
    // above, the caller handles NULL and errors.
    const int places = argc > 1 ? placesArg(ctx, argv[1]) : 0;
    resultDecimal(ctx, round ? value.rounded(places) : value.truncated(places), form);
}

} // namespace detail

} // namespace korva::suitedb
