// The dialect tests' fixture: one database per engine per test program, a fresh session per test.
#include "tests/dialect/dialect_fixture.h"

#include "platform/data/database_error.h"
#include "suitedb/engine/embedded_driver.h"
#include "suitedb/engine/server_catalog.h"
#include "suitedb/engine/server_session.h"
#include "suitedb/postgres/pg_connection.h"
#include "tests/postgres/pg_fixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

namespace korva::test::dialect {

using suitedb::EmbeddedConnection;
using suitedb::ServerSession;
using suitedb::postgres::PgConnection;

namespace {

// Gives each dialect test a session on one of two engines and turns what a statement returns into
// a text that a table of cases can state. A test's SetUp opens the session through Databases,
// which hands out a new file copy for the embedded engine and one shared database per program for
// PostgreSQL. A case then runs its setup statements, its own statement and its cleanup in that one
// session. Results and error messages both end up as texts and go through the same comparison.
QString fixtureScript() {
    QFile file(QStringLiteral(KORVA_TEST_SOURCE_DIR "/fixture.sql"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read tests/dialect/fixture.sql");
    return QString::fromUtf8(file.readAll());
}

// The fixture's embedded database, built on first use and copied for every test; and the
// PostgreSQL database of this program, made on first use and dropped when the program ends.
class Databases : public ::testing::Environment {
public:
    // The static is a pointer because GoogleTest deletes the registered environment itself; a
    // static object would be destroyed twice.
    static Databases& instance() {
        static Databases* databases = [] {
            auto* d = new Databases;
            ::testing::AddGlobalTestEnvironment(d); // owned by GoogleTest
            return d;
        }();
        return *databases;
    }

    QString embeddedCopy() {
        if (original_.isEmpty()) {
            if (!dir_.isValid())
                throw std::runtime_error("no temporary folder");
            original_ = dir_.filePath(QStringLiteral("fixture.db"));
            suitedb::createDatabase(original_);
            // The owner's session is a temporary that goes at the end of this statement, before
            // the file is copied.
            ServerSession::openAsOwner(original_)->executeScript(fixtureScript());
        }
        // QFile::copy does not overwrite, so the counter gives each copy a name of its own:
        // case-1.db, case-2.db and so on.
        const QString copy = dir_.filePath(QStringLiteral("case-%1.db").arg(++copies_));
        if (!QFile::copy(original_, copy))
            throw std::runtime_error("cannot copy the fixture database");
        return copy;
    }

    // The connection string of this program's database; empty without a cluster.
    QString postgres() {
        const QString admin = clusterConnection();
        // An empty text or "invalid" goes back unchanged, and DialectSession::open turns the first
        // into a skip and the second into a failure. A filled connection_ means the database has
        // already been made.
        if (admin.isEmpty() || admin == QLatin1String("invalid") || !connection_.isEmpty())
            return admin.isEmpty() || admin == QLatin1String("invalid") ? admin : connection_;
        // The process id keeps programs that run at the same time on one cluster apart. The DROP
        // that follows clears a database left under the same id by a run that never reached
        // TearDown.
        database_ = QStringLiteral("korva_dialect_%1").arg(getpid());
        auto owner = PgConnection::open(admin);
        owner->executeNative(QStringLiteral("DROP DATABASE IF EXISTS ") + database_);
        owner->executeNative(QStringLiteral("CREATE DATABASE ") + database_);
        connection_ = clusterConnection(database_);
        auto db = PgConnection::open(connection_);
        db->installSupport();
        db->executeScript(fixtureScript());
        return connection_;
    }

    void TearDown() override {
        // Empty when no test asked for PostgreSQL, so there is nothing to drop.
        if (database_.isEmpty())
            return;
        // Connects to the cluster's own database, since PostgreSQL refuses to drop the one a
        // session is connected to. FORCE ends sessions that are still open on it.
        PgConnection::open(clusterConnection())
            ->executeNative(QStringLiteral("DROP DATABASE IF EXISTS ") + database_ +
                            QStringLiteral(" WITH (FORCE)"));
        // Cleared names make a later postgres() call build the database anew, as when GoogleTest
        // repeats the run.
        database_.clear();
        connection_.clear();
    }

private:
    QTemporaryDir dir_;
    QString original_;
    int copies_ = 0;
    QString database_, connection_;
};

std::unique_ptr<data::DriverConnection> openSession(Engine engine, const QString& location) {
    if (engine == Engine::Embedded)
        return std::make_unique<EmbeddedConnection>(ServerSession::openAsOwner(location));
    return PgConnection::open(location);
}

} // namespace

const char* engineName(Engine engine) {
    return engine == Engine::Embedded ? "Embedded" : "Postgres";
}

void PrintTo(Engine engine, std::ostream* os) {
    *os << engineName(engine);
}

QString valueText(const rtl::Variant& value) {
    switch (value.type()) {
    case rtl::VarType::Null:
    case rtl::VarType::Empty:
        return QStringLiteral("NULL");
    case rtl::VarType::Date:
        return value.toDateTime().toQDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case rtl::VarType::Double:
    case rtl::VarType::Single:
    case rtl::VarType::Currency: {
        const double d = value.toDouble();
        // Zero is written apart because a negative zero would come out as "-0". Fifteen digits
        // hide binary noise: 0.1 + 0.2 reads 0.3.
        return d == 0 ? QStringLiteral("0") : QString::number(d, 'g', 15);
    }
    case rtl::VarType::Boolean:
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    default:
        // Numbers left over here are written as 64-bit integers, which keeps digits that a double
        // would lose past 2^53.
        if (value.isNumeric())
            return QString::number(value.toInt64());
        return value.toString();
    }
}

QString resultText(const data::ResultSet& result, bool anyOrder) {
    if (!result.returnsRows)
        return QStringLiteral("changed %1").arg(result.rowsAffected);
    QStringList rows;
    for (const auto& row : result.rows) {
        QStringList values;
        for (const auto& v : row)
            values.push_back(valueText(v));
        rows.push_back(values.join(u'|'));
    }
    // Sorts the finished row texts, so "10" comes before "9"; the expected text must list its rows
    // in that order.
    if (anyOrder)
        rows.sort();
    return rows.join(u';');
}

data::BoundParam bind(const char* name, double value) {
    return {QString::fromUtf8(name), rtl::Variant::fromDouble(value)};
}
data::BoundParam bind(const char* name, const char* text) {
    return {QString::fromUtf8(name), rtl::Variant::fromUString(QString::fromUtf8(text))};
}
data::BoundParam bind(const char* name, const rtl::DateTime& date) {
    return {QString::fromUtf8(name), rtl::Variant::fromDate(date)};
}
data::BoundParam bindNull(const char* name) {
    return {QString::fromUtf8(name), rtl::Variant::null()};
}

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.sql;
    for (const auto& b : c.binds)
        *os << " [:" << b.name.toStdString() << " = " << valueText(b.value).toStdString() << "]";
}

void PrintTo(const CaseOnEngine& p, std::ostream* os) {
    *os << engineName(p.engine) << ": ";
    PrintTo(*p.c, os);
}

::testing::AssertionResult matches(const QString& got, const char* expected) {
    QString want = QString::fromUtf8(expected);
    bool same = false;
    // A bare code has 9 characters, "ORA-" and five digits. "ORA-01722" thus accepts "ORA-01722:
    // invalid number", while an expected text that goes on after the code must equal the whole
    // message unless it ends with '*'.
    if (want.startsWith(QLatin1String("ORA-")) && want.size() == 9) {
        same = got.startsWith(want) && (got.size() == 9 || got.at(9) == u':');
    } else if (want.startsWith(QLatin1String("ORA-")) && want.endsWith(u'*')) {
        want.chop(1);
        same = got.startsWith(want);
    } else {
        same = got == want;
    }
    if (same)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got      \"" << got.toStdString() << "\"\n"
                                         << "expected \"" << expected << "\"";
}

void DialectSession::open(Engine engine) {
    engine_ = engine;
    if (engine == Engine::Embedded) {
        location_ = Databases::instance().embeddedCopy();
    } else {
        // The skip and the assertion below return from this method only, leaving db_ null, so a
        // caller with more to do has to check for them.
        location_ = Databases::instance().postgres();
        if (location_.isEmpty())
            GTEST_SKIP() << "KORVA_TEST_PG_CLUSTER is not set: no PostgreSQL cluster to test on "
                            "(ctest starts one; by hand: scripts/pg-cluster.sh start DIR)";
        ASSERT_NE(location_, QStringLiteral("invalid"))
            << "KORVA_TEST_PG_CLUSTER names no running cluster: "
            << std::getenv("KORVA_TEST_PG_CLUSTER");
    }
    db_ = openSession(engine, location_);
}

void DialectSession::TearDown() {
    // The session closes before its file is removed. The location is still empty when a test was
    // skipped before open.
    db_.reset();
    if (engine_ == Engine::Embedded && !location_.isEmpty())
        QFile::remove(location_);
}

std::unique_ptr<data::DriverConnection> DialectSession::connect() {
    return openSession(engine_, location_);
}

QString DialectSession::run(const QString& sql, const std::vector<data::BoundParam>& binds) {
    return run(*db_, sql, binds);
}

QString DialectSession::run(data::DriverConnection& session, const QString& sql,
                            const std::vector<data::BoundParam>& binds) {
    try {
        // Only DatabaseError becomes a text; any other exception reaches GoogleTest as a failure.
        return resultText(session.execute(sql, binds));
    } catch (const data::DatabaseError& e) {
        return e.message();
    }
}

::testing::internal::ParamGenerator<CaseOnEngine> onBothEngines(std::span<const Case> cases) {
    // The entries point into the caller's table, so that table must live as long as the tests, as
    // one at namespace scope does.
    std::vector<CaseOnEngine> all;
    for (Engine engine : {Engine::Embedded, Engine::Postgres})
        for (std::size_t i = 0; i < cases.size(); ++i)
            all.push_back({engine, &cases[i], static_cast<int>(i)});
    return ::testing::ValuesIn(all);
}

std::string caseName(const ::testing::TestParamInfo<CaseOnEngine>& info) {
    // The index is the row's position from 0, so a row inserted in the middle of a table renames
    // the tests after it.
    return std::string(engineName(info.param.engine)) + "_" + std::to_string(info.param.index);
}

std::string engineParamName(const ::testing::TestParamInfo<Engine>& info) {
    return engineName(info.param);
}

void DialectCase::SetUp() {
    const CaseOnEngine& p = GetParam();
    // An empty refusedOn equals no engine. The check comes before open, so a refused case costs no
    // database copy.
    if (p.c->refusedOn == p.engine)
        GTEST_SKIP() << "refused on " << engineName(p.engine) << " by design: " << p.c->reason;
    open(p.engine);
    if (IsSkipped() || HasFatalFailure())
        return;
    // Runs in the session the case will use, since an ALTER SESSION would be lost in another one.
    for (const char* sql : p.c->setup) {
        try {
            db().execute(QString::fromUtf8(sql), {});
        } catch (const data::DatabaseError& e) {
            FAIL() << "setup failed: " << sql << ": " << e.message().toStdString();
        }
    }
}

void DialectCase::TearDown() {
    // GoogleTest calls TearDown after a skipped or failed SetUp too, when there may be no session.
    // run turns errors into texts, so a failing cleanup statement does not stop the next.
    if (hasSession())
        for (const char* sql : GetParam().c->cleanup)
            run(QString::fromUtf8(sql));
    DialectSession::TearDown();
}

TEST_P(DialectCase, Runs) {
    const Case& c = *GetParam().c;
    try {
        const auto result = db().execute(QString::fromUtf8(c.sql), c.binds);
        EXPECT_TRUE(matches(resultText(result, c.anyOrder), c.expected));
        if (c.columns) {
            QStringList names;
            for (const auto& column : result.columns)
                names.push_back(column.name);
            EXPECT_EQ(names.join(u'|').toStdString(), c.columns);
        }
    } catch (const data::DatabaseError& e) {
        // A failure is compared like a result, so a case that expected rows shows the error
        // message as what it got.
        EXPECT_TRUE(matches(e.message(), c.expected));
    }
}

} // namespace korva::test::dialect
