// A report dataset over an open query.
#include "platform/report_data/query_dataset.h"

#include "platform/data/query.h"
#include "platform/report/report_error.h"

namespace korva::report {

// Gives a report the rows of a query and finds fields by name through a map that index() builds
// when first needed. The observer marks the map stale when the query opens or closes, so the next
// lookup rebuilds it. Row movement goes straight to the query; the dataset keeps no position of
// its own.
QueryDataset::QueryDataset(data::Query& query) : query_(query) {
    observer_ = query_.addObserver([this](data::Query::Event event) {
        if (event == data::Query::Event::Opened || event == data::Query::Event::Closed)
            indexed_ = false;
    });
}

QueryDataset::~QueryDataset() {
    // The observer captures this object, so it must not outlive it.
    query_.removeObserver(observer_);
}

void QueryDataset::first() {
    query_.first();
}

void QueryDataset::next() {
    query_.next();
}

bool QueryDataset::eof() const {
    return !query_.active() || query_.eof();
}

void QueryDataset::index() const {
    if (indexed_)
        return;
    const int count = query_.active() ? query_.fieldCount() : 0;
    names_.clear();
    columns_.clear();
    for (int i = 0; i < count; ++i) {
        names_.append(query_.field(i).name());
        // If two names differ only in case, the later column wins here, while names_ lists both.
        columns_.insert(names_.last().toUpper(), i);
    }
    // Stays false for a closed query, so the next call tries again.
    indexed_ = query_.active();
}

int QueryDataset::column(const QString& name) const {
    index();
    const auto found = columns_.constFind(name.toUpper());
    if (found == columns_.constEnd())
        throw ReportError(QStringLiteral("Field '%1' not found").arg(name));
    return found.value();
}

rtl::Variant QueryDataset::field(const QString& name) const {
    return query_.field(column(name)).value();
}

QStringList QueryDataset::fieldNames() const {
    index();
    return names_;
}

long long QueryDataset::knownRowCount() const {
    // A forward-only query knows its rows only once read.
    return query_.active() && !query_.forwardOnly() ? query_.recordCount() : -1;
}

} // namespace korva::report
