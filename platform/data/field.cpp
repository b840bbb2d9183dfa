// Fields of a query.
#include "platform/data/field.h"

#include "platform/data/query.h"
#include "platform/rtl/formatting.h"

#include <cmath>

namespace korva::data {

// Fields hold no data: each reads and writes its column through the query by index, and so follows
// the current row and the edit buffer.
Field::Field(Query& query, int index, ColumnInfo info)
    : query_(&query), index_(index), info_(std::move(info)) {}

rtl::Variant Field::value() const {
    return query_->currentValue(index_);
}

int Field::asInteger() const {
    const rtl::Variant v = value();
    if (v.isBlank())
        return 0;
    if (v.isText())
        return static_cast<int>(v.toInt64());
    // Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    return static_cast<int>(std::llround(v.toDouble()));
}

QString Field::asString() const {
    const rtl::Variant v = value();
    if (v.isBlank())
        return {};
    return v.toString();
}

QByteArray Field::asBytes() const {
    const rtl::Variant v = value();
    if (v.isBlank())
        return {};
    // A blob is held one byte per character. Latin-1 gives each byte back, where UTF-8 would turn
    // U+00E9 into two.
    if (info_.type == FieldType::Blob)
        return v.toString().toLatin1();
    return v.toString().toUtf8();
}

void Field::setValue(const rtl::Variant& value) {
    query_->setCurrentValue(index_, value);
}

} // namespace korva::data
