// A dataset held in memory: fixed columns, rows of variants.
#pragma once

#include "platform/report/dataset.h"

#include <QHash>
#include <vector>

namespace korva::report {

/// Rows kept in memory, for tests and for reports built from computed data. Field names are
/// matched without regard to letter case. Rows added while a walk is under way are seen by it.
class MemoryDataset : public Dataset {
public:
    explicit MemoryDataset(const QStringList& fieldNames);

    /// Appends a row; throws ReportError when the count of values differs from the columns.
    void addRow(std::vector<rtl::Variant> values);
    std::size_t rowCount() const { return rows_.size(); }

    void first() override { row_ = 0; }
    void next() override;
    bool eof() const override { return row_ >= rows_.size(); }
    rtl::Variant field(const QString& name) const override;
    QStringList fieldNames() const override { return names_; }

private:
    QStringList names_;
    QHash<QString, int> index_; // upper-case name -> column
    std::vector<std::vector<rtl::Variant>> rows_;
    std::size_t row_ = 0;
};

} // namespace korva::report
