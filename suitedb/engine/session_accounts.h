// Private: the accounts side of a server session: logins, roles and their passwords.
#pragma once

#include "suitedb/engine/translator.h"

#include <QString>

namespace korva::suitedb {

class SessionImpl;

/// Users and roles of one session's database, kept in KORVA_ENGINE_USERS / KORVA_ENGINE_ROLES
/// with hashed passwords. A hash of a former form is replaced by the current one whenever its
/// password is checked successfully; no password ever reaches an error text.
class SessionAccounts {
public:
    explicit SessionAccounts(SessionImpl& session) : session_(session) {}

    /// Checks the password of the session's user; ORA-01017 for an unknown user or a wrong
    /// password (the same time is spent on both).
    void logIn(const QString& password);
    /// SET ROLE r [IDENTIFIED BY p] / SET ROLE NONE.
    void setRole(const detail::Translation& tr);
    /// CREATE / ALTER / DROP USER and ROLE: only the owner, or a user changing its own password.
    void manage(const detail::Translation& tr);

private:
    void rehash(const QString& table, const QString& name, const QString& password);
    SessionImpl& session_;
};

} // namespace korva::suitedb
