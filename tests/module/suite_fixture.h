// A suite database made for the tests, host connections on it, and a driver that records
// statements.
#pragma once

#include "platform/data/database.h"
#include "platform/data/driver.h"
#include "suitedb/engine/server_session.h"
#include "tests/support/qt_printers.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

namespace korva::test {

/// Passwords of the test database's logins and of the role KORVA_USER.
inline constexpr const char* userPassword = "senha-de-teste";
inline constexpr const char* rolePassword = "papel-secreto";

/// One statement as it reached an engine connection made through the driver "ORACLE".
struct RecordedStatement {
    QString sql;
    std::vector<data::BoundParam> params;
};

/// Registers the embedded engine and the suite's objects, then replaces the driver "ORACLE"
/// by one that records every statement of its connections (and still runs them). Once.
void registerTestDriver();
/// What the recording driver saw since the last clear.
std::vector<RecordedStatement>& recordedStatements();
QStringList recordedSql();

/// The path of the suite database of this test process, made once: logins "demo" (right PRINT
/// on F_RELATORIO_MOVIMENTACAO) and "consulta" (no right), role KORVA_USER, companies 1
/// ("Indústria Ltda") and 7 ("Comércio Sete"), no logos.
QString suiteDatabasePath();
/// An owner's session on it, for arranging data.
suitedb::ServerSession& ownerSession();
/// Stores `content` (or null) as the logo of `company`.
void setLogo(int company, const std::optional<QByteArray>& content);
/// A 2 × 2 24-bit Windows bitmap.
QByteArray smallBitmap();

/// The statements an own connection runs once connected, in order: the role, the NLS settings,
/// the company.
QStringList afterConnectStatements();

/// Writes `content` to the file at `path`, replacing it.
void writeFile(const QString& path, const QByteArray& content);

/// A session-parameter row as a host leaves it in korva.korva_session.
struct SessionRow {
    const char* name;
    std::optional<QString> value; // nullopt: a null value
    int order;
};

/// A host's connection: a database component with a connection of its own, logged in as
/// `user`, under `name` in the default session.
class HostConnection {
public:
    explicit HostConnection(const QString& name = QStringLiteral("Host_Base"),
                            const QString& user = QStringLiteral("demo"));
    data::Database& database() { return database_; }
    data::ConnectionHandle handle() const { return database_.handle(); }
    suitedb::ServerSession& session();
    /// Runs a statement on this connection.
    data::ResultSet run(const QString& sql, const std::vector<data::BoundParam>& params = {});
    /// Leaves a session-parameter row; a null value when `value` is empty.
    void leaveRow(const QString& name, const std::optional<QString>& value, int order);
    void leaveRows(const std::vector<SessionRow>& rows);
    /// The names of the rows left in korva.korva_session, in n_value order.
    QStringList rowNames();

private:
    data::Database database_;
};

} // namespace korva::test
