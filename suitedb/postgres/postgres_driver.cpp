// Registration of the PostgreSQL back end, and the choice of engine by the server name.
#include "suitedb/postgres/postgres_driver.h"

#include "platform/data/database_error.h"
#include "suitedb/postgres/pg_connection.h"

#include <QRegularExpression>

#include <libpq-fe.h>

namespace korva::suitedb::postgres {

// Opens PostgreSQL sessions and decides, connection by connection, which engine serves a request.
// registerPostgresDriver() wraps whatever is registered as ORACLE and SUITEDB in an EngineChoice,
// which tests SERVER NAME with isConnectionString() and hands the unchanged parameters to
// PostgreSQL or to the earlier driver. Callers can thus keep their driver name and switch engines
// by the server name alone.
std::unique_ptr<data::DriverConnection> PostgresDriver::connect(const QStringList& params) {
    return PgConnection::open(data::paramValue(params, QStringLiteral("SERVER NAME")),
                              data::paramValue(params, QStringLiteral("USER NAME")),
                              data::paramValue(params, QStringLiteral("PASSWORD")));
}

bool isConnectionString(const QString& serverName) {
    // Anchored at the start, so "host = db" matches, while a path such as "C:/data/x=1" does not,
    // because the colon comes before any "=".
    static const QRegularExpression keyValue(QStringLiteral("^\\s*[A-Za-z_]+\\s*="));
    return serverName.startsWith(QLatin1String("postgresql://")) ||
           serverName.startsWith(QLatin1String("postgres://")) ||
           keyValue.match(serverName).hasMatch();
}

QString connectionWithoutPassword(const QString& connection) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(connection.toUtf8().constData(), &error);
    if (!options) {
        PQfreemem(error);
        return {};
    }
    QStringList pairs;
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        // Options the string does not set have a null value here, so the result holds no libpq
        // defaults.
        if (!o->val || QLatin1String(o->keyword) == QLatin1String("password"))
            continue;
        QString value = QString::fromUtf8(o->val);
        // Backslashes must be doubled first; in the other order the backslash added before a quote
        // would itself be doubled and the quote would end the value.
        value.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
        pairs.push_back(QLatin1String(o->keyword) + QStringLiteral("='") + value + u'\'');
    }
    PQconninfoFree(options);
    return pairs.join(u' ');
}

namespace {

// Sends a connection to PostgreSQL or to the engine registered before it, by the server name.
class EngineChoice : public data::Driver {
public:
    EngineChoice(std::shared_ptr<data::Driver> postgres, std::shared_ptr<data::Driver> other)
        : postgres_(std::move(postgres)), other_(std::move(other)) {}
    std::unique_ptr<data::DriverConnection> connect(const QStringList& params) override {
        // Without an earlier driver other_ is null, and PostgreSQL gets each connection, whatever
        // its server name.
        if (isConnectionString(data::paramValue(params, QStringLiteral("SERVER NAME"))) || !other_)
            return postgres_->connect(params);
        return other_->connect(params);
    }

private:
    std::shared_ptr<data::Driver> postgres_, other_;
};

} // namespace

void registerPostgresDriver() {
    auto postgres = std::make_shared<PostgresDriver>();
    data::registerDriver(QStringLiteral("POSTGRESQL"), postgres);
    for (const QString& name : {QStringLiteral("ORACLE"), QStringLiteral("SUITEDB")}) {
        std::shared_ptr<data::Driver> earlier;
        // An unregistered name is no error here: the exception leaves earlier null, which
        // EngineChoice accepts.
        try {
            earlier = data::findDriver(name);
        } catch (const data::DatabaseError&) {
        }
        // Without this check a second call would wrap the existing choice in another one.
        if (std::dynamic_pointer_cast<EngineChoice>(earlier))
            continue; // registered twice
        data::registerDriver(name, std::make_shared<EngineChoice>(postgres, earlier));
    }
}

} // namespace korva::suitedb::postgres
