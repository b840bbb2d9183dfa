// The data tests' fixture.
#include "tests/data/data_fixture.h"

#include "suitedb/engine/server_catalog.h"
#include "suitedb/engine/server_error.h"
#include "suitedb/engine/server_session.h"

namespace korva::data::test {

namespace {
// Builds the small server that the data tests log in to, and reads single values back from it. The
// stored routines and the driver are registered once per process, because the catalog is shared by
// every test, while SetUp creates a new database file in the fixture's temporary folder each time.
// The owner's session creates the user before the script grants that user rights on the sample
// table. Tests then connect with loginParams and query through scalar.
void registerObjectsOnce() {
    static bool done = false;
    if (done)
        return;
    done = true;
    using suitedb::ServerSession;
    auto& catalog = suitedb::ServerCatalog::instance();
    catalog.addFunction(QStringLiteral("KORVA.PKG_KORVA.GET_EMPRESA"), 0,
                        [](ServerSession& s, std::span<const rtl::Variant>) {
                            // A session with no company set yields null, not 0, so the two can be
                            // told apart.
                            return s.currentCompany()
                                       ? rtl::Variant::fromInteger(*s.currentCompany())
                                       : rtl::Variant::null();
                        });
    catalog.addProcedure(QStringLiteral("KORVA.PKG_KORVA.SET_EMPRESA"),
                         [](ServerSession& s, std::span<const rtl::Variant> a) {
                             // A null argument becomes company 0 instead of failing.
                             s.setCurrentCompany(static_cast<int>(s.toNumber(a[0]).value_or(0)));
                         });
    catalog.addProcedure(QStringLiteral("KORVA.SET_NLS_PARAMETERS"),
                         [](ServerSession& s, std::span<const rtl::Variant>) {
                             suitedb::NlsSettings nls;
                             nls.decimalSeparator = u',';
                             s.setNls(nls);
                         });
    suitedb::registerEmbeddedDriver();
}
} // namespace

void DataTest::SetUp() {
    registerObjectsOnce();
    ASSERT_TRUE(dir_.isValid());
    path_ = dir_.filePath(QStringLiteral("suite.db"));
    suitedb::createDatabase(path_);
    auto owner = suitedb::ServerSession::openAsOwner(path_);
    suitedb::createUser(*owner, QStringLiteral("KORVA"), QStringLiteral("pw-usuario"));
    suitedb::createRole(*owner, QStringLiteral("KORVA_USER"), QStringLiteral("pw-papel"));
    // The rows mix filled and null columns: company 1 has both name and date, 2 lacks the date and
    // 3 lacks both. The rights go to the user directly, so the table can be read without enabling
    // the role.
    owner->executeScript(QStringLiteral(R"(
        CREATE TABLE KORVA_FIS.EMPRESA (CODIGO_EMPRESA NUMBER NOT NULL, RAZAO_SOCIAL VARCHAR2(60), FUNDACAO DATE);
        INSERT INTO KORVA_FIS.EMPRESA VALUES (1, 'Korva Indústria', DATE '2001-02-03');
        INSERT INTO KORVA_FIS.EMPRESA VALUES (2, 'Beta Ltda', NULL);
        INSERT INTO KORVA_FIS.EMPRESA VALUES (3, NULL, NULL);
        GRANT SELECT, INSERT, UPDATE, DELETE ON KORVA_FIS.EMPRESA TO KORVA;
    )"));
}

QStringList DataTest::loginParams(const QString& company) const {
    return {QStringLiteral("SERVER NAME=") + path_, QStringLiteral("USER NAME=korva"),
            QStringLiteral("PASSWORD=pw-usuario"), QStringLiteral("DEFAULT COMPANY=") + company};
}

rtl::Variant DataTest::scalar(const QString& database, const QString& sql) {
    Query q;
    q.setDatabaseName(database);
    q.addSql(sql);
    q.open();
    // A query without rows and a null first column both give null, so the result cannot tell them
    // apart.
    return q.eof() ? rtl::Variant::null() : q.field(0).value();
}

} // namespace korva::data::test
