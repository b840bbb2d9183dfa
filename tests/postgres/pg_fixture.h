// The test cluster and a database of each test program on it.
#pragma once

#include "platform/data/database_error.h"
#include "suitedb/postgres/pg_connection.h"

#include <gtest/gtest.h>
#include <utility>

namespace korva::test {

/// The owner's connection string of the test cluster named by KORVA_TEST_PG_CLUSTER, with
/// `database` as its database; empty when the variable is not set (a run by hand). A variable
/// that names no running cluster fails the test.
QString clusterConnection(const QString& database = QStringLiteral("postgres"));

/// Runs `fn` and gives the Oracle number and message of the error it throws; {0, ""} when none.
template <class F> std::pair<int, QString> failure(F&& fn) {
    try {
        fn();
    } catch (const data::DatabaseError& e) {
        return {e.nativeCode(), e.message()};
    }
    return {0, QString()};
}

/// A database of its own for one test program, made once (with the dialect's support objects)
/// and dropped at the end. Tests skip, with the reason, when no cluster is configured.
class PgTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    /// A new owner session of the test database.
    static std::unique_ptr<suitedb::postgres::PgConnection> connectOwner();
    static QString connection() { return connection_; }

    std::unique_ptr<suitedb::postgres::PgConnection> db;

private:
    static QString connection_;
    static QString database_;
};

} // namespace korva::test
