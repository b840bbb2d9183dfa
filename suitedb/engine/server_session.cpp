// Opening server sessions, and their public face.
#include "suitedb/engine/server_session.h"

#include "suitedb/engine/oracle_values.h"
#include "suitedb/engine/server_error.h"
#include "suitedb/engine/session_impl.h"
#include "suitedb/sql/parser.h"

#include <QFileInfo>
#include <QUrl>

namespace korva::suitedb {

namespace {

// The connect failure names the database file, so the user knows which one is missing.
[[noreturn]] void failToConnect(const QString& path, const QString& why) {
    // The two-argument arg() fills both places in one pass, so a path that itself contains "%2" is
    // left as it is.
    throw ServerError(
        OraError::CannotResolveIdentifier,
        QStringLiteral("TNS:could not resolve the connect identifier specified (%1: %2)")
            .arg(path, why));
}

sqlite3* openFile(const QString& path) {
    // Checked first so that a missing file, or a folder given as the path, gets a plain reason
    // instead of SQLite's general one.
    if (!QFileInfo(path).isFile())
        failToConnect(path, QStringLiteral("database file not found"));
    sqlite3* db = nullptr;
    // A database in WAL mode is read through its shared-memory file, which a read-only file or
    // folder cannot give: such a file is opened immutable, so reading works and every write
    // fails with ORA-16000.
    const QFileInfo file(path);
    const bool readOnly = !file.isWritable() || !QFileInfo(file.absolutePath()).isWritable();
    // The immutable option can only be given in a URI. toEncoded() escapes a '?' or '#' in the
    // path, which would otherwise end the file name early. SQLite takes no locks on an immutable
    // file and does not look for changes, so nothing may write to it while it is open.
    const QByteArray name =
        readOnly ? QUrl::fromLocalFile(file.absoluteFilePath()).toEncoded() + "?immutable=1"
                 : path.toUtf8();
    // SQLITE_OPEN_CREATE is left out, so opening never makes a new, empty file.
    const int flags = readOnly ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI : SQLITE_OPEN_READWRITE;
    const int rc = sqlite3_open_v2(name.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still returns a handle, which owns the message and must be closed.
        // The text is therefore copied before the close; the handle is null only when memory ran
        // out, and closing null does nothing.
        const QString why = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        failToConnect(path, why);
    }
    // With extended codes a failure tells its exact kind, such as a unique-key violation instead
    // of just a constraint violation.
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 5000);
    // Oracle never takes a double-quoted name for a text.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    // Schema statements have a switch of their own, apart from the one for queries and changes.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    return db;
}

std::unique_ptr<SessionImpl> makeImpl(sqlite3* db, ServerCatalog* catalog, const QString& user,
                                      const QString& path) {
    // Without a catalog the process-wide one is used. The session keeps referring to the catalog,
    // so one passed in must outlive it.
    auto impl =
        std::make_unique<SessionImpl>(db, catalog ? *catalog : ServerCatalog::instance(), user);
    // LIKE is case-sensitive and foreign keys are enforced, as in Oracle.
    impl->exec("PRAGMA case_sensitive_like = ON; PRAGMA foreign_keys = ON");
    const auto marker = impl->executeNative(
        QStringLiteral(
            "SELECT 1 FROM SQLITE_MASTER WHERE TYPE = 'table' AND NAME = 'KORVA_ENGINE_INFO'"),
        {});
    // An empty file is a valid empty SQLite database, but not a suite database.
    if (marker.rows.empty())
        failToConnect(path, QStringLiteral("not a suite database"));
    return impl;
}

// Files made before sequences get their table on the first writable open (after the login).
void addSequenceTable(SessionImpl& impl) {
    // Returns early when the file is read-only or the table is already there; only a writable file
    // without the table goes on.
    if (sqlite3_db_readonly(impl.db, "main") ||
        !impl.executeNative(QStringLiteral("SELECT 1 FROM SQLITE_MASTER WHERE TYPE = 'table' AND "
                                           "NAME = 'KORVA_ENGINE_SEQUENCES'"))
             .rows.empty())
        return;
    try {
        // IF NOT EXISTS covers another connection that creates the table between the check above
        // and this statement.
        impl.exec("CREATE TABLE IF NOT EXISTS KORVA_ENGINE_SEQUENCES (NAME TEXT PRIMARY KEY, "
                  "NEXT_VALUE INTEGER, INCREMENT INTEGER)");
    } catch (const ServerError&) {
        // Another writer holds the file: a later open adds it.
    }
}

} // namespace

