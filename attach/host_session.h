// What a host program does to attach the module: its login, its session parameters, the exports.
#pragma once

#include "host/exports.h"

#include <QLibrary>
#include <QString>

namespace korva::data {
class Database;
}

namespace korva::host {

/// The session a host opens for the module: the suite database file, the login, the company and
/// the user-interface language it leaves in the session parameters.
struct HostSession {
    QString database;
    QString user = QStringLiteral("demo");
    int language = 1;
    int company = 1;
};

/// The host's login password, from the environment (KORVA_HOST_PASSWORD, else
/// KORVA_DEMO_PASSWORD); never from the command line.
QString hostPassword();

/// Opens `database` under the alias "Host_Base" as the session's user and prepares the server
/// session as the suite's host does: the role (when KORVA_ROLE_PASSWORD is set), the NLS
/// parameters, the company, and the session parameters that DBSync takes. Throws the data
/// layer's error when the database cannot be opened or a statement fails; a refusal for want of
/// the role (its password unset or wrong) says so, in the session's language.
void openHostSession(data::Database& database, const HostSession& session);

/// The module library a host program loads: the installed one beside the program's own
/// installation (<prefix>/lib/<triplet>/korva/), else the one built with the program.
QString moduleLibraryPath();

/// The module's exports, resolved by name from the loaded library.
struct ModuleExports {
    KorvaDBSyncFunction dbSync = nullptr;
    KorvaExecutaRelatorioFunction executaRelatorio = nullptr;
    KorvaGeraRelatorioFunction geraRelatorio = nullptr;
    KorvaContabilizacaoEstoqueFunction contabilizaEstoque = nullptr;
    KorvaLibExitFunction libExit = nullptr;
    KorvaUltimoErroFunction ultimoErro = nullptr;

    /// Resolves them all; false when one is missing.
    bool resolve(QLibrary& library);
    /// The error of the module's last call ("" after a success or a silent abort).
    QString lastError() const;
};

} // namespace korva::host
