// The lookup tests' database, application object and statement record.
#include "tests/lookup/lookup_fixture.h"

#include "platform/data/query.h"
#include "suitedb/engine/embedded_driver.h"
#include "suitedb/engine/server_catalog.h"
#include "suitedb/engine/server_session.h"
#include "suitedb/objects/suite_database.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace korva::test {

// Builds the database the lookup tests run on and places a recorder between the data layer and the
// engine. A query on Data_Base goes through the RECORDING driver, whose connection notes the SQL
// text and passes the call to the embedded engine. The database file is filled from testMaterials
// and a fixed script on first use and shared by the later tests, while SetUp gives each test its
// own application, message service and open connection. TearDown releases them, the application
// before the database.
const std::vector<TestMaterial> testMaterials = {
    {100, "CABO FLEXIVEL 2,5MM"}, {200, "PARAFUSO SEXTAVADO 6MM"}, {300, "TUBO PVC 25MM"},
    {400, "LUVA DESCARTAVEL"},    {500, "REGISTRO D'AGUA 3/4\""},  {600, "DESCONTO 10% OFF"},
    {700, "FITA_ISOLANTE"},       {710, "FITAXISOLANTE"},          {800, "PASTA C:\\TEMP"},
    {900, "ÓLEO LUBRIFICANTE"},   {910, "SÍMBOLO 𝄞 CLAVE"},
};

namespace {

constexpr const char* password = "senha-lookup";

class RecordingConnection : public data::DriverConnection {
public:
    explicit RecordingConnection(std::unique_ptr<data::DriverConnection> inner)
        : inner_(std::move(inner)) {}
    data::ResultSet execute(const QString& sql,
                            const std::vector<data::BoundParam>& params) override {
        // Noted before the call, so a statement that fails is in the record as well. Bound values
        // are not noted: a word passed as a parameter shows up only as its name.
        recordedStatements() << sql;
        return inner_->execute(sql, params);
    }

private:
    std::unique_ptr<data::DriverConnection> inner_;
};

class RecordingDriver : public data::Driver {
public:
    std::unique_ptr<data::DriverConnection> connect(const QStringList& params) override {
        return std::make_unique<RecordingConnection>(suitedb::EmbeddedDriver().connect(params));
    }
};

// A login hashes its password slowly on purpose: the database is made once per run. The tests
// only read it; the hostile-text tests check that it stays so.
QString databasePath() {
    // Declared before path, whose initializer needs the directory. The directory and the file in
    // it are removed when the program ends.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("lookup.db"));
        auto& catalog = suitedb::ServerCatalog::instance();
        suitedb::createEmptySuiteDatabase(file, catalog);
        auto owner = suitedb::ServerSession::openAsOwner(file, &catalog);
        suitedb::createUser(*owner, QStringLiteral("lookup"), QString::fromLatin1(password));
        suitedb::createRole(*owner, QStringLiteral("KORVA_USER"), QString::fromLatin1(password));
        // The tests count on these warehouses: 30 alone has 0 in its last column, ATIVO, which
        // makes three active, one inactive and four in all.
        owner->executeScript(QStringLiteral(R"sql(
            INSERT INTO KORVA_MAT.UNIDADE_MEDIDA VALUES ('UN', 'Unidade');
            INSERT INTO KORVA_MAT.FAMILIA (CODIGO_FAMILIA, NOME) VALUES (1, 'MATERIAIS ELÉTRICOS');
            INSERT INTO KORVA_MAT.FAMILIA (CODIGO_FAMILIA, NOME) VALUES (2, 'FIXADORES');
            INSERT INTO KORVA_MAT.GRUPO VALUES (11, 'CABO', 1);
            INSERT INTO KORVA_MAT.ALMOXARIFADO VALUES (10, 'ALMOXARIFADO CENTRAL', 1, 1);
            INSERT INTO KORVA_MAT.ALMOXARIFADO VALUES (20, 'ALMOXARIFADO DE OBRAS', 1, 1);
            INSERT INTO KORVA_MAT.ALMOXARIFADO VALUES (30, 'ALMOXARIFADO ANTIGO', 1, 0);
            INSERT INTO KORVA_MAT.ALMOXARIFADO VALUES (40, 'DEPÓSITO DE EXPEDIÇÃO', 1, 1);
        )sql"));
        // Names are bound as parameters, so the quote in D'AGUA needs no doubling, and they are
        // decoded as UTF-8 for the accented letters. Only code 400 gets 0 in the last column.
        for (const TestMaterial& m : testMaterials)
            owner->execute(
                QStringLiteral("INSERT INTO KORVA_MAT.MATERIAL VALUES (:c, :n, 'UN', 1, "
                               "11, 0, :a)"),
                {{QStringLiteral("c"), rtl::Variant::fromInteger(m.code)},
                 {QStringLiteral("n"), rtl::Variant::fromUString(QString::fromUtf8(m.name))},
                 {QStringLiteral("a"), rtl::Variant::fromInteger(m.code == 400 ? 0 : 1)}});
        return file;
    }();
    return path;
}

} // namespace

