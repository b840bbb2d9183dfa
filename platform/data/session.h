// The data session: registry of database components and of the connection handles it issued.
#pragma once

#include <QString>
#include <map>
#include <memory>
#include <vector>

namespace korva::data {

class Database;
class DriverConnection;

/// An opaque connection handle. Only the session that issued it can turn it back into a
/// connection; hosts pass it across the C ABI as a pointer-sized value.
using ConnectionHandle = struct ConnectionHandleTag*;

/// A data session. The process has one default session, named "Default", shared by the host and
/// the module because both link this library. A session knows its database components by name
/// (without regard to case) and the connection handles it issued; it refuses any other handle.
/// Not thread-safe: used from the user-interface thread.
class Session {
public:
    explicit Session(const QString& name);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    static Session& defaultSession();
    const QString& name() const { return name_; }

    /// The database component registered under `name` (any case), or null.
    Database* findDatabase(const QString& name) const;

    /// Issues a handle for `connection`; the session keeps the connection alive until the handle
    /// is revoked.
    ConnectionHandle issueHandle(std::shared_ptr<DriverConnection> connection);
    void revokeHandle(ConnectionHandle handle);
    bool isIssued(ConnectionHandle handle) const;
    /// The connection behind a handle this session issued. Throws DatabaseError "Invalid
    /// connection handle" for a null handle or one it did not issue.
    std::shared_ptr<DriverConnection> connection(ConnectionHandle handle) const;

private:
    friend class Database;
    void registerDatabase(Database* database, const QString& name);
    void unregisterDatabase(Database* database);

    QString name_;
    std::vector<Database*> databases_;
    std::map<ConnectionHandle, std::unique_ptr<ConnectionHandleTag>> handles_;
};

} // namespace korva::data
