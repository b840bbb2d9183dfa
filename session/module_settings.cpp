// Reading the module's configuration from its INI file and the environment.
#include "session/module_settings.h"

#include <QFile>
#include <QHash>

namespace korva {

namespace {

void override(QString& value, const char* variable) {
    if (qEnvironmentVariableIsSet(variable))
        value = qEnvironmentVariable(variable);
}

} // namespace

QHash<QString, QString> readIniSection(const QByteArray& content, const QString& section) {
    // QSettings would unquote, unescape, split at commas and trim: a password must survive
    // with every character it has, so the file is read by hand.
    QHash<QString, QString> values;
    QString text = QString::fromUtf8(content);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    bool inSection = false;
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'#'))
            continue;
        if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
            inSection = trimmed.mid(1, trimmed.size() - 2)
                            .trimmed()
                            .compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inSection || equals < 0)
            continue;
        const QString key = line.left(equals).trimmed().toString().toLower();
        if (!key.isEmpty() && !values.contains(key))
            values.insert(key, line.mid(equals + 1).toString());
    }
    return values;
}

ModuleSettings ModuleSettings::load(const QString& iniFile) {
    ModuleSettings settings;
    QFile file(iniFile);
    if (!iniFile.isEmpty() && file.open(QIODevice::ReadOnly)) {
        const QHash<QString, QString> values =
            readIniSection(file.readAll(), QStringLiteral("connection"));
        settings.serverName = values.value(QStringLiteral("server_name"));
        settings.userName = values.value(QStringLiteral("user_name"));
        settings.password = values.value(QStringLiteral("password"));
        settings.rolePassword = values.value(QStringLiteral("role_password"));
    }
    override(settings.serverName, "KORVA_SERVER_NAME");
    override(settings.userName, "KORVA_USER_NAME");
    override(settings.password, "KORVA_PASSWORD");
    override(settings.rolePassword, "KORVA_ROLE_PASSWORD");
    return settings;
}

} // namespace korva
