// The fault-injecting test driver.
#include "tests/errors/fault_driver.h"

#include "platform/data/database_error.h"
#include "platform/data/driver.h"

#include <memory>

namespace korva::test {
namespace {

// Lets a test make chosen SQL statements fail on a connection that otherwise works as usual.
// FaultDriver wraps each connection of the inner driver in a FaultConnection, which checks g_fault
// before it passes a statement on. The fault is shared by all these connections, so setting or
// clearing it also affects those already open.
struct Fault {
    QString text;
    QString error;
} g_fault;

class FaultConnection : public data::DriverConnection {
public:
    explicit FaultConnection(std::unique_ptr<data::DriverConnection> inner)
        : inner_(std::move(inner)) {}
    data::ResultSet execute(const QString& sql,
                            const std::vector<data::BoundParam>& params) override {
        // An empty text means no fault is set; without that test contains() would match every
        // statement.
        if (!g_fault.text.isEmpty() && sql.contains(g_fault.text, Qt::CaseInsensitive))
            throw data::DatabaseError(g_fault.error);
        return inner_->execute(sql, params);
    }

private:
    std::unique_ptr<data::DriverConnection> inner_;
};

class FaultDriver : public data::Driver {
public:
    explicit FaultDriver(std::shared_ptr<data::Driver> inner) : inner_(std::move(inner)) {}
    std::unique_ptr<data::DriverConnection> connect(const QStringList& params) override {
        return std::make_unique<FaultConnection>(inner_->connect(params));
    }

private:
    std::shared_ptr<data::Driver> inner_;
};

} // namespace

void installFaultDriver() {
    static const bool installed = [] {
        // The "ORACLE" driver is looked up here, so it has to be registered before the first call.
        data::registerDriver(
            QString::fromLatin1(faultDriverName),
            std::make_shared<FaultDriver>(data::findDriver(QStringLiteral("ORACLE"))));
        return true;
    }();
    (void)installed;
}

void failStatementsContaining(const QString& text, const QString& error) {
    // Replaces the previous fault, so one text at a time can fail.
    g_fault = {text, error};
}

void stopFailingStatements() {
    g_fault = {};
}

} // namespace korva::test
