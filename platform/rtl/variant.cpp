// Tagged values with the classic variant type codes and their conversions.
#include "platform/rtl/variant.h"

#include "platform/rtl/errors.h"
#include "platform/rtl/formatting.h"

#include <cmath>

namespace korva::rtl {

Currency Currency::fromDouble(double value) {
    // A unit is one ten-thousandth, and halves round away from zero: 1.23456 becomes 12346 units,
    // or 1.2346.
    return Currency{static_cast<std::int64_t>(std::llround(value * 10000.0))};
}

Variant Variant::null() {
    return Variant(VarType::Null, std::monostate{});
}
Variant Variant::fromSmallInt(std::int16_t v) {
    // The signed integers and the unsigned ones up to 32 bits are all stored as int64, with the
    // tag keeping the original width. Conversions then need one branch for them, while equality
    // still tells them apart.
    return Variant(VarType::SmallInt, std::int64_t{v});
}
Variant Variant::fromInteger(std::int32_t v) {
    return Variant(VarType::Integer, std::int64_t{v});
}
Variant Variant::fromSingle(float v) {
    // Widening to double is exact, so the float's own error becomes visible: 0.1f prints as
    // 0.100000001490116.
    return Variant(VarType::Single, double{v});
}
Variant Variant::fromDouble(double v) {
    return Variant(VarType::Double, v);
}
Variant Variant::fromCurrency(Currency v) {
    return Variant(VarType::Currency, v);
}
Variant Variant::fromDate(DateTime v) {
    return Variant(VarType::Date, v);
}
Variant Variant::fromOleStr(const QString& v) {
    return Variant(VarType::OleStr, v);
}
Variant Variant::fromBoolean(bool v) {
    return Variant(VarType::Boolean, v);
}
Variant Variant::fromShortInt(std::int8_t v) {
    return Variant(VarType::ShortInt, std::int64_t{v});
}
Variant Variant::fromByte(std::uint8_t v) {
    return Variant(VarType::Byte, std::int64_t{v});
}
Variant Variant::fromWord(std::uint16_t v) {
    return Variant(VarType::Word, std::int64_t{v});
}
Variant Variant::fromLongWord(std::uint32_t v) {
    return Variant(VarType::LongWord, std::int64_t{v});
}
Variant Variant::fromInt64(std::int64_t v) {
    return Variant(VarType::Int64, v);
}
Variant Variant::fromUInt64(std::uint64_t v) {
    // Kept as uint64, since its upper half does not fit the int64 the other integers share.
    return Variant(VarType::UInt64, v);
}
Variant Variant::fromString(const QByteArray& latin1) {
    // The bytes are decoded as Latin-1 here, so the three text types all hold a QString and differ
    // only in their tag.
    return Variant(VarType::String, QString::fromLatin1(latin1));
}
Variant Variant::fromUString(const QString& v) {
    return Variant(VarType::UString, v);
}
Variant Variant::byReference(Variant* target) {
    // The pointer is stored, not a copy of the target: the target must outlive this variant, and
    // later changes to it show through. The assertion acts only in builds that enable it.
    Q_ASSERT(target != nullptr);
    return Variant(VarType::ByRef, target);
}

VarType Variant::type() const {
    // Combines the reference flag with the target's code, so the result may be a value with no
    // enumerator of its own. Code that wants the plain type goes through deref().
    if (type_ == VarType::ByRef)
        return static_cast<VarType>(static_cast<std::uint16_t>(VarType::ByRef) |
                                    std::get<Variant*>(value_)->typeCode());
    return type_;
}

const Variant& Variant::deref() const {
    // Follows a reference to a reference until it meets a value, so a chain must end in one and
    // not lead back to itself.
    return type_ == VarType::ByRef ? std::get<Variant*>(value_)->deref() : *this;
}

bool Variant::isNumeric() const {
    switch (deref().type_) {
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
    case VarType::ShortInt:
    case VarType::Byte:
    case VarType::Word:
    case VarType::LongWord:
    case VarType::Int64:
    case VarType::UInt64:
        return true;
    default:
        return false;
    }
}

bool Variant::isText() const {
    VarType t = deref().type_;
    return t == VarType::String || t == VarType::UString || t == VarType::OleStr;
}

double Variant::toDouble(const FormatSettings& settings) const {
    const Variant& v = deref();
    return std::visit(
        [&](const auto& x) -> double {
            using T = std::decay_t<decltype(x)>;
            // Null converts to 0. The pointer case is not reached after deref(), but visit() needs
            // a result for each alternative.
            if constexpr (std::is_same_v<T, std::monostate> || std::is_same_v<T, Variant*>)
                return 0.0;
            else if constexpr (std::is_same_v<T, Currency>)
                return x.toDouble();
            else if constexpr (std::is_same_v<T, DateTime>)
                return x.days();
            else if constexpr (std::is_same_v<T, bool>)
                return x ? -1.0 : 0.0; // classic True is -1
            else if constexpr (std::is_same_v<T, QString>)
                return parseFloat(x, settings);
            else
                return static_cast<double>(x);
        },
        v.value_);
}

std::int64_t Variant::toInt64(const FormatSettings& settings) const {
    const Variant& v = deref();
    // Integers are returned directly, as a detour through double would lose exactness above 2^53.
    if (const auto* i = std::get_if<std::int64_t>(&v.value_))
        return *i;
    // Values above the int64 maximum come out negative, because the bits are kept.
    if (const auto* u = std::get_if<std::uint64_t>(&v.value_))
        return static_cast<std::int64_t>(*u);
    // Text must be a whole number: "2.5" throws, while the double 2.5 is rounded below to 3. The
    // settings play no part here.
    if (const auto* s = std::get_if<QString>(&v.value_))
        return parseInteger(*s);
    return std::llround(v.toDouble(settings));
}

bool Variant::toBool() const {
    const Variant& v = deref();
    if (const auto* b = std::get_if<bool>(&v.value_))
        return *b;
    // Any text other than "true", in whatever case, is false, "1" and "-1" included, and nothing
    // is thrown.
    if (const auto* s = std::get_if<QString>(&v.value_))
        return s->compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
    // Text has already returned, so the default settings cannot affect the result.
    return v.toDouble() != 0.0;
}

DateTime Variant::toDateTime(const FormatSettings& settings) const {
    const Variant& v = deref();
    if (const auto* d = std::get_if<DateTime>(&v.value_))
        return *d;
    if (const auto* s = std::get_if<QString>(&v.value_))
        return parseDateTime(*s, settings);
    // Numbers are taken as a count of days, and Null as day 0.
    return DateTime::fromDays(v.toDouble(settings));
}

QString Variant::toString(const FormatSettings& settings) const {
    const Variant& v = deref();
    return std::visit(
        [&](const auto& x) -> QString {
            using T = std::decay_t<decltype(x)>;
            // Null gives an empty string. Booleans give "True" or "False" whatever textLanguage()
            // is, and toBool() reads them back.
            if constexpr (std::is_same_v<T, std::monostate> || std::is_same_v<T, Variant*>)
                return QString();
            else if constexpr (std::is_same_v<T, std::int64_t> || std::is_same_v<T, std::uint64_t>)
                return QString::number(x);
            else if constexpr (std::is_same_v<T, double>)
                return floatToString(x, settings);
            else if constexpr (std::is_same_v<T, Currency>)
                return floatToString(x.toDouble(), settings);
            else if constexpr (std::is_same_v<T, DateTime>)
                return dateTimeToString(x, settings);
            else if constexpr (std::is_same_v<T, bool>)
                return x ? QStringLiteral("True") : QStringLiteral("False");
            else
                return x;
        },
        v.value_);
}

bool operator==(const Variant& a, const Variant& b) {
    const Variant& x = a.deref();
    const Variant& y = b.deref();
    // References are compared by what they point to. Types must match as well as values, so
    // Integer 1 differs from Double 1.0, and a String from a UString with the same characters. Two
    // Nulls are equal.
    return x.type_ == y.type_ && x.value_ == y.value_;
}

} // namespace korva::rtl
