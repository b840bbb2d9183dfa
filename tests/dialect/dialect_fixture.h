// The Oracle dialect run alike on both engines: fixture, result texts and the table of cases.
//
// Every case runs on the embedded engine and on PostgreSQL, through the data layer's driver
// connection (what the module uses), on a fresh session over the tables of fixture.sql.
//
// Adding a case: put a row in a table of a *_test.cpp file here, or start a new table with
//
//     const Case kMine[] = {
//         {.sql = "SELECT NOME FROM KORVA_MAT.ALMOXARIFADO WHERE CODIGO_ALMOXARIFADO = :c",
//          .binds = {bind("c", 1)},
//          .expected = "Central"},
//         {.sql = "SELECT 1 / 0 FROM DUAL", .expected = "ORA-01476"},
//     };
//     INSTANTIATE_TEST_SUITE_P(Mine, DialectCase, onBothEngines(kMine), caseName);
//
// `expected` is the result as text (see resultText): columns joined by '|', rows by ';',
// numbers as 15 significant digits with '.', dates "YYYY-MM-DD HH:MM:SS", NULL as "NULL", a
// statement without rows as "changed N". An expected "ORA-nnnnn" asks for a failure with that
// code; "ORA-nnnnn: text" for that whole message, or its start when it ends with '*'.
// `columns` (optional) checks the result's column names; `anyOrder` compares the rows of a
// statement without ORDER BY whatever their order (write them sorted as texts). `setup` runs first
// in the same session (each must succeed); `cleanup` runs afterwards, whatever happened (failures
// ignored), and must undo what setup left outside the session (sequences, rows of ordinary tables),
// since the PostgreSQL database is shared by the test program's cases. `refusedOn` with `reason`
// skips the case on an engine that refuses it by design, showing the reason; never use it for mere
// work.
//
// A test that needs more than one statement's result (two sessions, a sequence of checks) is a
// TEST_P of a class derived from `BothEngines`, instantiated with KORVA_ON_BOTH_ENGINES(Class):
// `db()` is the session, `connect()` opens another, `run()` gives a statement's text as above.
#pragma once

#include "platform/data/driver.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/variant.h"
#include "tests/support/qt_printers.h"

#include <QString>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace korva::test::dialect {

enum class Engine { Embedded, Postgres };

/// "Embedded" or "Postgres", as test names show them.
const char* engineName(Engine engine);
void PrintTo(Engine engine, std::ostream* os);

/// A value as the dialect tables write it: "NULL", numbers with '.' and up to 15 significant
/// digits, dates "YYYY-MM-DD HH:MM:SS", texts as they are.
QString valueText(const rtl::Variant& value);
/// A result as the dialect tables write it: values of a row joined by '|', rows by ';'; "changed
/// N" for a statement that returns no rows.
QString resultText(const data::ResultSet& result, bool anyOrder = false);

/// Binds for the tables.
data::BoundParam bind(const char* name, double value);
data::BoundParam bind(const char* name, const char* text);
data::BoundParam bind(const char* name, const rtl::DateTime& date);
data::BoundParam bindNull(const char* name);

/// One statement and what both engines must give for it.
struct Case {
    const char* sql = nullptr;
    std::vector<data::BoundParam> binds = {};
    const char* expected = "";
    const char* columns = nullptr;
    bool anyOrder = false; // rows compared as a set (a statement without ORDER BY)
    std::vector<const char*> setup = {};
    std::vector<const char*> cleanup = {};
    std::optional<Engine> refusedOn = {};
    const char* reason = nullptr;
};
void PrintTo(const Case& c, std::ostream* os);

/// True when `got` (a result text or an error message) is what `expected` asks for; a failure
/// describes the difference.
::testing::AssertionResult matches(const QString& got, const char* expected);

/// A session on one engine over a fresh copy of the fixture's tables.
class DialectSession : public ::testing::Test {
protected:
    /// Opens the session; skips (with the reason) when PostgreSQL is asked for and no test
    /// cluster is configured.
    void open(Engine engine);
    void TearDown() override;

    data::DriverConnection& db() { return *db_; }
    bool hasSession() const { return db_ != nullptr; }
    /// Another session of the same database.
    std::unique_ptr<data::DriverConnection> connect();
    /// The result text of `sql`, or the message of the error it fails with.
    QString run(const QString& sql, const std::vector<data::BoundParam>& binds = {});
    QString run(data::DriverConnection& session, const QString& sql,
                const std::vector<data::BoundParam>& binds = {});
    Engine engine() const { return engine_; }

private:
    Engine engine_ = Engine::Embedded;
    QString location_; // the file, or the connection string
    std::unique_ptr<data::DriverConnection> db_;
};

/// Tests written out on both engines: class Mine : public BothEngines {}; TEST_P(Mine, ...);
/// KORVA_ON_BOTH_ENGINES(Mine);
class BothEngines : public DialectSession, public ::testing::WithParamInterface<Engine> {
protected:
    void SetUp() override { open(GetParam()); }
};

/// One row of a case table on one engine.
struct CaseOnEngine {
    Engine engine;
    const Case* c;
    int index;
};
void PrintTo(const CaseOnEngine& p, std::ostream* os);

/// The generator of a table's cases on both engines, and their test names ("Postgres_12").
::testing::internal::ParamGenerator<CaseOnEngine> onBothEngines(std::span<const Case> cases);
std::string caseName(const ::testing::TestParamInfo<CaseOnEngine>& info);
std::string engineParamName(const ::testing::TestParamInfo<Engine>& info);

class DialectCase : public DialectSession, public ::testing::WithParamInterface<CaseOnEngine> {
protected:
    void SetUp() override;
    void TearDown() override;
};

} // namespace korva::test::dialect

/// Instantiates the tests of a class derived from BothEngines on both engines.
#define KORVA_ON_BOTH_ENGINES(suite)                                                               \
    INSTANTIATE_TEST_SUITE_P(Engines, suite,                                                       \
                             ::testing::Values(::korva::test::dialect::Engine::Embedded,           \
                                               ::korva::test::dialect::Engine::Postgres),          \
                             ::korva::test::dialect::engineParamName)
