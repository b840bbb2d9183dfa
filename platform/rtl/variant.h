// A tagged value that keeps apart the kinds of the classic variant type and reports their codes.
#pragma once

#include "platform/rtl/datetime.h"
#include "platform/rtl/format_settings.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <variant>

namespace korva::rtl {

/// Type codes of the classic variant type. ByRef is a flag combined with the referenced type.
enum class VarType : std::uint16_t {
    Empty = 0,
    Null = 1,
    SmallInt = 2, // 16-bit signed
    Integer = 3,  // 32-bit signed
    Single = 4,   // single-precision float
    Double = 5,   // double-precision float
    Currency = 6, // fixed point, four decimals
    Date = 7,     // DateTime
    OleStr = 8,   // OLE wide string
    Boolean = 11,
    ShortInt = 16, // 8-bit signed
    Byte = 17,     // 8-bit unsigned
    Word = 18,     // 16-bit unsigned
    LongWord = 19, // 32-bit unsigned
    Int64 = 20,
    UInt64 = 21,
    String = 256,  // 8-bit text
    UString = 258, // Unicode text
    ByRef = 0x4000,
};

/// Fixed-point money with four decimals, stored as a count of ten-thousandths.
struct Currency {
    std::int64_t scaled = 0;
    static Currency fromDouble(double value);
    double toDouble() const { return static_cast<double>(scaled) / 10000.0; }
    friend bool operator==(const Currency&, const Currency&) = default;
};

/// A value with its kind. Integers of every width share one 64-bit store but keep their own
/// type code; texts are held as QString whatever their kind. A by-reference variant points at
/// another variant it does not own; its type code is ByRef | the target's code.
class Variant {
public:
    Variant() = default; // Empty
    static Variant null();
    static Variant fromSmallInt(std::int16_t v);
    static Variant fromInteger(std::int32_t v);
    static Variant fromSingle(float v);
    static Variant fromDouble(double v);
    static Variant fromCurrency(Currency v);
    static Variant fromDate(DateTime v);
    static Variant fromOleStr(const QString& v);
    static Variant fromBoolean(bool v);
    static Variant fromShortInt(std::int8_t v);
    static Variant fromByte(std::uint8_t v);
    static Variant fromWord(std::uint16_t v);
    static Variant fromLongWord(std::uint32_t v);
    static Variant fromInt64(std::int64_t v);
    static Variant fromUInt64(std::uint64_t v);
    static Variant fromString(const QByteArray& latin1);
    static Variant fromUString(const QString& v);
    static Variant byReference(Variant* target);

    VarType type() const;
    /// The numeric type code (ByRef included).
    std::uint16_t typeCode() const { return static_cast<std::uint16_t>(type()); }
    bool isEmpty() const { return type_ == VarType::Empty; }
    bool isNull() const { return type_ == VarType::Null; }
    /// Empty or Null.
    bool isBlank() const { return isEmpty() || isNull(); }
    bool isNumeric() const;
    bool isText() const;

    /// Conversions. Null and Empty give 0 / empty text; a text is parsed with the settings and
    /// throws ConversionError when it is not a number or a date.
    double toDouble(const FormatSettings& settings = formatSettings()) const;
    std::int64_t toInt64(const FormatSettings& settings = formatSettings()) const;
    bool toBool() const;
    DateTime toDateTime(const FormatSettings& settings = formatSettings()) const;
    /// Text with the regional settings: numbers with the decimal separator and no grouping,
    /// dates in the short date format (plus the time when there is one), Booleans "True"/"False".
    QString toString(const FormatSettings& settings = formatSettings()) const;

    /// Same kind and value (a by-reference variant compares its target).
    friend bool operator==(const Variant& a, const Variant& b);

private:
    using Store = std::variant<std::monostate, std::int64_t, std::uint64_t, double, Currency,
                               DateTime, bool, QString, Variant*>;
    Variant(VarType type, Store value) : type_(type), value_(std::move(value)) {}
    const Variant& deref() const;

    VarType type_ = VarType::Empty;
    Store value_;
};

} // namespace korva::rtl
