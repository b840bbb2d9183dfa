// Reading the module's configuration from its INI file and the environment.
#include "session/module_settings.h"

#include <QFileInfo>
#include <QSettings>

namespace korva {

namespace {

void override(QString& value, const char* variable) {
    if (qEnvironmentVariableIsSet(variable))
        value = qEnvironmentVariable(variable);
}

} // namespace

ModuleSettings ModuleSettings::load(const QString& iniFile) {
    ModuleSettings settings;
    if (!iniFile.isEmpty() && QFileInfo::exists(iniFile)) {
        QSettings file(iniFile, QSettings::IniFormat);
        file.beginGroup(QStringLiteral("connection"));
        settings.serverName = file.value(QStringLiteral("server_name")).toString();
        settings.userName = file.value(QStringLiteral("user_name")).toString();
        settings.password = file.value(QStringLiteral("password")).toString();
        settings.rolePassword = file.value(QStringLiteral("role_password")).toString();
    }
    override(settings.serverName, "KORVA_SERVER_NAME");
    override(settings.userName, "KORVA_USER_NAME");
    override(settings.password, "KORVA_PASSWORD");
    override(settings.rolePassword, "KORVA_ROLE_PASSWORD");
    return settings;
}

} // namespace korva
