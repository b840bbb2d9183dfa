// The data module: the database component Data_Base, the language dispatcher and the grid
// localizer.
#pragma once

#include "platform/data/database.h"
#include "session/grid_translation.h"
#include "session/language_dispatcher.h"
#include "session/module_settings.h"

#include <QObject>
#include <QStringList>

namespace korva {

/// The module's one data module. Every statement of the module runs through `Database1`,
/// registered in the default data session as "Data_Base" (driver "ORACLE", no login prompt).
///
/// Its parameter list starts as the stored list, with the server name, user name and password
/// of the module's own connection taken from the settings; attach() replaces it with the host's
/// session parameters. When Database1 opens a connection of its own, Database1AfterConnect()
/// enables the role KORVA_USER with the configured role password, sets the NLS parameters and
/// the company of DEFAULT COMPANY. Construction runs DataModuleCreate(), which loads the
/// optional grid translation file "traducaodevexpress.ini" from the host executable's folder; a
/// file that cannot be loaded is reported through the application object and construction
/// completes with the localizer inactive.
class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    explicit TDataModule_Library(const ModuleSettings& settings, QObject* owner = nullptr);
    ~TDataModule_Library() override;

    data::Database Database1;
    LanguageDispatcher siLangDispatcher_Main;
    GridLocalizer cxLocalizer;

    /// The stored parameter list, in stored order, with the configured values filled in.
    static QStringList storedParams(const ModuleSettings& settings);

    /// The attach procedure of DBSync: closes Database1's datasets and Database1, attaches the
    /// host's handle, reads and consumes the session parameters, detaches, replaces the
    /// parameter list with them, attaches again, and makes LANGUAGE the active language. When
    /// reading the parameters fails, the call ends there (attached to the new handle, list and
    /// language as they were) and the error propagates. A null handle attaches nothing: the
    /// parameters are read on a connection of Database1's own, which is closed again.
    void attach(data::ConnectionHandle handle);

    /// Makes `codigoEmpresa` the current company of the server session.
    void SetEmpresa(double codigoEmpresa);

private:
    void DataModuleCreate();
    void Database1AfterConnect(data::Database& database);

    QString rolePassword_;
};

/// The data module made at start-up; null before it and after LibExit.
extern TDataModule_Library* DataModule_Library;

} // namespace korva
