// A report dataset over an open query, the pipeline between the report query and its layout.
#pragma once

#include "platform/report/dataset.h"

#include <QHash>

namespace korva::data {
class Query;
}

namespace korva::report {

/// Feeds the rows of an open query to a report, in query order. The query is not owned, must
/// stay open while a generation reads it, and is moved by first() and next(). Field names are
/// matched without regard to letter case; an unknown name throws ReportError. The
/// column index is taken again whenever the query reopens. The query must outlive the dataset.
class QueryDataset : public Dataset {
public:
    explicit QueryDataset(data::Query& query);
    ~QueryDataset() override;
    QueryDataset(const QueryDataset&) = delete;
    QueryDataset& operator=(const QueryDataset&) = delete;

    void first() override;
    void next() override;
    bool eof() const override;
    rtl::Variant field(const QString& name) const override;
    QStringList fieldNames() const override;
    long long knownRowCount() const override;

private:
    int column(const QString& name) const;
    void index() const;

    data::Query& query_;
    int observer_ = 0;
    mutable bool indexed_ = false;
    mutable QStringList names_;
    mutable QHash<QString, int> columns_; // upper-case name -> column
};

} // namespace korva::report
