// The error handler's test fixture.
#include "tests/errors/errors_fixture.h"

#include "platform/data/query.h"
#include "session/routines.h"
#include "tests/errors/fault_driver.h"

namespace korva::test {

// Builds a working application around the error module for each test and takes it down again.
// SetUp changes the format settings, opens the host connection through the fault-injecting driver,
// empties the inconsistency table, passes the host's handle to dataBase and routes exceptions to
// the error form. Tests then arrange rows through hostRun() and look at what the module sent
// through moduleStatements(). TearDown clears a pending fault first, then releases the application
// before the connections, and dataBase before the host whose handle it was given.
void ErrorsFixture::SetUp() {
    saved = rtl::formatSettings();
    rtl::FormatSettings settings = saved;
    settings.shortDateFormat = QStringLiteral("dd/mm/yyyy");
    rtl::setFormatSettings(settings);
    app = std::make_unique<ui::Application>();
    auto scripted = std::make_unique<ui::ScriptedMessageService>();
    // Taken before the move below empties the unique_ptr. The application owns the service, so
    // this pointer is good only while the application keeps it.
    messages = scripted.get();
    app->setMessageService(std::move(scripted));
    host.setDatabaseName(QStringLiteral("Host_Base"));
    host.setDriverName(QString::fromLatin1(faultDriverName));
    host.setParams({QStringLiteral("SERVER NAME=") + suiteDatabasePath(),
                    QStringLiteral("USER NAME=demo"),
                    QStringLiteral("PASSWORD=") + QString::fromLatin1(userPassword)});
    host.open();
    hostRun(QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY ") +
            QString::fromLatin1(rolePassword));
    hostRun(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"));
    hostRun(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;"));
    // Rows left by an earlier test would otherwise be counted by inconsistencyCount().
    hostRun(QStringLiteral("DELETE KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO"));
    dataBase.setDatabaseName(QString::fromLatin1(databaseAlias));
    dataBase.setHandle(host.handle());
    erro = app->constructForm<TF_Erro>();
    F_Erro = erro;
    // The handler reads the global F_Erro when an exception arrives, so the assignment above has
    // to come first.
    app->setExceptionHandler([](const std::exception& e) { F_Erro->Translate(nullptr, e); });
    // Comes last, so that the statements of the set-up are not reported as the module's.
    recordedStatements().clear();
}

void ErrorsFixture::TearDown() {
    stopFailingStatements();
    app.reset();
    dataBase.close();
    host.close();
    rtl::setFormatSettings(saved);
}

data::ResultSet ErrorsFixture::hostRun(const QString& sql) {
    data::ResultSet result = host.connection().execute(sql, {});
    // The fixture's own statements are not the module's.
    if (!recordedStatements().empty() && recordedStatements().back().sql == sql)
        recordedStatements().pop_back();
    return result;
}

void ErrorsFixture::leaveInconsistencies(const std::vector<InconsistencyRow>& rows) {
    for (const InconsistencyRow& row : rows) {
        QString descricao = row.descricao;
        // A quote inside an SQL literal is written twice: d'obra goes in as d''obra.
        descricao.replace(u'\'', QStringLiteral("''"));
        // The last arg() call fills %4 to %6 in one pass, so a description that itself contains %5
        // is left as it is.
        hostRun(
            QStringLiteral("INSERT INTO KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO (CODIGO_EMPRESA, "
                           "DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO) VALUES (%1, "
                           "TO_DATE('%2', 'DD/MM/YYYY'), %3, '%4', '%5', '%6')")
                .arg(row.empresa)
                .arg(QString::fromLatin1(row.data))
                .arg(row.chave)
                .arg(QString::fromUtf8(row.especie), QString::fromUtf8(row.documento), descricao));
    }
}

int ErrorsFixture::inconsistencyCount() {
    const auto result =
        hostRun(QStringLiteral("SELECT COUNT(*) FROM KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO"));
    return static_cast<int>(result.rows.at(0).at(0).toDouble());
}

QStringList ErrorsFixture::moduleStatements() {
    return recordedSql();
}

} // namespace korva::test
