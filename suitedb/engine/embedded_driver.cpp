// Registration of the embedded engine with the data layer.
#include "suitedb/engine/embedded_driver.h"

#include "suitedb/engine/server_catalog.h"

namespace korva::suitedb {

std::unique_ptr<data::DriverConnection> EmbeddedDriver::connect(const QStringList& params) {
    auto session = ServerSession::open(data::paramValue(params, QStringLiteral("SERVER NAME")),
                                       data::paramValue(params, QStringLiteral("USER NAME")),
                                       data::paramValue(params, QStringLiteral("PASSWORD")));
    // How long a statement waits for another writer's lock before it fails with ORA-00054.
    bool valid = false;
    const int busyTimeout = data::paramValue(params, QStringLiteral("BUSY TIMEOUT")).toInt(&valid);
    if (valid && busyTimeout >= 0)
        session->setBusyTimeout(busyTimeout);
    return std::make_unique<EmbeddedConnection>(std::move(session));
}

ServerSession* serverSession(data::DriverConnection& connection) {
    auto* embedded = dynamic_cast<EmbeddedConnection*>(&connection);
    return embedded ? &embedded->session() : nullptr;
}

void registerEmbeddedDriver() {
    auto driver = std::make_shared<EmbeddedDriver>();
    data::registerDriver(QStringLiteral("ORACLE"), driver);
    data::registerDriver(QStringLiteral("SUITEDB"), driver);
}

} // namespace korva::suitedb
