// The data module: stored parameters, the attach procedure, the own connection's set-up.
#include "session/data_module.h"

#include "platform/data/query.h"
#include "platform/ui/application.h"
#include "session/environment.h"
#include "session/routines.h"
#include "session/session_parameters.h"
#include "session/user_language.h"

#include <QDir>
#include <QFileInfo>

namespace korva {

// Sets up the one database component and brings each server session into the state the module's
// statements expect. The constructor names Database1, fills its parameters and installs the
// after-connect hook without connecting. When a connection opens, the hook sends the role, NLS and
// company statements. attach() instead borrows a handle and swaps the parameter list for the text
// read through it. The hook and SetEmpresa() share runStatement(), which finds Database1 by alias,
// so the constructor's naming must come first.
TDataModule_Library* DataModule_Library = nullptr;

namespace {

constexpr const char* translationFileName = "traducaodevexpress.ini";

// A statement on a transient query on Data_Base, released also on failure.
void runStatement(const QString& sql, double empresa = 0, bool bindEmpresa = false) {
    data::Query query;
    query.setDatabaseName(QString::fromLatin1(databaseAlias));
    query.setSql({sql});
    // Bound only for texts that contain :empresa; the role and NLS statements have no such
    // parameter to look up.
    if (bindEmpresa)
        query.paramByName(QStringLiteral("empresa")).setAsFloat(empresa);
    query.execSql();
}

} // namespace

TDataModule_Library::TDataModule_Library(const ModuleSettings& settings, QObject* owner)
    : QObject(owner), rolePassword_(settings.rolePassword) {
    setObjectName(QStringLiteral("DataModule_Library"));
    Database1.setDatabaseName(QString::fromLatin1(databaseAlias));
    Database1.setDriverName(QStringLiteral("ORACLE"));
    Database1.setLoginPrompt(false);
    Database1.setParams(storedParams(settings));
    // Capturing this holds because Database1 is a member and is destroyed with the module.
    Database1.setAfterConnect([this](data::Database& db) { Database1AfterConnect(db); });
    siLangDispatcher_Main.registerTranslator(applyUserLanguage);
    DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library() {
    // Closing releases a borrowed handle without closing the host's connection.
    Database1.close();
}

QStringList TDataModule_Library::storedParams(const ModuleSettings& settings) {
    return {
        QStringLiteral("SERVER NAME=") + settings.serverName,
        QStringLiteral("NET PROTOCOL=TNS"),
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"),
        QStringLiteral("LANGDRIVER=BLLT1PT0"),
        QStringLiteral("SQLQRYMODE=SERVER"),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"),
        QStringLiteral("MAX ROWS=-1"),
        QStringLiteral("BATCH COUNT=200"),
        QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
        QStringLiteral("SCHEMA CACHE DIR="),
        QStringLiteral("ENABLE BCD=FALSE"),
        QStringLiteral("ENABLE INTEGERS=FALSE"),
        QStringLiteral("LIST SYNONYMS=NONE"),
        QStringLiteral("ROWSET SIZE=20"),
        QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"),
        QStringLiteral("USER NAME=") + settings.userName,
        QStringLiteral("PASSWORD=") + settings.password,
        QStringLiteral("DEFAULT COMPANY=1"),
    };
}

void TDataModule_Library::DataModuleCreate() {
    const QString path =
        QDir(executableFolder()).filePath(QString::fromLatin1(translationFileName));
    // The file is optional: without it the localizer stays inactive and built-in texts are shown.
    if (!QFileInfo::exists(path))
        return;
    try {
        cxLocalizer.loadFromFile(path);
        // Index 1 is the second section of the file; a file with a single section gets index 0
        // instead.
        cxLocalizer.selectLanguage(1);
        cxLocalizer.setActive(true);
    } catch (const std::exception& error) {
        cxLocalizer.setActive(false);
        // With no current application object, the failure goes to the Qt log.
        if (auto* app = ui::Application::current())
            app->handleException(error);
        else
            qWarning("%s", error.what());
    }
}

// The role comes first because privileges granted through it count only once it is enabled, and
// the calls after it may need them. An exception in one statement skips the rest.
void TDataModule_Library::Database1AfterConnect(data::Database& database) {
    // The role password is a secret: it travels in the statement only, which the engine masks
    // in any error text.
    runStatement(QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY ") + rolePassword_);
    runStatement(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"));
    runStatement(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;"),
                 defaultCompanyParameter(database.params()), true);
}

// Leaves the parameter list alone, so when Database1 next opens its own connection the hook goes
// back to DEFAULT COMPANY.
void TDataModule_Library::SetEmpresa(double codigoEmpresa) {
    runStatement(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;"), codigoEmpresa,
                 true);
}

void TDataModule_Library::attach(data::ConnectionHandle handle) {
    Database1.closeDatasets();
    Database1.close();
    Database1.setHandle(handle);
    // Needs the handle attached above; the text is kept in a local so that it outlasts the detach.
    const QString text = LeParametrosSessao();
    Database1.setHandle(nullptr);
    // Replaces the whole list: stored entries such as BATCH COUNT remain only if the text carries
    // them.
    Database1.setParams(parameterLines(text));
    Database1.setHandle(handle);
    // Must follow setParams(), as it reads the language from the new list.
    siLangDispatcher_Main.setActiveLanguage(languageParameter(Database1.params()));
}

} // namespace korva