// The session is built in a fixed order. The back-pointer to it is set first, then the functions
// are registered and the tables created, and privileges.install() comes last, so the steps that
// create tables run before it. The back-pointer holds because a session can be neither copied nor
// moved.
ServerSession::ServerSession(std::unique_ptr<SessionImpl> impl) : impl_(std::move(impl)) {
    impl_->owner = this;
    impl_->registerBuiltins();
    impl_->registerSequences();
    addSequenceTable(*impl_);
    // This is a snapshot of the catalog: an object registered later is not in the list.
    QStringList all;
    for (const QString& name : impl_->catalog->names())
        all.push_back(name);
    impl_->ensureObjects(all);
    impl_->createSessionTables();
    impl_->privileges.install();
}

// Defaulted here, where SessionImpl is a complete type, because unique_ptr needs that to delete
// it.
ServerSession::~ServerSession() = default;

std::unique_ptr<ServerSession> ServerSession::open(const QString& path, const QString& user,
                                                   const QString& password,
                                                   ServerCatalog* catalog) {
    sqlite3* db = openFile(path);
    auto impl = makeImpl(db, catalog, user.trimmed().toUpper(), path);
    // The login comes before the session is constructed, so a refused password throws before the
    // sequence table can be added to the file.
    impl->accounts.logIn(password);
    // make_unique cannot reach the private constructor, hence the plain new.
    return std::unique_ptr<ServerSession>(new ServerSession(std::move(impl)));
}

// Takes the same path as open() but without the login step, under the fixed user name OWNER.
std::unique_ptr<ServerSession> ServerSession::openAsOwner(const QString& path,
                                                          ServerCatalog* catalog) {
    sqlite3* db = openFile(path);
    return std::unique_ptr<ServerSession>(
        new ServerSession(makeImpl(db, catalog, QStringLiteral("OWNER"), path)));
}

data::ResultSet ServerSession::execute(const QString& sql,
                                       const std::vector<data::BoundParam>& params) {
    return impl_->execute(sql, params);
}

std::unique_ptr<data::DriverCursor>
ServerSession::openCursor(const QString& sql, const std::vector<data::BoundParam>& params) {
    return impl_->statements.openCursor(sql, params);
}

// Statements run one after another without a transaction opened here. The first failure throws,
// the rest do not run, and nothing here undoes the earlier ones.
void ServerSession::executeScript(const QString& script) {
    for (const QString& statement : sql::splitScript(script))
        impl_->execute(statement, {});
}

data::ResultSet ServerSession::executeNative(const QString& sql,
                                             const std::vector<data::BoundParam>& params) {
    return impl_->executeNative(sql, params);
}

void ServerSession::executeNativeScript(const QString& script) {
    impl_->privileges.stale(); // a tool's script may add views and triggers
    // The temporary UTF-8 bytes live until the end of this full expression, so the pointer stays
    // valid during the call.
    impl_->exec(script.toUtf8().constData());
}

void ServerSession::rollback() noexcept {
    // Autocommit is off only while a transaction is open, and a ROLLBACK outside one would be an
    // error. The raw SQLite call reports failure by its return code, which is ignored, so nothing
    // is thrown from this noexcept method.
    if (!sqlite3_get_autocommit(impl_->db))
        sqlite3_exec(impl_->db, "ROLLBACK", nullptr, nullptr, nullptr);
}

long long ServerSession::totalChanges() const {
    return sqlite3_total_changes64(impl_->db);
}

unsigned int ServerSession::dataVersion() const {
    // Stays 0 if the file control fails. Compare two readings only for equality; the size of the
    // number means nothing.
    unsigned int version = 0;
    sqlite3_file_control(impl_->db, "main", SQLITE_FCNTL_DATA_VERSION, &version);
    return version;
}

// Replaces the 5000 ms set when the file was opened; zero or less turns waiting off.
void ServerSession::setBusyTimeout(int milliseconds) {
    sqlite3_busy_timeout(impl_->db, milliseconds);
}

