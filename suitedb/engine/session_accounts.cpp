// Logins, SET ROLE and account statements of a server session.
#include "suitedb/engine/session_accounts.h"

#include "suitedb/engine/password_hash.h"
#include "suitedb/engine/server_error.h"
#include "suitedb/engine/session_impl.h"

namespace korva::suitedb {

using detail::Translation;

namespace {

// Checks passwords at login and on SET ROLE, and carries out account statements, against one table
// for users and one for roles with the same columns. Both password checks load the row of the
// name, verify it and, when the stored form is outdated, pass the verified password on to rehash.
// Refusals leave as a ServerError. logIn reads session_.user, which must be set before the call;
// setRole writes session_.role, and manage adds a schema for a new user.
const QString kUsers = QStringLiteral("KORVA_ENGINE_USERS");
const QString kRoles = QStringLiteral("KORVA_ENGINE_ROLES");

// Relies on the column order SALT, HASH, ITERATIONS of both SELECTs. A blank salt becomes a null
// string and a blank count 0, but the hash is taken as it is, so setRole tests that column before
// it calls this.
detail::PasswordHash storedHash(const std::vector<rtl::Variant>& row) {
    return {row[0].isBlank() ? QString() : row[0].toString(), row[1].toString(),
            row[2].isBlank() ? 0 : static_cast<int>(row[2].toDouble())};
}

} // namespace

// Call it only with a password that has just been verified, since it overwrites the stored hash.
// The table name goes into the text because SQLite cannot bind identifiers; the values are bound.
void SessionAccounts::rehash(const QString& table, const QString& name, const QString& password) {
    const detail::PasswordHash h = detail::hashPassword(password);
    try {
        session_.executeNative(
            QStringLiteral("UPDATE %1 SET SALT = '', HASH = :H, ITERATIONS = 0 WHERE NAME = :N")
                .arg(table),
            {{QStringLiteral("H"), rtl::Variant::fromUString(h.hash)},
             {QStringLiteral("N"), rtl::Variant::fromUString(name)}});
    } catch (const ServerError&) {
        // A read-only or busy file keeps the former hash until a later login.
    }
}

void SessionAccounts::logIn(const QString& password) {
    const auto rs = session_.executeNative(
        QStringLiteral("SELECT SALT, HASH, ITERATIONS FROM %1 WHERE NAME = :N").arg(kUsers),
        {{QStringLiteral("N"), rtl::Variant::fromUString(session_.user)}});
    bool ok = false;
    if (!rs.rows.empty()) {
        const detail::PasswordHash stored = storedHash(rs.rows.front());
        ok = detail::verifyPassword(password, stored);
        if (ok && detail::needsRehash(stored))
            rehash(kUsers, session_.user, password);
    } else {
        // Spend the same time on an unknown user as on a wrong password.
        static const detail::PasswordHash dummy = detail::hashPassword(QStringLiteral("x"));
        // The result is dropped: ok stays false, so even a password that matches the dummy logs
        // nobody in.
        detail::verifyPassword(password, dummy);
    }
    if (!ok)
        throw ServerError(OraError::LogonDenied,
                          QStringLiteral("invalid username/password; logon denied"));
}

void SessionAccounts::setRole(const Translation& tr) {
    if (tr.objectName.isEmpty()) {
        session_.role.clear();
        return;
    }
    const auto rs = session_.executeNative(
        QStringLiteral("SELECT SALT, HASH, ITERATIONS FROM %1 WHERE NAME = :N").arg(kRoles),
        {{QStringLiteral("N"), rtl::Variant::fromUString(tr.objectName)}});
    if (rs.rows.empty())
        throw ServerError(OraError::RoleNotFound,
                          QStringLiteral("role '%1' does not exist").arg(tr.objectName));
    const auto& row = rs.rows.front();
    // A role with a blank hash needs no password and is taken on even when the statement carries
    // one.
    if (!row[1].isBlank()) {
        const detail::PasswordHash stored = storedHash(row);
        if (!tr.hasSecret || !detail::verifyPassword(tr.secret, stored))
            throw ServerError(
                OraError::RolePassword,
                QStringLiteral("missing or invalid password for role '%1'").arg(tr.objectName));
        if (detail::needsRehash(stored))
            rehash(kRoles, tr.objectName, tr.secret);
    }
    // Assigned last, so that an unknown role or a wrong password leaves the former role in force.
    session_.role = tr.objectName;
}

void SessionAccounts::manage(const Translation& tr) {
    using Kind = Translation::Kind;
    const bool isUser =
        tr.kind == Kind::CreateUser || tr.kind == Kind::AlterUser || tr.kind == Kind::DropUser;
    // A user SCOTT may alter the user SCOTT, but neither drop it nor touch a role. The check below
    // compares the login name and not actsAsOwner(), so definer rights give no account rights, and
    // it runs before the queries, so a refused caller does not learn which names exist.
    const bool self = isUser && tr.kind == Kind::AlterUser && tr.objectName == session_.user;
    if (session_.user != QLatin1String("OWNER") && !self)
        throw ServerError(OraError::InsufficientPrivileges,
                          QStringLiteral("insufficient privileges"));
    const QString& table = isUser ? kUsers : kRoles;
    const auto name = rtl::Variant::fromUString(tr.objectName);
    const auto exists =
        !session_
             .executeNative(QStringLiteral("SELECT 1 FROM %1 WHERE NAME = :N").arg(table),
                            {{QStringLiteral("N"), name}})
             .rows.empty();
    const bool create = tr.kind == Kind::CreateUser || tr.kind == Kind::CreateRole;
    const bool drop = tr.kind == Kind::DropUser || tr.kind == Kind::DropRole;
    const QString what = isUser ? QStringLiteral("user") : QStringLiteral("role");
    // A user or role is also a grantee: one named as another, as the owner or as PUBLIC would
    // hold their privileges without their password.
    const bool taken =
        exists || tr.objectName == QLatin1String("OWNER") ||
        tr.objectName == QLatin1String("PUBLIC") ||
        !session_
             .executeNative(
                 QStringLiteral("SELECT 1 FROM %1 WHERE NAME = :N").arg(isUser ? kRoles : kUsers),
                 {{QStringLiteral("N"), name}})
             .rows.empty();
    // For CREATE ROLE A beside a user A, exists is false because it looks at roles only, but the
    // second query finds the user and taken stops the statement.
    if (create && taken)
        throw ServerError(isUser ? OraError::UserNameConflict : OraError::RoleNameConflict,
                          QStringLiteral("%1 name '%2' conflicts with another user or role name")
                              .arg(what, tr.objectName));
    if (!create && !exists)
        throw ServerError(isUser ? OraError::UserNotFound : OraError::RoleNotFound,
                          QStringLiteral("%1 '%2' does not exist").arg(what, tr.objectName));
    if (drop) {
        session_.executeNative(QStringLiteral("DELETE FROM %1 WHERE NAME = :N").arg(table),
                               {{QStringLiteral("N"), name}});
        return;
    }
    // A role without a password keeps NULLs; a hash in the current form has no salt of its own.
    const rtl::Variant hash = tr.hasSecret
                                  ? rtl::Variant::fromUString(detail::hashPassword(tr.secret).hash)
                                  : rtl::Variant::null();
    // Serves creating and altering alike: a create gets here only with a free name and an alter
    // only with an existing one, so REPLACE cannot overwrite another account. With a null hash,
    // SALT and ITERATIONS become NULL too.
    session_.executeNative(
        QStringLiteral("INSERT OR REPLACE INTO %1 (NAME, SALT, HASH, ITERATIONS) "
                       "VALUES (:N, IIF(:H IS NULL, NULL, ''), :H, "
                       "IIF(:H IS NULL, NULL, 0))")
            .arg(table),
        {{QStringLiteral("N"), name}, {QStringLiteral("H"), hash}});
    if (tr.kind == Kind::CreateUser)
        session_.addSchema(tr.objectName);
}

} // namespace korva::suitedb
