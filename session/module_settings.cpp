// Reading the module's configuration from its INI file and the environment.
#include "session/module_settings.h"

#include "platform/data/database_error.h"
#include "platform/rtl/errors.h"
#include "platform/rtl/language.h"

#include <QFile>
#include <QHash>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korva {

namespace {

// The names a user sets the role's password by: the settings file's key and the variable.
constexpr const char* rolePasswordKey = "role_password";
constexpr const char* rolePasswordVariable = "KORVA_ROLE_PASSWORD";

void override(QString& value, const char* variable) {
    if (qEnvironmentVariableIsSet(variable))
        value = qEnvironmentVariable(variable);
}

// A settings file is a few lines: more than this is a mistake (a link to a device, a log).
constexpr qint64 largestSettingsFile = 1 << 20;

[[noreturn]] void refuse(const QString& file, const QString& reason) {
    throw rtl::Error(rtl::Texts{"O arquivo de configuração %1 não pode ser lido: %2",
                                "El archivo de configuración %1 no se puede leer: %2",
                                "The settings file %1 cannot be read: %2"}
                         .pick()
                         .arg(file, reason));
}

} // namespace

QByteArray readSettingsFile(const QString& path) {
    // Opened without blocking: opening a named pipe with no writer would wait forever.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return {};
        refuse(path, QString::fromLocal8Bit(std::strerror(errno)));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        refuse(path, rtl::Texts{"não é um arquivo comum", "no es un archivo normal",
                                "it is not a regular file"}
                         .pick());
    }
    QByteArray content(std::min<qint64>(info.st_size, largestSettingsFile) + 1, '\0');
    qsizetype size = 0;
    while (size < content.size()) {
        const ssize_t n =
            ::read(fd, content.data() + size, static_cast<std::size_t>(content.size() - size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            refuse(path, QString::fromLocal8Bit(std::strerror(error)));
        }
        if (n == 0)
            break;
        size += n;
    }
    ::close(fd);
    if (size > largestSettingsFile)
        refuse(path,
               rtl::Texts{"passa de 1 MiB", "supera 1 MiB", "it is larger than 1 MiB"}.pick());
    content.truncate(size);
    return content;
}

QString rolePasswordMessage(rtl::Language language) {
    const rtl::Texts texts{
        "Sem permissão no banco de dados: a senha do papel KORVA_USER não foi informada ou está "
        "incorreta. Informe-a em %1, na seção [connection] do arquivo korva_movimentacao.ini, ou "
        "na variável de ambiente %2.",
        "Sin permiso en la base de datos: la contraseña del rol KORVA_USER no fue informada o es "
        "incorrecta. Infórmela en %1, en la sección [connection] del archivo "
        "korva_movimentacao.ini, o en la variable de entorno %2.",
        "No permission in the database: the password of the role KORVA_USER is missing or "
        "wrong. Set it in %1, in the [connection] section of the file korva_movimentacao.ini, "
        "or in the environment variable %2."};
    const char* text = language == rtl::Language::Spanish   ? texts.spanish
                       : language == rtl::Language::English ? texts.english
                                                            : texts.portuguese;
    return QString::fromUtf8(text).arg(QString::fromLatin1(rolePasswordKey),
                                       QString::fromLatin1(rolePasswordVariable));
}

bool isRoleRefusal(const std::exception& error) {
    const auto* database = dynamic_cast<const data::DatabaseError*>(&error);
    if (!database)
        return false;
    switch (database->nativeCode()) {
    case 1031: // insufficient privileges
    case 942:  // table or view does not exist: what an object without any privilege looks like
    case 1979: // missing or invalid password for role
    case 1924: // role not granted or does not exist
        return true;
    default:
        return false;
    }
}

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
    if (!iniFile.isEmpty()) {
        const QHash<QString, QString> values =
            readIniSection(readSettingsFile(iniFile), QStringLiteral("connection"));
        settings.serverName = values.value(QStringLiteral("server_name"));
        settings.userName = values.value(QStringLiteral("user_name"));
        settings.password = values.value(QStringLiteral("password"));
        settings.rolePassword = values.value(QString::fromLatin1(rolePasswordKey));
    }
    override(settings.serverName, "KORVA_SERVER_NAME");
    override(settings.userName, "KORVA_USER_NAME");
    override(settings.password, "KORVA_PASSWORD");
    override(settings.rolePassword, rolePasswordVariable);
    return settings;
}

} // namespace korva
