// The session's authorizer: every table, column, schema change, pragma and function a statement
// reaches, decided by the session's privileges by its SQLite name as SQLite resolved it.
#include "suitedb/engine/session_privileges.h"

#include "suitedb/engine/server_error.h"
#include "suitedb/engine/session_impl.h"

namespace korva::suitedb {

namespace {

int authorizer(void* data, int action, const char* what, const char* detail, const char*,
               const char* context) {
    auto& session = *static_cast<SessionImpl*>(data);
    if (session.engineDepth > 0)
        return SQLITE_OK;
    return session.privileges.authorize(action, what, detail, context);
}

QString upper(const char* name) {
    return name ? QString::fromUtf8(name).toUpper() : QString();
}

bool isSchemaTable(const QString& name) {
    return name == QLatin1String("SQLITE_MASTER") || name == QLatin1String("SQLITE_TEMP_MASTER") ||
           name == QLatin1String("SQLITE_SCHEMA") || name == QLatin1String("SQLITE_TEMP_SCHEMA");
}

// The engine's own tables (accounts with their password hashes, sequences, privileges) and
// SQLite's (its schema, statistics, and the pragmas and page counts read as tables) exist for
// the engine alone.
bool isEngineName(const QString& name) {
    return name.startsWith(QLatin1String("KORVA_ENGINE_")) ||
           name.startsWith(QLatin1String("SQLITE_")) || name.startsWith(QLatin1String("PRAGMA_")) ||
           name == QLatin1String("DBSTAT");
}

SessionPrivileges::Privilege written(int action) {
    switch (action) {
    case SQLITE_INSERT:
        return SessionPrivileges::Insert;
    case SQLITE_UPDATE:
        return SessionPrivileges::Update;
    default:
        return SessionPrivileges::Delete;
    }
}

} // namespace

void SessionPrivileges::arm() {
    // Setting it, also again, expires every prepared statement of the connection.
    sqlite3_set_authorizer(session_.db, authorizer, &session_);
}

int SessionPrivileges::deny(int oraError) {
    refused_ = oraError;
    return SQLITE_DENY;
}

bool SessionPrivileges::definerRights(const char* context, int& error) const {
    if (!context)
        return false;
    const QString name = upper(context);
    const auto it = state_.suiteDefiners.constFind(name);
    if (it == state_.suiteDefiners.cend())
        return false; // a WITH, or a view or trigger of no schema or the session's temp one
    const QString object = objectOf(name);
    const QString schema = object.section(u'.', 0, 0);
    if (schema == session_.user)
        return false; // the login's own acts with the login's rights
    if (state_.logins.contains(schema)) {
        // Another login's view lends no rights: read only as far as the reader may read both
        // it and what it reads (its maker's role, or a grant revoked since, are not the
        // reader's).
        if (it.value())
            error = refusal(object, Select, session_.actsAsOwner());
        return false;
    }
    // A suite view is read by whoever may read it; what it reads, it reads with the owner's
    // rights. A suite trigger fires on a change the session was allowed to make.
    if (it.value())
        error = refusal(object, Select, session_.actsAsOwner());
    return true;
}

int SessionPrivileges::table(const QString& name, Privilege privilege, const char* context) {
    if (isEngineName(name))
        return deny(OraError::TableNotFound);
    int error = 0;
    const bool asOwner = definerRights(context, error) || session_.actsAsOwner();
    if (!error)
        error = refusal(objectOf(name), privilege, asOwner);
    return error ? deny(error) : SQLITE_OK;
}

int SessionPrivileges::schemaChange(const char* name) {
    const QString object = upper(name);
    if (isEngineName(object))
        return deny(OraError::TableNotFound);
    const int error = refusal(objectOf(object), Ddl, session_.actsAsOwner());
    return error ? deny(error) : SQLITE_OK;
}

int SessionPrivileges::function(const char* name, const char* context) {
    const QString function = upper(name);
    // SQLite's own tell of the build and the file; sequences are created and dropped only by
    // the engine's statements; extensions are never loaded.
    if (function.startsWith(QLatin1String("SQLITE_")) ||
        function.startsWith(QLatin1String("KORVA_SEQUENCE_")) ||
        function == QLatin1String("LOAD_EXTENSION"))
        return deny(OraError::InsufficientPrivileges);
    const auto it = functions_.constFind(function);
    if (it == functions_.cend())
        return SQLITE_OK;
    int error = 0;
    const bool asOwner = definerRights(context, error) || session_.actsAsOwner();
    if (!error)
        error = refusal(it.value(), Execute, asOwner);
    return error ? deny(error) : SQLITE_OK;
}

int SessionPrivileges::authorize(int action, const char* what, const char* detail,
                                 const char* context) {
    // SQLite writes and reads its schema table while it runs a schema change (the writes are
    // refused to statements by SQLite itself): a read of it is the change's only right after
    // one of them, never a statement's own.
    const bool afterSchemaWrite = std::exchange(schemaWrite_, false);
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_READ: {
        const QString table = upper(what);
        if (dropping_ && table.startsWith(QLatin1String("SQLITE_STAT")))
            return SQLITE_OK; // the rows the drop removes, found by their object's name
        if (isSchemaTable(table) && afterSchemaWrite) {
            schemaWrite_ = true;
            return SQLITE_OK;
        }
        return this->table(table, Select, context);
    }
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE: {
        const QString table = upper(what);
        // A DROP the session may make removes the object's statistics rows itself.
        if (action == SQLITE_DELETE && dropping_ && table.startsWith(QLatin1String("SQLITE_STAT")))
            return SQLITE_OK;
        if (isSchemaTable(table)) {
            schemaWrite_ = true;
            return SQLITE_OK;
        }
        return this->table(table, written(action), context);
    }
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TEMP_INDEX:
        // SQLite's own objects made by a schema change: AUTOINCREMENT's table, the index of a
        // key (on the table being created, which is `detail`).
        if (afterSchemaWrite && upper(what).startsWith(QLatin1String("SQLITE_"))) {
            schemaWrite_ = true;
            return detail ? schemaChange(detail) : SQLITE_OK;
        }
        if (action == SQLITE_CREATE_INDEX || action == SQLITE_CREATE_TEMP_INDEX) {
            const int rc = schemaChange(what);
            return rc == SQLITE_OK ? schemaChange(detail) : rc;
        }
        return schemaChange(what);
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_TABLE: {
        const int rc = schemaChange(what);
        dropping_ = dropping_ || rc == SQLITE_OK;
        return rc;
    }
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_TEMP_VIEW:
    case SQLITE_REINDEX:
        return schemaChange(what);
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_TEMP_TRIGGER: {
        // The index or trigger, and the table it is on.
        int rc = schemaChange(what);
        rc = rc == SQLITE_OK ? schemaChange(detail) : rc;
        dropping_ =
            dropping_ ||
            (rc == SQLITE_OK && (action == SQLITE_DROP_INDEX || action == SQLITE_DROP_TEMP_INDEX));
        return rc;
    }
    case SQLITE_ALTER_TABLE: {
        const int rc = schemaChange(detail);
        schemaWrite_ = rc == SQLITE_OK; // SQLite reads the table's definition next
        return rc;
    }
    case SQLITE_FUNCTION: {
        const int rc = function(detail, context);
        schemaWrite_ = afterSchemaWrite && rc == SQLITE_OK; // ALTER TABLE edits the definition
        return rc;
    }
    default:
        // PRAGMA, ATTACH, DETACH, ANALYZE, virtual tables: the engine's alone.
        return deny(OraError::InsufficientPrivileges);
    }
}

} // namespace korva::suitedb
