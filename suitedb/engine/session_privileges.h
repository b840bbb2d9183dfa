// Private: object privileges of one session's database: what GRANT gives and each statement needs.
#pragma once

#include "suitedb/engine/translator.h"

#include <QHash>
#include <QSet>
#include <QString>

namespace korva::suitedb {

class SessionImpl;

/// Privileges on schema objects, kept in KORVA_ENGINE_PRIVILEGES (grantee, "SCHEMA.NAME",
/// privilege) by GRANT and REVOKE, which only the owner runs. A session of the owner, or one
/// using objects of the schema named after its user, needs no privilege; any other needs the
/// privilege granted to its user, its enabled role or PUBLIC. Oracle's answers: ORA-00942 for
/// a table on which the session holds no privilege at all (it cannot know it exists),
/// ORA-01031 otherwise. Objects without a schema (DUAL, the session's working tables) are
/// nobody's and open to all; the engine's own tables and SQLite's are no one's but the engine's.
///
/// The rule is applied where SQLite resolves names: an authorizer on the connection
/// (session_authorizer.cpp) decides every table, column, DDL, pragma and function a statement
/// reaches by its SQLite name ("S__T" is S.T). It may not run SQL, so what it decides by (the
/// session's privileges, the schemas, the suite's views and triggers) is kept here and loaded
/// again when it may have changed. The emitter's list of the objects a statement names is
/// checked first, for the same answers sooner.
class SessionPrivileges {
public:
    enum Privilege : unsigned {
        Select = 1,
        Insert = 2,
        Update = 4,
        Delete = 8,
        Execute = 16,
        Ddl = 32, // a change of the object itself: never granted, only owned
    };

    explicit SessionPrivileges(SessionImpl& session) : session_(session) {}

    /// Loads what the authorizer decides by and sets it on the connection.
    void install();
    /// Before each statement of the session: loads again when this session changed privileges,
    /// its role or the schema (stale()), or another connection committed; when what the session
    /// may do changed, sets the authorizer again, which expires every prepared statement, so
    /// that SQLite prepares it again, authorized anew, at its next step.
    void refresh();
    void stale() { stale_ = true; }

    /// Throws when the session lacks a privilege one of `tr`'s object uses needs.
    void check(const detail::Translation& tr);
    /// GRANT / REVOKE privileges on an object.
    void change(const detail::Translation& tr);
    /// Throws unless the session may use `object` ("SCHEMA.NAME" as the emitter and sequences
    /// name it) for `privilege`. The engine's own statements may use anything.
    void require(const QString& object, Privilege privilege) const;
    /// False for the SQLite name of an object on which the session holds no privilege at all:
    /// to the session it does not exist, its columns neither.
    bool visible(const QString& sqliteName) const;
    /// A server object's SQLite function and the object whose EXECUTE a call needs.
    void addFunction(const QString& sqliteName, const QString& object);
    /// Throws the refusal of the statement the authorizer just refused, if it refused one.
    void throwRefusal(int rc);

    /// The authorizer's decision (sqlite3_set_authorizer's arguments); SQLITE_OK or SQLITE_DENY.
    int authorize(int action, const char* what, const char* detail, const char* context);

private:
    struct State {
        bool kept = false;                  // the file keeps privileges
        QHash<QString, unsigned> held;      // object -> Privilege bits of user, role, PUBLIC
        QSet<QString> schemas;              // known schemas
        QHash<QString, bool> suiteDefiners; // views (true) and triggers of schemas, by SQLite name
        QSet<QString> logins;               // users: their schemas are no suite's
        bool operator==(const State&) const = default;
    };
    State load();
    void arm();
    /// 0 when the session (acting as owner, or not) may; else the Oracle error.
    int refusal(const QString& object, Privilege privilege, bool asOwner) const;
    /// "S.N" for the SQLite name "S__N" of a schema object; empty for a name of no schema.
    QString objectOf(const QString& sqliteName) const;

    // The authorizer's parts (session_authorizer.cpp).
    int deny(int oraError);
    int table(const QString& name, Privilege privilege, const char* context);
    int schemaChange(const char* name);
    int function(const char* name, const char* context);
    /// Whether what runs inside the view or trigger `context` has the owner's rights; sets
    /// `error` when it is a view the session may not read.
    bool definerRights(const char* context, int& error) const;

    SessionImpl& session_;
    State state_;
    QHash<QString, QString> functions_; // SQLite name -> object to EXECUTE
    bool stale_ = true;
    long long version_ = -1;   // PRAGMA data_version when state_ was loaded
    int refused_ = 0;          // the Oracle error of the authorizer's last refusal
    bool schemaWrite_ = false; // the last decision let SQLite write its schema table
    bool dropping_ = false;    // the statement drops a table or index it may
};

} // namespace korva::suitedb
