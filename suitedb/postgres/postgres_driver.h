// Registration of the PostgreSQL back end with the data layer.
#pragma once

#include "platform/data/driver.h"

namespace korva::suitedb::postgres {

/// Opens PostgreSQL sessions from a parameter list: SERVER NAME (a libpq connection string,
/// `postgresql://...` or `host=... dbname=...`), USER NAME and PASSWORD.
class PostgresDriver : public data::Driver {
public:
    std::unique_ptr<data::DriverConnection> connect(const QStringList& params) override;
};

/// True when `serverName` names a PostgreSQL database rather than a file: a `postgresql://` or
/// `postgres://` URI, or `key=value` pairs.
bool isConnectionString(const QString& serverName);

/// The connection string as key='value' pairs without its password, for places that keep or show
/// it; empty for a string that does not parse.
QString connectionWithoutPassword(const QString& connection);

/// Registers the driver as "POSTGRESQL", and puts it in front of the drivers already
/// registered as "ORACLE" and "SUITEDB": their connections go to PostgreSQL when SERVER NAME is
/// a connection string, to the earlier driver otherwise. Call it after the embedded engine's
/// registration.
void registerPostgresDriver();

} // namespace korva::suitedb::postgres
