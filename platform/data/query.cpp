// The query object.
#include "platform/data/query.h"

#include "platform/data/database.h"
#include "platform/data/database_error.h"
#include "platform/rtl/text.h"

namespace korva::data {

// Runs a statement and walks its result through three states: Inactive, Browse and, with cached
// updates, Edit. Opening finds the database by name, gathers the bound parameters, then loads
// every row or, when forward-only, keeps a single row in rows_[0] fed by the cursor. Columns,
// fields, rows and the edit buffer belong to one opening, and close() drops them together. Moves
// post a pending edit before they change the current row, then tell the observers. While open, the
// query is attached to its database, and it detaches on closing or destruction.
Query::Query(Session& session) : session_(session) {}

// Only detaches: observers get no Closed event from destruction.
Query::~Query() {
    if (database_)
        database_->detachDataset(this);
}

void Query::setSql(const QStringList& lines) {
    sql_ = lines;
    sqlChanged();
}

void Query::addSql(const QString& line) {
    sql_.push_back(line);
    sqlChanged();
}

void Query::insertSql(int index, const QString& line) {
    sql_.insert(index, line);
    sqlChanged();
}

void Query::removeSql(int index) {
    sql_.removeAt(index);
    sqlChanged();
}

QString Query::sqlText() const {
    return sql_.join(u'\n');
}

// Runs on each single-line change, so a name missing from an intermediate text loses its value:
// clearSql() followed by addSql() leaves the parameters unbound.
void Query::sqlChanged() {
    close();
    params_.rebuild(parseParamNames(sqlText()));
}

void Query::setDatabaseName(const QString& name) {
    close();
    databaseName_ = name;
}

Database& Query::resolveDatabase() {
    Database* db = session_.findDatabase(databaseName_);
    if (!db)
        throw DatabaseError(QStringLiteral("Unknown database '%1'").arg(databaseName_));
    return *db;
}

std::vector<BoundParam> Query::boundParams() const {
    std::vector<BoundParam> out;
    for (int i = 0; i < params_.count(); ++i) {
        const Param& p = params_.at(i);
        // A parameter set to Null counts as bound and passes; only one that was never set, or was
        // cleared, is refused.
        if (!p.isBound())
            throw DatabaseError(QStringLiteral("No value for parameter '%1'").arg(p.name()));
        out.push_back({p.name(), p.value()});
    }
    return out;
}

void Query::setForwardOnly(bool on) {
    // The two modes give rows_ and current_ different meanings, so an open result cannot carry
    // over.
    close();
    forwardOnly_ = on;
}

void Query::openCursor(Database& db) {
    // On a restart from first(), the old cursor is released before the statement runs again.
    cursor_.reset();
    cursor_ = db.connection().openCursor(sqlText(), boundParams());
    columns_ = cursor_->columns();
    rows_.assign(1, {});
    // The first row is read at once, so the callers can tell an empty result by rows_ being empty.
    if (cursor_->fetch(rows_[0])) {
        fetched_ = 1;
    } else {
        rows_.clear();
        fetched_ = 0;
        cursor_.reset();
    }
}

void Query::open() {
    if (active())
        return;
    Database& db = resolveDatabase();
    if (forwardOnly_) {
        openCursor(db);
    } else {
        ResultSet result = db.connection().execute(sqlText(), boundParams());
        if (!result.returnsRows)
            throw DatabaseError(QStringLiteral("The statement does not return a result set"));
        columns_ = std::move(result.columns);
        rows_ = std::move(result.rows);
    }
    fields_.clear();
    for (std::size_t i = 0; i < columns_.size(); ++i)
        fields_.push_back(std::make_unique<Field>(*this, static_cast<int>(i), columns_[i]));
    database_ = &db;
    db.attachDataset(this);
    // Reached only once the statement has run: an unbound parameter or a refused statement throws
    // earlier and leaves the query Inactive.
    state_ = State::Browse;
    current_ = 0;
    bof_ = true;
    // An empty result is at both ends at once, so a loop on eof() does not run.
    eof_ = rows_.empty();
    notify(Event::Opened);
}

void Query::close() {
    if (!active())
        return;
    if (database_)
        database_->detachDataset(this);
    database_ = nullptr;
    state_ = State::Inactive;
    cursor_.reset();
    fetched_ = 0;
    fields_.clear();
    columns_.clear();
    rows_.clear();
    // An unposted edit is discarded here, unlike on a move, which posts it.
    editBuffer_.clear();
    current_ = 0;
    eof_ = bof_ = true;
    // Sent last, so observers find the query already inactive and emptied.
    notify(Event::Closed);
}

void Query::execSql() {
    close();
    Database& db = resolveDatabase();
    const auto params = boundParams();
    const ResultSet result = db.connection().execute(sqlText(), params);
    // Not reached when the statement throws, so the count of the previous run stays.
    rowsAffected_ = result.rowsAffected;
}

void Query::checkActive() const {
    if (!active())
        throw DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void Query::checkScrollable() const {
    if (forwardOnly_)
        throw DatabaseError(QStringLiteral("Operation not allowed on a unidirectional dataset"));
}

void Query::first() {
    checkActive();
    if (state_ == State::Edit)
        post();
    // At current_ 0 the first row is still in rows_[0], even after next() has hit the end of a
    // one-row result, so no second run is needed.
    if (forwardOnly_ && current_ > 0) {
        // Back to the start: the statement runs again.
        openCursor(*database_);
    }
    current_ = 0;
    bof_ = true;
    eof_ = rows_.empty();
    notify(Event::Scrolled);
}

void Query::next() {
    checkActive();
    if (state_ == State::Edit)
        post();
    bof_ = false;
    if (forwardOnly_) {
        std::vector<rtl::Variant> row;
        // Reads into a separate row, so at the end of the data the last row stays in rows_[0] and
        // can still be read.
        if (cursor_ && cursor_->fetch(row)) {
            rows_[0] = std::move(row);
            ++current_;
            ++fetched_;
        } else {
            eof_ = true;
            cursor_.reset(); // the engine's statement is released at once
        }
    } else if (current_ + 1 < recordCount()) {
        ++current_;
    } else {
        // The position does not move: with 3 rows, next() at current_ 2 leaves it at 2 and only
        // sets eof_.
        eof_ = true;
    }
    notify(Event::Scrolled);
}

void Query::prior() {
    checkActive();
    checkScrollable();
    if (state_ == State::Edit)
        post();
    eof_ = false;
    if (current_ > 0)
        --current_;
    else
        bof_ = true;
    notify(Event::Scrolled);
}

void Query::last() {
    checkActive();
    checkScrollable();
    if (state_ == State::Edit)
        post();
    current_ = rows_.empty() ? 0 : recordCount() - 1;
    // Set at once here, while a walk with next() needs one more step after reaching the last row.
    eof_ = true;
    bof_ = rows_.empty();
    notify(Event::Scrolled);
}

void Query::moveTo(int recNo) {
    checkActive();
    checkScrollable();
    // Checked before the post, so a bad number leaves a pending edit as it was.
    if (recNo < 1 || recNo > recordCount())
        throw DatabaseError(QStringLiteral("Record %1 does not exist").arg(recNo));
    if (state_ == State::Edit)
        post();
    current_ = recNo - 1;
    bof_ = eof_ = false;
    notify(Event::Scrolled);
}

Field& Query::field(int index) {
    if (index < 0 || index >= fieldCount())
        throw DatabaseError(QStringLiteral("Field index %1 out of range").arg(index));
    return *fields_[static_cast<std::size_t>(index)];
}

Field* Query::findField(const QString& name) {
    // With duplicate column names the first one wins; the others can be reached by index only.
    for (auto& f : fields_)
        if (rtl::sameText(f->name(), name))
            return f.get();
    return nullptr;
}

Field& Query::fieldByName(const QString& name) {
    if (Field* f = findField(name))
        return *f;
    throw DatabaseError(QStringLiteral("Field '%1' not found").arg(name));
}

rtl::Variant Query::currentValue(int column) const {
    if (!active() || rows_.empty())
        return rtl::Variant::null();
    if (state_ == State::Edit)
        return editBuffer_[static_cast<std::size_t>(column)];
    // A forward-only query has its sole row at index 0, while current_ goes on counting the rows
    // passed.
    return rows_[forwardOnly_ ? 0 : static_cast<std::size_t>(current_)]
                [static_cast<std::size_t>(column)];
}

void Query::setCachedUpdates(bool on) {
    // A pending edit is dropped, not posted, even when the setting keeps its value.
    if (state_ == State::Edit)
        cancel();
    cachedUpdates_ = on;
}

rtl::Variant Query::value(int row, int column) const {
    if (!active() || row < 0 || row >= recordCount() || column < 0 || column >= fieldCount())
        return rtl::Variant::null();
    if (state_ == State::Edit && row == current_)
        return editBuffer_[static_cast<std::size_t>(column)];
    // Earlier rows are gone: after five reads current_ is 4, so row 4 answers from rows_[0] and
    // row 3 gives Null.
    if (forwardOnly_)
        return row == current_ && !rows_.empty() ? rows_[0][static_cast<std::size_t>(column)]
                                                 : rtl::Variant::null();
    return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

void Query::edit() {
    checkActive();
    checkScrollable();
    if (!cachedUpdates_)
        throw DatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    if (rows_.empty())
        throw DatabaseError(QStringLiteral("Cannot edit an empty dataset"));
    // A repeated edit() must not refill the buffer, or values already set would be lost.
    if (state_ == State::Edit)
        return;
    // A copy, so that cancel() can drop the changes and leave the stored row untouched.
    editBuffer_ = rows_[static_cast<std::size_t>(current_)];
    state_ = State::Edit;
}

void Query::setCurrentValue(int column, const rtl::Variant& value) {
    if (state_ != State::Edit)
        throw DatabaseError(QStringLiteral("Dataset not in edit mode"));
    editBuffer_[static_cast<std::size_t>(column)] = value;
}

void Query::post() {
    if (state_ != State::Edit)
        return;
    rows_[static_cast<std::size_t>(current_)] = std::move(editBuffer_);
    editBuffer_.clear();
    // Back in Browse before the event, so observers read the posted row from rows_ and not the
    // emptied buffer.
    state_ = State::Browse;
    notify(Event::Edited);
}

void Query::cancel() {
    if (state_ != State::Edit)
        return;
    editBuffer_.clear();
    state_ = State::Browse;
}

int Query::addObserver(Observer observer) {
    const int id = nextObserver_++;
    observers_.emplace(id, std::move(observer));
    return id;
}

void Query::removeObserver(int id) {
    observers_.erase(id);
}

void Query::notify(Event event) {
    // Iterates over a copy, so an observer may add or remove observers during the call; one
    // removed in this round may still be called once.
    const auto copy = observers_;
    for (const auto& [id, observer] : copy)
        observer(event);
}

} // namespace korva::data
