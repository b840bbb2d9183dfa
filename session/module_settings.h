// The module's configuration: its own connection's server, user and password, and the role
// password.
#pragma once

#include <QString>

namespace korva {

/// Configuration values that must never be written in code. They come from an INI file beside
/// the module, section [connection], keys server_name, user_name, password and role_password;
/// the environment variables KORVA_SERVER_NAME, KORVA_USER_NAME, KORVA_PASSWORD and
/// KORVA_ROLE_PASSWORD override them when set (even to an empty text). A missing file or key
/// leaves the value empty. The passwords are for the connection set-up only: never log them,
/// never put them in an error text.
struct ModuleSettings {
    QString serverName;
    QString userName;
    QString password;
    QString rolePassword;

    /// Reads `iniFile` (may not exist), then applies the environment.
    static ModuleSettings load(const QString& iniFile);
};

} // namespace korva
