// The row source a report reads: a forward walk over rows with fields by name.
#pragma once

#include "platform/rtl/variant.h"

#include <QString>
#include <QStringList>

namespace korva::report {

/// What the generator needs of a data source. `first` positions on the first row (eof when
/// there is none), `next` moves one row on, `field` reads a field of the current row by name
/// (no regard to letter case) and throws ReportError for an unknown name. `fieldNames` lists
/// every field, so the generator can keep a copy of a row after the source has moved on.
class Dataset {
public:
    virtual ~Dataset() = default;
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    virtual rtl::Variant field(const QString& name) const = 0;
    virtual QStringList fieldNames() const = 0;
    /// The number of rows, when the source knows it without reading them (-1 otherwise); only
    /// progress notices use it.
    virtual long long knownRowCount() const { return -1; }
};

} // namespace korva::report
