// A column of an open query, read (and in cached-update mode written) on the current row.
#pragma once

#include "platform/data/driver.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/variant.h"

#include <QByteArray>
#include <QString>

namespace korva::data {

class Query;

/// A field of an open query: its name and type, and the value on the query's current row.
/// Reading a field of an empty result gives Null. Valid until the query closes.
class Field {
public:
    Field(Query& query, int index, ColumnInfo info);

    const QString& name() const { return info_.name; }
    FieldType dataType() const { return info_.type; }
    int index() const { return index_; }

    /// Null, Double, UString, Date, or String holding a blob's bytes.
    rtl::Variant value() const;
    bool isNull() const { return value().isBlank(); }
    /// Conversions; Null gives 0, empty text or day 0. Text is converted with the regional
    /// settings and throws ConversionError when it is not a number or a date.
    double asFloat() const { return value().toDouble(); }
    int asInteger() const;
    QString asString() const;
    rtl::DateTime asDateTime() const { return value().toDateTime(); }
    QByteArray asBytes() const;

    /// Sets the value in the edit buffer; only in edit state (cached updates).
    void setValue(const rtl::Variant& value);
    void setAsInteger(int value) { setValue(rtl::Variant::fromDouble(value)); }
    void setAsFloat(double value) { setValue(rtl::Variant::fromDouble(value)); }
    void setAsString(const QString& value) { setValue(rtl::Variant::fromUString(value)); }

private:
    Query* query_;
    int index_;
    ColumnInfo info_;
};

} // namespace korva::data
