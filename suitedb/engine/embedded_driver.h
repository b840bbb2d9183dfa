// The embedded engine as a driver of the data layer.
#pragma once

#include "platform/data/driver.h"
#include "suitedb/engine/server_session.h"

namespace korva::suitedb {

/// A data-layer connection that is one server session of the embedded engine.
class EmbeddedConnection : public data::DriverConnection {
public:
    explicit EmbeddedConnection(std::unique_ptr<ServerSession> session)
        : session_(std::move(session)) {}
    data::ResultSet execute(const QString& sql,
                            const std::vector<data::BoundParam>& params) override {
        return session_->execute(sql, params);
    }
    std::unique_ptr<data::DriverCursor>
    openCursor(const QString& sql, const std::vector<data::BoundParam>& params) override {
        return session_->openCursor(sql, params);
    }
    ServerSession& session() { return *session_; }

private:
    std::unique_ptr<ServerSession> session_;
};

/// Opens sessions from a parameter list: SERVER NAME (the file), USER NAME, PASSWORD, and
/// optionally BUSY TIMEOUT (milliseconds a statement waits for another writer's lock; 5000).
class EmbeddedDriver : public data::Driver {
public:
    std::unique_ptr<data::DriverConnection> connect(const QStringList& params) override;
};

/// The server session behind a data-layer connection of the embedded engine; null for another
/// engine's connection. For hosts and tests (the module never needs it).
ServerSession* serverSession(data::DriverConnection& connection);

} // namespace korva::suitedb