ServerCatalog& ServerSession::catalog() const {
    return *impl_->catalog;
}
QString ServerSession::userName() const {
    return impl_->user;
}
QString ServerSession::enabledRole() const {
    return impl_->role;
}
// Change the role through this method, not by setting the field alone, so that the privileges are
// marked stale along with it.
void ServerSession::setEnabledRole(const QString& role) {
    impl_->role = role.toUpper();
    impl_->privileges.stale();
}
std::optional<int> ServerSession::currentCompany() const {
    return impl_->company;
}
void ServerSession::setCurrentCompany(std::optional<int> company) {
    impl_->company = company;
}
const NlsSettings& ServerSession::nls() const {
    return impl_->nls;
}
// toNumber() and toDate() read these settings on each call, so a change applies from the next
// conversion.
void ServerSession::setNls(const NlsSettings& nls) {
    impl_->nls = nls;
}
int ServerSession::translatedStatementCount() const {
    return impl_->statements.translatedCount();
}
int ServerSession::cachedNativeStatementCount() const {
    return impl_->statements.nativeCount();
}

// A null result makes sessionData() create the slot. Its static_cast is valid only if a slot that
// is returned was made with the same type.
ServerSession::DataSlot* ServerSession::findData(std::string_view key, const std::type_info& type) {
    return impl_->findData(key, type);
}

ServerSession::DataSlot& ServerSession::addData(std::string_view key, const std::type_info& type,
                                                std::unique_ptr<DataSlot> slot) {
    return impl_->addData(key, type, std::move(slot));
}

// A blank value gives nullopt before any parsing, numbers pass through and a Boolean becomes 1 or
// 0. Anything else is read as text with the session's decimal separator.
std::optional<double> ServerSession::toNumber(const rtl::Variant& value) const {
    if (value.isBlank())
        return std::nullopt;
    if (value.isNumeric())
        return value.toDouble();
    if (value.type() == rtl::VarType::Boolean)
        return value.toBool() ? 1.0 : 0.0;
    if (auto n = detail::parseNumber(value.toString(), impl_->nls.decimalSeparator))
        return n;
    throw ServerError(OraError::InvalidNumber, QStringLiteral("invalid number"));
}

std::optional<rtl::DateTime> ServerSession::toDate(const rtl::Variant& value) const {
    if (value.isBlank())
        return std::nullopt;
    if (value.type() == rtl::VarType::Date)
        return value.toDateTime();
    if (value.isText()) {
        const QString s = value.toString().trimmed();
        // Text made only of spaces counts as no date, not as a format error.
        if (s.isEmpty())
            return std::nullopt;
        // The storage form is tried before the session's format, so stored dates read the same
        // under any NLS setting. With DD/MM/YYYY, "2024-03-05" is taken here and "05/03/2024" by
        // the next attempt.
        if (auto d = detail::parseStorageText(s))
            return d;
        if (auto d = detail::parseDate(s, impl_->nls.dateFormat))
            return d;
        throw ServerError(OraError::DateFormat,
                          QStringLiteral("literal does not match format string"));
    }
    // Only values that are neither dates nor text get here; a number is not taken as a count of
    // days.
    throw ServerError(OraError::InconsistentDatatypes,
                      QStringLiteral("inconsistent datatypes: expected DATE got NUMBER"));
}

rtl::DateTime ServerSession::sysdate() const {
    // A fixed clock wins outright: the offset is not added to it.
    if (impl_->clockFixed)
        return *impl_->clockFixed;
    const rtl::DateTime now = rtl::DateTime::now();
    // The offset is in seconds and the clock counts days, so 43200 adds 43200 / 86400 = 0.5, half
    // a day.
    return rtl::DateTime::fromDays(now.days() + static_cast<double>(impl_->clockOffset) / 86400.0);
}

// Passing nullopt lets the clock run again, with any offset still in force.
void ServerSession::setClockFixed(std::optional<rtl::DateTime> fixed) {
    impl_->clockFixed = fixed;
}
// Each call replaces the earlier offset instead of adding to it; a negative one sets the clock
// back.
void ServerSession::setClockOffsetSeconds(long long seconds) {
    impl_->clockOffset = seconds;
}

} // namespace korva::suitedb
