// The server objects (functions, procedures, set-up steps) that suite databases offer to SQL.
#pragma once

#include "platform/rtl/variant.h"

#include <QString>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace korva::suitedb {

class ServerSession;

/// Registry of the server objects written in C++ and of the set-up steps of a suite database.
///
/// Names are qualified Oracle names ("KORVA_MAT.SALDO_ANTERIOR", "KORVA.PKG_KORVA.GET_EMPRESA",
/// or a bare "F"), compared without regard to case. SQL reaches a function by its full name, or
/// by the name without its schema ("PKG_KORVA.GET_EMPRESA") when that is unambiguous; a function
/// of arity 0 is called with or without "()". A procedure is called as a statement of a
/// BEGIN ... END; block, with or without parentheses. Arguments arrive as Null, Int64, Double or
/// UString (dates arrive as text in the storage form; use ServerSession::toDate); a result may be
/// Null, any number kind, a text kind, Boolean (1/0) or Date. A callback raises server errors by
/// throwing ServerError; any other exception becomes ORA-06510.
///
/// Register everything before sessions open; the catalog is not thread-safe. The process has
/// one catalog, instance(); tests may make their own and pass it to ServerSession::open.
class ServerCatalog {
public:
    using Function = std::function<rtl::Variant(ServerSession&, std::span<const rtl::Variant>)>;
    using Procedure = std::function<void(ServerSession&, std::span<const rtl::Variant>)>;
    using SetupHook = std::function<void(ServerSession&)>;

    /// A variable number of arguments (procedures always take any number; check it yourself).
    static constexpr int AnyArity = -1;

    ServerCatalog();
    ~ServerCatalog();
    ServerCatalog(const ServerCatalog&) = delete;
    ServerCatalog& operator=(const ServerCatalog&) = delete;

    static ServerCatalog& instance();

    /// `arity` is the exact argument count, or AnyArity. A wrong count fails at translation
    /// with "ORA-06553: PLS-306: wrong number or types of arguments in call to 'NAME'".
    /// Registering a name again replaces the earlier object.
    void addFunction(const QString& qualifiedName, int arity, Function function);
    void addProcedure(const QString& qualifiedName, Procedure procedure);

    /// Set-up steps of a new suite database, run in registration order by runSetup():
    /// an Oracle DDL/DML script (statements separated by ';'), or C++ code.
    void addSetupScript(const QString& name, const QString& oracleScript);
    void addSetupHook(const QString& name, SetupHook hook);
    /// Runs every set-up step on `session` (normally a fresh database opened as owner).
    void runSetup(ServerSession& session) const;

    struct Entry {
        QString name; // upper case, qualified as registered
        bool isProcedure = false;
        int arity = AnyArity;
        Function function;
        Procedure procedure;
    };
    /// The entry that `name` (as written in SQL, any case) reaches; null when none or ambiguous.
    const Entry* find(const QString& name) const;
    /// Every registered function and procedure (upper case). A session registers them all with
    /// SQLite when it opens, so triggers and views may call them.
    std::vector<QString> names() const;

private:
    struct Data;
    std::unique_ptr<Data> d_;
};

/// Creates a new suite database file holding only the engine's own objects (the catalog
/// tables, DUAL). Fails with ServerError when the file exists. Returns nothing; open it with
/// ServerSession::openAsOwner to run set-up.
void createDatabase(const QString& path);

/// Folds a closed database's write-ahead log into its file, so that the file alone holds every
/// committed change and can be copied or renamed by itself; throws ServerError when the log
/// cannot be folded in (a full disk).
void foldWriteAheadLog(const QString& path);

/// Stores a user or a role with a salted, iterated hash of its password (never the password).
/// An empty role password means the role needs none. Same as CREATE USER / CREATE ROLE ...
/// IDENTIFIED BY on an owner's session.
void createUser(ServerSession& owner, const QString& user, const QString& password);
void createRole(ServerSession& owner, const QString& role, const QString& password);

/// Registers the embedded engine with the data layer as the driver "ORACLE" (and "SUITEDB").
/// Call once at start-up, before a database component opens. Idempotent.
void registerEmbeddedDriver();

} // namespace korva::suitedb
