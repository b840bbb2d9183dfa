// The module's configuration: its own connection's server, user and password, and the role
// password.
#pragma once

#include "platform/rtl/language.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <exception>

namespace korva {

/// Configuration values that must never be written in code. They come from an INI file beside
/// the module, section [connection], keys server_name, user_name, password and role_password
/// (read as `readIniSection` reads them: each value exactly as written);
/// the environment variables KORVA_SERVER_NAME, KORVA_USER_NAME, KORVA_PASSWORD and
/// KORVA_ROLE_PASSWORD override them when set (even to an empty text). A missing file or key
/// leaves the value empty; a file that is not a regular file (a device, a named pipe, a folder)
/// or is larger than 1 MiB, or that cannot be read, is refused with rtl::Error naming it. The
/// passwords are for the connection set-up only: never log them, never put them in an error text.
struct ModuleSettings {
    QString serverName;
    QString userName;
    QString password;
    QString rolePassword;

    /// Reads `iniFile` (may not exist), then applies the environment.
    static ModuleSettings load(const QString& iniFile);
};

/// What the user reads when the session cannot act as the role KORVA_USER, which holds every
/// right the module needs (logins hold none): its password, the settings file's role_password
/// or KORVA_ROLE_PASSWORD, is missing or wrong. In `language`, by default the module's user's.
QString rolePasswordMessage(rtl::Language language = rtl::textLanguage());

/// The bytes of a file the module reads its settings from (this one, the grid's translations);
/// empty when there is no such file. Only a regular file of at most 1 MiB is read, so a link to a
/// device or a named pipe never blocks the start or fills the memory; anything else, or a read
/// that fails, throws rtl::Error naming the file.
QByteArray readSettingsFile(const QString& path);

/// True for the server's refusals that a session without the role KORVA_USER gets: no
/// privilege (ORA-01031, or ORA-00942 on an object it may not see at all), or the role refused
/// (ORA-01979 a wrong or missing password, ORA-01924 not granted).
bool isRoleRefusal(const std::exception& error);

/// The keys (lower-cased) and values of `section` in the UTF-8 INI text `content`. A value is
/// everything after the first '=' of its line up to the line's end, exactly as written: blanks
/// at both ends, quotes, commas, ';', '\\' and '@' are kept. Section and key names are trimmed
/// and compared without regard to case; a line whose first non-blank character is ';' or '#'
/// is a comment; the first line of a key wins; a line without '=' is ignored.
QHash<QString, QString> readIniSection(const QByteArray& content, const QString& section);

} // namespace korva
