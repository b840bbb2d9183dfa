// The database component: a named connection that queries reach by the database name.
#pragma once

#include "platform/data/session.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace korva::data {

class DriverConnection;
class Query;

/// A database component, registered in its session under its database name.
///
/// States: not connected; attached (setHandle() with a handle its session issued: connected at
/// once through that connection, the after-connect handler does not run); own connection (open(),
/// or the first query that needs it: the driver connects with the parameter list, then the
/// after-connect handler runs). close() and setHandle(nullptr) close every dataset attached and
/// release the connection; an attached connection is never closed, it belongs to whoever issued
/// it. The parameter list, driver and database name cannot change while connected.
class Database {
public:
    explicit Database(Session& session = Session::defaultSession());
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Session& session() const { return session_; }

    const QString& databaseName() const { return databaseName_; }
    /// Registers the component under `name`; a name another component holds is refused.
    void setDatabaseName(const QString& name);
    const QString& driverName() const { return driverName_; }
    void setDriverName(const QString& name);
    bool loginPrompt() const { return loginPrompt_; }
    void setLoginPrompt(bool on) { loginPrompt_ = on; }

    /// Lines "NAME=value".
    const QStringList& params() const { return params_; }
    /// Replaces every line. Throws DatabaseError while connected.
    void setParams(const QStringList& lines);
    /// First line whose name (up to '=') matches without regard to case; empty when absent.
    QString paramValue(const QString& name, bool* found = nullptr) const;

    using AfterConnect = std::function<void(Database&)>;
    void setAfterConnect(AfterConnect handler) { afterConnect_ = std::move(handler); }

    bool connected() const { return connection_ != nullptr; }
    /// Connected through a connection of its own (not a borrowed handle).
    bool ownsConnection() const { return connected() && ownHandle_ != nullptr; }

    /// Opens a connection of its own unless connected. When the after-connect handler fails the
    /// connection stays open and the error propagates.
    void open();
    /// Closes every dataset attached, then releases the connection.
    void close();

    /// The handle of the current connection: the borrowed one, or the one the session issued for
    /// the component's own connection; null when not connected.
    ConnectionHandle handle() const;
    /// Attaches to a connection of this component's session (closing first); null only detaches.
    /// Throws DatabaseError for a handle the session did not issue.
    void setHandle(ConnectionHandle handle);

    /// The connection, opening one of its own when not connected.
    DriverConnection& connection();

    void closeDatasets();

private:
    friend class Query;
    void attachDataset(Query* query);
    void detachDataset(Query* query);

    Session& session_;
    QString databaseName_;
    QString driverName_ = QStringLiteral("ORACLE");
    bool loginPrompt_ = false;
    QStringList params_;
    AfterConnect afterConnect_;
    std::shared_ptr<DriverConnection> connection_;
    ConnectionHandle borrowedHandle_ = nullptr;
    ConnectionHandle ownHandle_ = nullptr;
    std::vector<Query*> datasets_;
};

} // namespace korva::data
