// In-memory dataset.
#include "platform/report/memory_dataset.h"

#include "platform/report/report_error.h"

namespace korva::report {

// Keeps rows in the order added and walks them with one cursor; field() finds a column through an
// index of upper-cased names.
MemoryDataset::MemoryDataset(const QStringList& fieldNames) : names_(fieldNames) {
    for (int i = 0; i < names_.size(); ++i)
        index_.insert(names_[i].toUpper(), i);
}

void MemoryDataset::addRow(std::vector<rtl::Variant> values) {
    // The equal width of all rows lets field() index a row by column without a check of its own.
    if (values.size() != static_cast<std::size_t>(names_.size()))
        throw ReportError(QStringLiteral("A row of %1 values for %2 fields")
                              .arg(values.size())
                              .arg(names_.size()));
    rows_.push_back(std::move(values));
}

void MemoryDataset::next() {
    // Stopping at the end keeps the cursor on the slot where a row added later becomes current.
    if (row_ < rows_.size())
        ++row_;
}

rtl::Variant MemoryDataset::field(const QString& name) const {
    const auto it = index_.constFind(name.toUpper());
    if (it == index_.constEnd())
        throw ReportError(QStringLiteral("Field '%1' not found").arg(name));
    if (eof())
        throw ReportError(QStringLiteral("No current row to read field '%1' from").arg(name));
    return rows_[row_][static_cast<std::size_t>(*it)];
}

} // namespace korva::report
