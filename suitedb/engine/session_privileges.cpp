// Object privileges: GRANT and REVOKE by the owner, and the check before each statement.
#include "suitedb/engine/session_privileges.h"

#include "suitedb/engine/server_error.h"
#include "suitedb/engine/session_impl.h"

namespace korva::suitedb {

namespace {

const char* const kOwner = "OWNER";
const QString kPrivileges = QStringLiteral("KORVA_ENGINE_PRIVILEGES");
const QStringList kTablePrivileges{QStringLiteral("SELECT"), QStringLiteral("INSERT"),
                                   QStringLiteral("UPDATE"), QStringLiteral("DELETE")};

rtl::Variant text(const QString& s) {
    return rtl::Variant::fromUString(s);
}

} // namespace

bool SessionPrivileges::owns(const QString& object) const {
    return session_.user == QLatin1String(kOwner) || object.section(u'.', 0, 0) == session_.user;
}

bool SessionPrivileges::holds(const QString& object, const QString& privilege) {
    return !session_
                .executeNative(
                    QStringLiteral("SELECT 1 FROM %1 WHERE OBJECT = :O AND PRIVILEGE = :P AND "
                                   "GRANTEE IN (:U, :R, 'PUBLIC') LIMIT 1")
                        .arg(kPrivileges),
                    {{QStringLiteral("O"), text(object)},
                     {QStringLiteral("P"), text(privilege)},
                     {QStringLiteral("U"), text(session_.user)},
                     {QStringLiteral("R"), text(session_.role)}})
                .rows.empty();
}

bool SessionPrivileges::kept() {
    // Only an owner's GRANT adds the table, and nothing drops it: asked until it is there.
    if (!kept_)
        kept_ = !session_
                     .executeNative(QStringLiteral("SELECT 1 FROM SQLITE_MASTER WHERE TYPE = "
                                                   "'table' AND NAME = :N"),
                                    {{QStringLiteral("N"), text(kPrivileges)}})
                     .rows.empty();
    return kept_;
}

void SessionPrivileges::check(const detail::Translation& tr) {
    if (session_.user == QLatin1String(kOwner))
        return;
    for (const auto& use : tr.objectUses) {
        if (owns(use.object))
            continue;
        if (!kept())
            return; // a file from before privileges were kept checks nothing
        const bool ddl = use.privilege == QLatin1String("DDL");
        if (!ddl && holds(use.object, use.privilege))
            continue;
        // Oracle does not tell a table exists to a session that may do nothing with it; another
        // user's schema is changed only by its owner.
        bool any = ddl || use.privilege == QLatin1String("EXECUTE");
        for (const QString& p : kTablePrivileges)
            any = any || holds(use.object, p);
        if (!any)
            throw ServerError(OraError::TableNotFound,
                              QStringLiteral("table or view does not exist"));
        throw ServerError(OraError::InsufficientPrivileges,
                          QStringLiteral("insufficient privileges"));
    }
}

void SessionPrivileges::change(const detail::Translation& tr) {
    if (session_.user != QLatin1String(kOwner))
        throw ServerError(OraError::InsufficientPrivileges,
                          QStringLiteral("insufficient privileges"));
    QStringList privileges;
    for (const QString& p : tr.grant.privileges) {
        if (p == QLatin1String("ALL"))
            privileges << kTablePrivileges << QStringLiteral("EXECUTE");
        else if (kTablePrivileges.contains(p) || p == QLatin1String("EXECUTE"))
            privileges << p;
        else
            throw ServerError(OraError::InvalidPrivilege,
                              QStringLiteral("missing or invalid privilege"));
    }
    session_.exec("CREATE TABLE IF NOT EXISTS KORVA_ENGINE_PRIVILEGES (GRANTEE TEXT NOT NULL, "
                  "OBJECT TEXT NOT NULL, PRIVILEGE TEXT NOT NULL, PRIMARY KEY (GRANTEE, OBJECT, "
                  "PRIVILEGE))");
    const QString statement =
        tr.grant.grant
            ? QStringLiteral(
                  "INSERT OR IGNORE INTO %1 (GRANTEE, OBJECT, PRIVILEGE) VALUES (:G, :O, "
                  ":P)")
                  .arg(kPrivileges)
            : QStringLiteral("DELETE FROM %1 WHERE GRANTEE = :G AND OBJECT = :O AND PRIVILEGE = :P")
                  .arg(kPrivileges);
    for (const QString& grantee : tr.grant.grantees)
        for (const QString& p : privileges)
            session_.executeNative(statement, {{QStringLiteral("G"), text(grantee)},
                                               {QStringLiteral("O"), text(tr.objectName)},
                                               {QStringLiteral("P"), text(p)}});
}

} // namespace korva::suitedb
