// The test cluster and a database of each test program on it.
#include "tests/postgres/pg_fixture.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdlib>
#include <unistd.h>

namespace korva::test {

using suitedb::postgres::PgConnection;

// Gives a test program its own database on the cluster named by an environment variable.
// clusterConnection turns that variable into a connection string or one of two markers, empty for
// unset and "invalid" for an unreadable file, and the set-up functions branch on them.
// SetUpTestSuite creates the database and fills connection_, which SetUp then opens through
// connectOwner; TearDownTestSuite drops the database again.
QString PgTest::connection_;
QString PgTest::database_;

QString clusterConnection(const QString& database) {
    const char* dir = std::getenv("KORVA_TEST_PG_CLUSTER");
    if (!dir || !*dir)
        return {};
    QFile file(QString::fromLocal8Bit(dir) + QStringLiteral("/connection"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("invalid");
    QString c = QString::fromUtf8(file.readAll()).trimmed();
    // With korva_test_42 as the database, "dbname=postgres" becomes "dbname=korva_test_42"; a
    // string without exactly that text comes back unchanged.
    c.replace(QStringLiteral("dbname=postgres"), QStringLiteral("dbname=") + database);
    return c;
}

void PgTest::SetUpTestSuite() {
    const QString admin = clusterConnection();
    if (admin.isEmpty())
        return;
    if (admin == QLatin1String("invalid"))
        return; // SetUp fails each test with the reason
    database_ = QStringLiteral("korva_test_%1").arg(getpid());
    auto owner = PgConnection::open(admin);
    // The name holds only the process id, which can recur, so a database left by an earlier run
    // must go before CREATE.
    owner->executeNative(QStringLiteral("DROP DATABASE IF EXISTS ") + database_);
    owner->executeNative(QStringLiteral("CREATE DATABASE ") + database_);
    connection_ = clusterConnection(database_);
    PgConnection::open(connection_)->installSupport();
}

void PgTest::TearDownTestSuite() {
    if (database_.isEmpty())
        return;
    auto owner = PgConnection::open(clusterConnection());
    // FORCE ends sessions still connected to the database, which would otherwise make the DROP
    // fail.
    owner->executeNative(QStringLiteral("DROP DATABASE IF EXISTS ") + database_ +
                         QStringLiteral(" WITH (FORCE)"));
    database_.clear();
    connection_.clear();
}

void PgTest::SetUp() {
    const QString admin = clusterConnection();
    if (admin.isEmpty())
        GTEST_SKIP() << "KORVA_TEST_PG_CLUSTER is not set: no PostgreSQL cluster to test on "
                        "(ctest starts one; by hand: scripts/pg-cluster.sh start DIR)";
    ASSERT_NE(admin, QStringLiteral("invalid"))
        << "KORVA_TEST_PG_CLUSTER names no running cluster: "
        << std::getenv("KORVA_TEST_PG_CLUSTER");
    ASSERT_FALSE(connection_.isEmpty());
    db = connectOwner();
}

std::unique_ptr<PgConnection> PgTest::connectOwner() {
    return PgConnection::open(connection_);
}

} // namespace korva::test
