// The table model over a query's cached result.
#include "platform/grid/query_model.h"

#include "platform/rtl/errors.h"

namespace korva::grid {

// Presents a query's cached rows as a Qt table model without copying them. rebuild() derives two
// parallel lists, the columns in force and the query field behind each, and every read goes
// through them to the query. Query events arrive through an observer and become model resets, row
// updates or currentRecordChanged. Ticking a check box goes the other way, as an edit posted to
// the query. The query is not owned and must outlive the model or be detached first with
// setQuery(nullptr).
QueryModel::QueryModel(QObject* parent) : QAbstractTableModel(parent) {}

QueryModel::~QueryModel() {
    // The observer captures this model, so it must not stay registered after it.
    if (query_)
        query_->removeObserver(observer_);
}

void QueryModel::setQuery(data::Query* query) {
    if (query == query_)
        return;
    // The swap of query and columns lies inside one reset, so views never see the new query with
    // the old columns.
    beginResetModel();
    if (query_)
        query_->removeObserver(observer_);
    query_ = query;
    if (query_)
        observer_ = query_->addObserver([this](data::Query::Event e) { onQueryEvent(e); });
    rebuild();
    endResetModel();
    // Emitted after endResetModel(), so listeners can already use the new rows and columns.
    Q_EMIT queryReset();
}

void QueryModel::setColumns(std::vector<Column> columns) {
    beginResetModel();
    fixed_ = std::move(columns);
    rebuild();
    endResetModel();
    Q_EMIT queryReset();
}

void QueryModel::setColumn(int index, const Column& column) {
    if (index < 0 || index >= static_cast<int>(fixed_.size()))
        throw rtl::Error(QStringLiteral("Grid column %1 does not exist").arg(index));
    fixed_[static_cast<std::size_t>(index)] = column;
    beginResetModel();
    rebuild();
    endResetModel();
    Q_EMIT queryReset();
}

// Keeps effective_ and fieldIndexes_ the same length, and must run between beginResetModel() and
// endResetModel(). Automatic columns vanish while the query is closed; fixed ones stay, with field
// index -1.
void QueryModel::rebuild() {
    effective_.clear();
    fieldIndexes_.clear();
    const bool open = query_ && query_->active();
    if (fixed_.empty()) {
        if (!open)
            return;
        for (int i = 0; i < query_->fieldCount(); ++i) {
            Column column;
            column.fieldName = query_->field(i).name();
            effective_.push_back(column);
            fieldIndexes_.push_back(i);
        }
        return;
    }
    effective_ = fixed_;
    for (const Column& column : fixed_) {
        data::Field* field =
            open && !column.fieldName.isEmpty() ? query_->findField(column.fieldName) : nullptr;
        // -1 marks a column with no field name, with an unknown field or over a closed query;
        // value() then returns Null.
        fieldIndexes_.push_back(field ? field->index() : -1);
    }
}

void QueryModel::onQueryEvent(data::Query::Event event) {
    switch (event) {
    case data::Query::Event::Opened:
    case data::Query::Event::Closed:
        beginResetModel();
        rebuild();
        endResetModel();
        Q_EMIT queryReset();
        break;
    case data::Query::Event::Scrolled:
        Q_EMIT currentRecordChanged(query_->recNo());
        break;
    case data::Query::Event::Edited: {
        const int row = query_->recNo() - 1;
        // recNo() is 0 without a current record, which gives row -1. The whole row is reported
        // because several columns may show the edited field.
        if (row >= 0 && columnCount() > 0)
            Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
        break;
    }
    }
}

int QueryModel::fieldIndex(int column) const {
    if (column < 0 || column >= static_cast<int>(fieldIndexes_.size()))
        return -1;
    return fieldIndexes_[static_cast<std::size_t>(column)];
}

rtl::Variant QueryModel::value(int row, int column) const {
    const int field = fieldIndex(column);
    if (!query_ || field < 0)
        return rtl::Variant::null();
    return query_->value(row, field);
}

QString QueryModel::displayText(int row, int column) const {
    const rtl::Variant v = value(row, column);
    // Null would otherwise depend on toString(); blank values show as empty text.
    return v.isBlank() ? QString() : v.toString();
}

int QueryModel::rowCount(const QModelIndex& parent) const {
    // In a table model cells have no children, so a valid parent has no rows.
    if (parent.isValid() || !query_ || !query_->active())
        return 0;
    return query_->recordCount();
}

int QueryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(effective_.size());
}

// Compares display texts, so a blank value is unchecked unless checkedValue is itself empty. The
// column must be in range.
bool QueryModel::isChecked(int row, int column) const {
    return displayText(row, column) == effective_[static_cast<std::size_t>(column)].checkedValue;
}

QVariant QueryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() >= columnCount())
        return {};
    const Column& column = effective_[static_cast<std::size_t>(index.column())];
    switch (role) {
    case Qt::DisplayRole:
        // A check-box column returns no text, so its 0 or 1 is not drawn beside the box.
        return column.checkBox ? QVariant() : QVariant(displayText(index.row(), index.column()));
    case Qt::CheckStateRole:
        if (!column.checkBox)
            return {};
        return isChecked(index.row(), index.column()) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        if (column.checkBox)
            return QVariant::fromValue(Qt::AlignCenter);
        return value(index.row(), index.column()).isNumeric()
                   ? QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

// Accepts only a check-box change on a column bound to a field of an open query. It emits no
// dataChanged itself; the view is updated through the query's Edited event.
bool QueryModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::CheckStateRole || !query_ || !query_->active())
        return false;
    const Column& column = effective_[static_cast<std::size_t>(index.column())];
    const int field = fieldIndex(index.column());
    if (!column.checkBox || field < 0)
        return false;
    const bool checked = value.toInt() == Qt::Checked;
    // edit() and post() work on the current record, so the query must first stand on the clicked
    // row.
    if (query_->recNo() != index.row() + 1)
        query_->moveTo(index.row() + 1);
    query_->edit();
    const QString text = checked ? column.checkedValue : column.uncheckedValue;
    bool numeric = false;
    const double number = text.toDouble(&numeric);
    // The default "1" is stored as the number 1, while a text such as "Y" is stored as a string.
    query_->field(field).setValue(numeric ? rtl::Variant::fromDouble(number)
                                          : rtl::Variant::fromUString(text));
    query_->post();
    return true;
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return QString();
    if (section < 0 || section >= columnCount())
        return {};
    const Column& column = effective_[static_cast<std::size_t>(section)];
    // A caption that is set but empty gives a blank title; only an absent one falls back to the
    // field name.
    return column.caption ? *column.caption : column.fieldName;
}

Qt::ItemFlags QueryModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Without a field setData() would refuse the change, so the box is not offered as clickable.
    if (effective_[static_cast<std::size_t>(index.column())].checkBox &&
        fieldIndex(index.column()) >= 0)
        result |= Qt::ItemIsUserCheckable;
    return result;
}

} // namespace korva::grid