// Called by main and again by every SetUp; the flag turns the later calls into no-ops. It has to
// run before databasePath, which creates the file from the catalog filled here.
void registerLookupDriver() {
    static bool done = false;
    if (done)
        return;
    done = true;
    suitedb::registerSuiteObjects(suitedb::ServerCatalog::instance());
    suitedb::registerEmbeddedDriver();
    data::registerDriver(QStringLiteral("RECORDING"), std::make_shared<RecordingDriver>());
}

// Callers get the list itself, to clear it or walk it. A query run during such a walk would append
// to the list being read.
QStringList& recordedStatements() {
    static QStringList statements;
    return statements;
}

void LookupTest::SetUp() {
    registerLookupDriver();
    app = std::make_unique<ui::Application>();
    auto scripted = std::make_unique<ui::ScriptedMessageService>();
    // Kept as a plain pointer before ownership moves to the application; it is valid until
    // TearDown resets app.
    messages = scripted.get();
    app->setMessageService(std::move(scripted));
    database = std::make_unique<data::Database>();
    database->setDriverName(QStringLiteral("RECORDING"));
    database->setDatabaseName(QStringLiteral("Data_Base"));
    database->setParams({QStringLiteral("SERVER NAME=") + databasePath(),
                         QStringLiteral("USER NAME=lookup"),
                         QStringLiteral("PASSWORD=") + QString::fromLatin1(password)});
    database->open();
    // The module's connection acts through the suite's role.
    data::Query role;
    role.setDatabaseName(QStringLiteral("Data_Base"));
    role.addSql(QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY ") +
                QString::fromLatin1(password));
    role.execSql();
    // SET ROLE went through the recorder too; a test starts with an empty record.
    recordedStatements().clear();
}

void LookupTest::TearDown() {
    app.reset(); // the windows first: their queries name the database
    database.reset();
}

std::unique_ptr<data::Query> LookupTest::openQuery(const QString& sql) {
    auto query = std::make_unique<data::Query>();
    query->setDatabaseName(QStringLiteral("Data_Base"));
    query->addSql(sql);
    query->open();
    return query;
}

// Gives one line per row, such as 400|LUVA DESCARTAVEL|0, sorted by code so that equal tables give
// equal texts. Its query is recorded like any other.
QString LookupTest::materialDigest() {
    auto q = openQuery(QStringLiteral("SELECT CODIGO_MATERIAL, NOME, ATIVO FROM KORVA_MAT.MATERIAL "
                                      "ORDER BY CODIGO_MATERIAL"));
    QString digest;
    for (; !q->eof(); q->next())
        digest += q->field(0).asString() + u'|' + q->field(1).asString() + u'|' +
                  q->field(2).asString() + u'\n';
    return digest;
}

void savePicture(QWidget* window, const QString& name) {
    const QString folder = QStringLiteral(KORVA_TEST_OUTPUT_DIR);
    QDir().mkpath(folder);
    EXPECT_TRUE(window->grab().save(folder + u'/' + name + QStringLiteral(".png")));
}

QStringList messageTexts(const ui::ScriptedMessageService& messages) {
    QStringList texts;
    for (const auto& m : messages.messages())
        texts << m.text;
    return texts;
}

void pressKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers) {
    QWidget* window = widget->window();
    if (!window->isActiveWindow()) {
        window->activateWindow();
        // A failed ASSERT leaves only this function: the key is not sent and the calling test goes
        // on, marked as failed.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    if (!widget->hasFocus())
        widget->setFocus();
    QTest::keyClick(widget, static_cast<Qt::Key>(key), modifiers);
}

void doubleClick(QAbstractItemView* view, const QModelIndex& index) {
    // visualRect is in viewport coordinates, so the events go to the viewport and not to the view.
    const QPoint at = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

} // namespace korva::test
