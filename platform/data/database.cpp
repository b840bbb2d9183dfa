// The database component.
#include "platform/data/database.h"

#include "platform/data/database_error.h"
#include "platform/data/driver.h"
#include "platform/data/query.h"

#include <algorithm>

namespace korva::data {

// Keeps one connection, opened here through a driver or borrowed by handle, and the list of
// queries that use it. connection_ alone decides whether the component is connected; ownHandle_ or
// borrowedHandle_ tells where the connection came from. Queries enter and leave through
// attachDataset and detachDataset, and close() shuts them before it lets the connection go.
Database::Database(Session& session) : session_(session) {}

Database::~Database() {
    try {
        close();
    } catch (...) {
        // Destruction must not throw; closing datasets cannot fail in practice.
    }
    // Queries still listed, as after a failed close, outlive this object and must not keep a
    // pointer to it.
    for (Query* q : datasets_)
        q->database_ = nullptr;
    session_.unregisterDatabase(this);
}

void Database::setDatabaseName(const QString& name) {
    if (connected())
        throw DatabaseError(QStringLiteral("Cannot change the database name while connected"));
    // Registration comes first: a refused name throws and databaseName_ keeps the old one.
    session_.registerDatabase(this, name);
    databaseName_ = name;
}

void Database::setDriverName(const QString& name) {
    if (connected())
        throw DatabaseError(QStringLiteral("Cannot change the driver while connected"));
    driverName_ = name;
}

void Database::setParams(const QStringList& lines) {
    if (connected())
        throw DatabaseError(
            QStringLiteral(
                "Cannot change the parameter list of database '%1' while it is connected")
                .arg(databaseName_));
    params_ = lines;
}

QString Database::paramValue(const QString& name, bool* found) const {
    return data::paramValue(params_, name, found);
}

void Database::open() {
    if (connected())
        return;
    auto driver = findDriver(driverName_);
    std::shared_ptr<DriverConnection> conn = driver->connect(params_);
    ownHandle_ = session_.issueHandle(conn);
    // connection_ is set last, so a failure while connecting or issuing the handle leaves the
    // component unconnected; the handler below already sees it connected.
    connection_ = std::move(conn);
    if (afterConnect_)
        afterConnect_(*this);
}

void Database::close() {
    closeDatasets();
    // Only an own handle is revoked; a borrowed one is just forgotten.
    if (ownHandle_)
        session_.revokeHandle(ownHandle_);
    ownHandle_ = nullptr;
    borrowedHandle_ = nullptr;
    connection_.reset();
}

ConnectionHandle Database::handle() const {
    return ownHandle_ ? ownHandle_ : borrowedHandle_;
}

void Database::setHandle(ConnectionHandle handle) {
    if (handle == nullptr) {
        close();
        return;
    }
    // Attaching the same handle again keeps the datasets open.
    if (handle == this->handle())
        return;
    auto conn = session_.connection(handle); // refuses a foreign handle before anything changes
    close();
    borrowedHandle_ = handle;
    connection_ = std::move(conn);
}

DriverConnection& Database::connection() {
    if (!connected())
        open();
    return *connection_;
}

void Database::closeDatasets() {
    // Closing detaches the query from this list; work on a copy.
    const auto open = datasets_;
    for (Query* q : open)
        q->close();
}

void Database::attachDataset(Query* query) {
    // Added once however often it is attached, so closeDatasets closes it once.
    if (std::find(datasets_.begin(), datasets_.end(), query) == datasets_.end())
        datasets_.push_back(query);
}

void Database::detachDataset(Query* query) {
    datasets_.erase(std::remove(datasets_.begin(), datasets_.end(), query), datasets_.end());
}

} // namespace korva::data
