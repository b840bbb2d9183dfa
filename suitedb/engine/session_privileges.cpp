// Object privileges: GRANT and REVOKE by the owner, what the session holds, and the rule that
// decides each use of an object.
#include "suitedb/engine/session_privileges.h"

#include "suitedb/engine/native_statement.h"
#include "suitedb/engine/server_error.h"
#include "suitedb/engine/session_impl.h"

namespace korva::suitedb {

namespace {

const char* const kOwner = "OWNER";
const QString kPrivileges = QStringLiteral("KORVA_ENGINE_PRIVILEGES");
const QStringList kTablePrivileges{QStringLiteral("SELECT"), QStringLiteral("INSERT"),
                                   QStringLiteral("UPDATE"), QStringLiteral("DELETE")};
// The mask is 1 + 2 + 4 + 8 = 15. Execute (16) stays out, so holding EXECUTE alone does not reveal
// to refusal()'s caller that a table exists.
constexpr unsigned kTableBits = SessionPrivileges::Select | SessionPrivileges::Insert |
                                SessionPrivileges::Update | SessionPrivileges::Delete;

rtl::Variant text(const QString& s) {
    return rtl::Variant::fromUString(s);
}

// An unknown name maps to Ddl, which no grant can satisfy in refusal(), so an unrecognised use
// gets the strictest check instead of passing.
unsigned privilegeNamed(const QString& name) {
    static const QHash<QString, unsigned> bits{
        {QStringLiteral("SELECT"), SessionPrivileges::Select},
        {QStringLiteral("INSERT"), SessionPrivileges::Insert},
        {QStringLiteral("UPDATE"), SessionPrivileges::Update},
        {QStringLiteral("DELETE"), SessionPrivileges::Delete},
        {QStringLiteral("EXECUTE"), SessionPrivileges::Execute},
        {QStringLiteral("DDL"), SessionPrivileges::Ddl}};
    return bits.value(name, SessionPrivileges::Ddl);
}

[[noreturn]] void throwOraError(int error) {
    if (error == OraError::TableNotFound)
        throw ServerError(OraError::TableNotFound, QStringLiteral("table or view does not exist"));
    throw ServerError(OraError::InsufficientPrivileges, QStringLiteral("insufficient privileges"));
}

} // namespace

// Uses the schemas of the last load: a name whose schema is not yet in state_ counts as one of no
// schema.
QString SessionPrivileges::objectOf(const QString& sqliteName) const {
    return detail::storageObject(sqliteName,
                                 [this](const QString& s) { return state_.schemas.contains(s); });
}

// Builds a separate State and leaves state_ alone, so that refresh() can compare the two. The
// queries go through executeNative(), which does not call refresh(), so loading cannot recurse.
SessionPrivileges::State SessionPrivileges::load() {
    State s;
    for (const auto& row :
         session_.executeNative(QStringLiteral("SELECT NAME FROM KORVA_ENGINE_SCHEMAS")).rows)
        s.schemas.insert(row[0].toString());
    // Asks SQLITE_MASTER first because a SELECT from a table that does not exist would fail to
    // prepare.
    s.kept = !session_
                  .executeNative(QStringLiteral("SELECT 1 FROM SQLITE_MASTER WHERE TYPE = "
                                                "'table' AND NAME = :N"),
                                 {{QStringLiteral("N"), text(kPrivileges)}})
                  .rows.empty();
    // Rows for the user, the role and PUBLIC are merged by OR: SELECT for the user (1) and UPDATE
    // for PUBLIC (4) on one object give 5.
    if (s.kept)
        for (const auto& row :
             session_
                 .executeNative(QStringLiteral("SELECT OBJECT, PRIVILEGE FROM %1 WHERE GRANTEE "
                                               "IN (:U, :R, 'PUBLIC')")
                                    .arg(kPrivileges),
                                {{QStringLiteral("U"), text(session_.user)},
                                 {QStringLiteral("R"), text(session_.role)}})
                 .rows)
            s.held[row[0].toString()] |= privilegeNamed(row[1].toString());
    for (const auto& row :
         session_.executeNative(QStringLiteral("SELECT NAME FROM KORVA_ENGINE_USERS")).rows)
        s.logins.insert(row[0].toString());
    for (const auto& row :
         session_
             .executeNative(QStringLiteral(
                 "SELECT NAME, TYPE FROM SQLITE_MASTER WHERE TYPE IN ('view', 'trigger')"))
             .rows) {
        const QString name = row[0].toString().toUpper();
        // Tests against the schemas read above into `s`, not those of state_, which may be older;
        // the schema query therefore has to come first.
        if (!detail::storageObject(name, [&](const QString& schema) {
                 return s.schemas.contains(schema);
             }).isEmpty())
            s.suiteDefiners.insert(name, row[1].toString() == QLatin1String("view"));
    }
    return s;
}

// Leaves version_ at -1, so the first refresh() of a session other than the owner's loads once
// more and records the version.
void SessionPrivileges::install() {
    state_ = load();
    stale_ = false;
    arm();
}

void SessionPrivileges::refresh() {
    refused_ = 0;
    schemaWrite_ = false; // a schema change's right ends with its statement
    dropping_ = false;
    // The owner's session may use every object: nothing it decides by can change.
    if (session_.user == QLatin1String(kOwner))
        return;
    // The version is read before the data. A commit that lands between the two leaves an older
    // number in version_, so the next call loads again; in the reverse order that change would be
    // missed.
    long long version = -1;
    {
        NativeStatement v(session_, "PRAGMA data_version");
        if (v.next())
            version = v.integer(0);
    }
    // SQLite moves data_version for commits of other connections, not for this connection's own,
    // which is why stale_ is needed beside it.
    if (!stale_ && version == version_)
        return;
    stale_ = false;
    version_ = version;
    State fresh = load();
    session_.schemas.unite(fresh.schemas); // the translator's too: another session's CREATE USER
    // An equal state skips arm(), so another connection's ordinary commit costs a reload but does
    // not expire the prepared statements.
    if (fresh == state_)
        return;
    state_ = std::move(fresh);
    arm();
}

// The order of the tests matters: ownership is settled before Ddl is refused, and Ddl before the
// grants are looked up, so a stored bit can never permit a change of the object itself.
int SessionPrivileges::refusal(const QString& object, Privilege privilege, bool asOwner) const {
    if (asOwner || !state_.kept) // a file from before privileges were kept checks nothing
        return 0;
    // Objects of no schema (DUAL, the owner's working tables) are the owner's, read by all: a
    // login that emptied DUAL, or hid it behind a table of its own, would change what every
    // session's statements answer.
    if (!object.contains(u'.'))
        return privilege == Select ? 0 : OraError::InsufficientPrivileges;
    if (object.section(u'.', 0, 0) == session_.user)
        return 0;
    // Another user's schema is changed only by its owner.
    if (privilege == Ddl)
        return OraError::InsufficientPrivileges;
    // With SELECT held (1), UPDATE (4) finds 1 & 4 = 0 but 1 & 15 = 1, so the answer is ORA-01031;
    // with nothing held it is ORA-00942.
    const unsigned held = state_.held.value(object);
    if (held & privilege)
        return 0;
    // Oracle does not tell a table exists to a session that may do nothing with it.
    return privilege == Execute || (held & kTableBits) ? OraError::InsufficientPrivileges
                                                       : OraError::TableNotFound;
}

// Stops at the first refused use, so the order of objectUses decides which error the caller sees.
void SessionPrivileges::check(const detail::Translation& tr) {
    for (const auto& use : tr.objectUses)
        if (const int error =
                refusal(use.object, static_cast<Privilege>(privilegeNamed(use.privilege)),
                        session_.actsAsOwner()))
            throwOraError(error);
}

// A name of no schema gives an empty object, which refusal() lets anyone read, so such tables
// count as visible.
bool SessionPrivileges::visible(const QString& sqliteName) const {
    return refusal(objectOf(sqliteName), Select, session_.actsAsOwner()) != OraError::TableNotFound;
}

// Folds to upper case because the keys of `held` and the user name are compared exactly.
void SessionPrivileges::require(const QString& object, Privilege privilege) const {
    if (session_.engineDepth > 0)
        return;
    if (const int error = refusal(object.toUpper(), privilege, session_.actsAsOwner()))
        throwOraError(error);
}

void SessionPrivileges::addFunction(const QString& sqliteName, const QString& object) {
    if (!object.isEmpty())
        functions_.insert(sqliteName.toUpper(), object);
}

// Clears refused_ as it reads it, so one refusal is not reported again for a later failure.
// Returns normally when the failure was no refusal, and the caller must then report `rc` itself.
void SessionPrivileges::throwRefusal(int rc) {
    const int error = std::exchange(refused_, 0);
    if (error)
        throwOraError(error);
    // The low byte is the primary result code; extended codes carry more bits above it.
    if ((rc & 0xff) == SQLITE_AUTH)
        throwOraError(OraError::InsufficientPrivileges);
}

// Tests the login itself and not actsAsOwner(), so code running with the owner's rights cannot
// grant on behalf of another user.
void SessionPrivileges::change(const detail::Translation& tr) {
    if (session_.user != QLatin1String(kOwner))
        throw ServerError(OraError::InsufficientPrivileges,
                          QStringLiteral("insufficient privileges"));
    QStringList privileges;
    // The whole list is validated before anything is written, so one bad name leaves the grants as
    // they were. ALL stands for five entries here: the four table privileges and EXECUTE.
    for (const QString& p : tr.grant.privileges) {
        if (p == QLatin1String("ALL"))
            privileges << kTablePrivileges << QStringLiteral("EXECUTE");
        else if (kTablePrivileges.contains(p) || p == QLatin1String("EXECUTE"))
            privileges << p;
        else
            throw ServerError(OraError::InvalidPrivilege,
                              QStringLiteral("missing or invalid privilege"));
    }
    // Once this table exists, load() sets `kept` and refusal() starts to check, so the first GRANT
    // or REVOKE also switches checking on for the file.
    session_.exec("CREATE TABLE IF NOT EXISTS KORVA_ENGINE_PRIVILEGES (GRANTEE TEXT NOT NULL, "
                  "OBJECT TEXT NOT NULL, PRIVILEGE TEXT NOT NULL, PRIMARY KEY (GRANTEE, OBJECT, "
                  "PRIVILEGE))");
    // Repeating a grant is harmless: the primary key makes the second INSERT a no-op. Revoking
    // what was not granted deletes no row and raises no error.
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
    stale();
}

} // namespace korva::suitedb
