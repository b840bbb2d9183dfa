// Private: object privileges of one session's database: what GRANT gives and each statement needs.
#pragma once

#include "suitedb/engine/translator.h"

namespace korva::suitedb {

class SessionImpl;

/// Privileges on schema objects, kept in KORVA_ENGINE_PRIVILEGES (grantee, "SCHEMA.NAME",
/// privilege) by GRANT and REVOKE, which only the owner runs. A session of the owner, or one
/// using objects of the schema named after its user, needs no privilege; any other needs the
/// privilege granted to its user, its enabled role or PUBLIC. Oracle's answers: ORA-00942 for
/// a table on which the session holds no privilege at all (it cannot know it exists),
/// ORA-01031 otherwise. Objects without a schema (the session's own) are not checked.
class SessionPrivileges {
public:
    explicit SessionPrivileges(SessionImpl& session) : session_(session) {}

    /// Throws when the session lacks a privilege one of `tr`'s object uses needs.
    void check(const detail::Translation& tr);
    /// GRANT / REVOKE privileges on an object.
    void change(const detail::Translation& tr);

private:
    bool owns(const QString& object) const;
    bool holds(const QString& object, const QString& privilege);
    bool kept();
    SessionImpl& session_;
    bool kept_ = false; // the file keeps privileges (once seen, for the session's life)
};

} // namespace korva::suitedb
