// The test suite database, host connections and the recording driver.
#include "tests/module/suite_fixture.h"

#include "platform/data/query.h"
#include "suitedb/engine/embedded_driver.h"
#include "suitedb/engine/native_statement.h"
#include "suitedb/engine/server_catalog.h"
#include "suitedb/objects/suite_database.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace korva::test {

namespace {

// Provides the shared suite database, the recording driver and the host connections the tests
// stand on. The driver is registered as ORACLE and wraps each embedded connection, noting SQL and
// parameters before passing them on. HostConnection::run reaches past the wrapper to the server
// session, so preparation stays out of the record. registerTestDriver() has to come first: it
// fills the catalogue from which the database is created on first use, and session() relies on
// connections being of the recording kind. Database and record then last for the whole process.
class RecordingConnection : public data::DriverConnection {
public:
    explicit RecordingConnection(std::unique_ptr<data::DriverConnection> inner)
        : inner_(std::move(inner)) {}
    data::ResultSet execute(const QString& sql,
                            const std::vector<data::BoundParam>& params) override {
        // Noted before execution, so a statement that fails is in the record too; the test with
        // the wrong role password counts on it.
        recordedStatements().push_back({sql, params});
        return inner_->execute(sql, params);
    }
    data::DriverConnection& inner() { return *inner_; }

private:
    std::unique_ptr<data::DriverConnection> inner_;
};

class RecordingDriver : public data::Driver {
public:
    std::unique_ptr<data::DriverConnection> connect(const QStringList& params) override {
        // The embedded driver is a temporary; the connection it returns outlives it and belongs to
        // the wrapper.
        return std::make_unique<RecordingConnection>(suitedb::EmbeddedDriver().connect(params));
    }
};

struct TestDatabase {
    // Declared first and so destroyed last: the owner session closes its file before the folder is
    // deleted.
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<suitedb::ServerSession> owner;

    TestDatabase() {
        path = dir.filePath(QStringLiteral("suite.db"));
        suitedb::createEmptySuiteDatabase(path, suitedb::ServerCatalog::instance());
        owner = suitedb::ServerSession::openAsOwner(path);
        const QString pw = QString::fromLatin1(userPassword);
        suitedb::createUser(*owner, QStringLiteral("demo"), pw);
        suitedb::createUser(*owner, QStringLiteral("consulta"), pw);
        suitedb::createRole(*owner, QStringLiteral("KORVA_USER"),
                            QString::fromLatin1(rolePassword));
        // The tests depend on these rows: companies 1 and 7 with accented names, no company 99,
        // and a single right that demo has and consulta lacks. The logins repeat the names of the
        // database users created above.
        owner->executeScript(
            QStringLiteral("INSERT INTO KORVA.USUARIO (CODIGO_USUARIO, LOGIN, NOME, ATIVO) VALUES "
                           "(1, 'demo', 'Demo', 1);"
                           "INSERT INTO KORVA.USUARIO (CODIGO_USUARIO, LOGIN, NOME, ATIVO) VALUES "
                           "(2, 'consulta', 'Consulta', 1);"
                           "INSERT INTO KORVA.DIREITO_ACESSO (CODIGO_USUARIO, JANELA, TIPO_ACESSO) "
                           "  VALUES (1, 'F_RELATORIO_MOVIMENTACAO', 'PRINT');"
                           "INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES "
                           "(1, 'Indústria Ltda');"
                           "INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES "
                           "(7, 'Comércio Sete');"));
    }
};

TestDatabase& testDatabase() {
    // Built at the first call and kept until the process ends, so changes made by one test are
    // visible to the next.
    static TestDatabase database;
    return database;
}

} // namespace

void registerTestDriver() {
    suitedb::registerSuiteObjects(suitedb::ServerCatalog::instance());
    suitedb::registerEmbeddedDriver();
    data::registerDriver(QStringLiteral("ORACLE"), std::make_shared<RecordingDriver>());
}

// One list for all connections, returned by reference so that tests can clear it.
std::vector<RecordedStatement>& recordedStatements() {
    static std::vector<RecordedStatement> statements;
    return statements;
}

QStringList recordedSql() {
    QStringList sql;
    for (const auto& statement : recordedStatements())
        sql << statement.sql;
    return sql;
}

QString suiteDatabasePath() {
    return testDatabase().path;
}

suitedb::ServerSession& ownerSession() {
    return *testDatabase().owner;
}

// Writes through the owner session and the engine's own table name, past the driver and its
// record. No content stores NULL, which is not the same as an empty blob.
void setLogo(int company, const std::optional<QByteArray>& content) {
    suitedb::NativeStatement run(
        ownerSession(), "UPDATE KORVA_FIS__EMPRESA SET LOGOTIPO = ?1 WHERE CODIGO_EMPRESA = ?2");
    if (content)
        run.bindBlob(1, *content);
    else
        run.bindNull(1);
    run.bind(2, static_cast<long long>(company)).execute();
}

QByteArray smallBitmap() {
    // Three bytes per pixel make a row of 6 bytes, which the BMP format pads to 8.
    QImage image(2, 2, QImage::Format_RGB888);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file suffix to derive it from.
    image.save(&buffer, "BMP");
    return bytes;
}

// The expected order matters as well as the text: tests compare the whole list and read the
// company from the parameters of the third entry.
QStringList afterConnectStatements() {
    return {QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY ") +
                QString::fromLatin1(rolePassword),
            QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"),
            QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;")};
}

// Returns void because ASSERT_TRUE and ASSERT_EQ need it. A failure leaves only this function, and
// the calling test goes on. An existing file is overwritten.
void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(content), content.size()) << path.toStdString();
}

HostConnection::HostConnection(const QString& name, const QString& user) {
    database_.setDatabaseName(name);
    database_.setParams({QStringLiteral("SERVER NAME=") + suiteDatabasePath(),
                         QStringLiteral("USER NAME=") + user,
                         QStringLiteral("PASSWORD=") + QString::fromLatin1(userPassword)});
    database_.open();
    // As the host program does: its statements act through the suite's role.
    run(QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY ") + QString::fromLatin1(rolePassword));
}

suitedb::ServerSession& HostConnection::session() {
    // The cast holds because the registered driver hands out no other kind of connection.
    auto& recording = static_cast<RecordingConnection&>(database_.connection());
    return *suitedb::serverSession(recording.inner());
}

data::ResultSet HostConnection::run(const QString& sql,
                                    const std::vector<data::BoundParam>& params) {
    return session().execute(sql, params);
}

// A missing value is stored as NULL, and order goes into n_value, the column by which the rows are
// later sorted.
void HostConnection::leaveRow(const QString& name, const std::optional<QString>& value, int order) {
    run(QStringLiteral("insert into korva.korva_session (name, c_value, n_value) "
                       "values (:n, :v, :o)"),
        {{QStringLiteral("n"), rtl::Variant::fromUString(name)},
         {QStringLiteral("v"), value ? rtl::Variant::fromUString(*value) : rtl::Variant::null()},
         {QStringLiteral("o"), rtl::Variant::fromInteger(order)}});
}

void HostConnection::leaveRows(const std::vector<SessionRow>& rows) {
    for (const SessionRow& row : rows)
        leaveRow(QString::fromLatin1(row.name), row.value, row.order);
}

// Lists what is still in the table, in n_value order, so a test can tell which rows were consumed.
QStringList HostConnection::rowNames() {
    QStringList names;
    const auto result =
        run(QStringLiteral("select name from korva.korva_session order by n_value"));
    for (const auto& row : result.rows)
        names << row[0].toString();
    return names;
}

} // namespace korva::test
