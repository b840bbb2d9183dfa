// Creation of suite database files and of users and roles.
#include "suitedb/engine/server_catalog.h"
#include "suitedb/engine/server_error.h"
#include "suitedb/engine/server_session.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace korva::suitedb {

namespace {
const char* const kEngineObjects = R"(
BEGIN;
CREATE TABLE KORVA_ENGINE_INFO (KEY TEXT PRIMARY KEY, VALUE TEXT);
INSERT INTO KORVA_ENGINE_INFO VALUES ('FORMAT', 'korva suite database 1');
INSERT INTO KORVA_ENGINE_INFO VALUES ('DATE STORAGE', 'YYYY-MM-DD HH24:MI:SS');
CREATE TABLE KORVA_ENGINE_SCHEMAS (NAME TEXT PRIMARY KEY);
CREATE TABLE KORVA_ENGINE_GTT (NAME TEXT PRIMARY KEY, DDL TEXT NOT NULL);
CREATE TABLE KORVA_ENGINE_USERS (NAME TEXT PRIMARY KEY, SALT TEXT NOT NULL, HASH TEXT NOT NULL,
                                 ITERATIONS INTEGER NOT NULL);
CREATE TABLE KORVA_ENGINE_ROLES (NAME TEXT PRIMARY KEY, SALT TEXT, HASH TEXT, ITERATIONS INTEGER);
CREATE TABLE KORVA_ENGINE_SEQUENCES (NAME TEXT PRIMARY KEY, NEXT_VALUE INTEGER, INCREMENT INTEGER);
CREATE TABLE KORVA_ENGINE_PRIVILEGES (GRANTEE TEXT NOT NULL, OBJECT TEXT NOT NULL,
                                      PRIVILEGE TEXT NOT NULL,
                                      PRIMARY KEY (GRANTEE, OBJECT, PRIVILEGE));
CREATE TABLE DUAL (DUMMY VARCHAR2(1));
INSERT INTO DUAL VALUES ('X');
COMMIT;
)";
} // namespace

void createDatabase(const QString& path) {
    // The file holds password hashes and the company's data: its owner's alone. SQLite gives
    // the -wal and -shm files the database file's mode.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        const int error = errno;
        throw ServerError(OraError::CannotCreateFile,
                          QStringLiteral("error in creating database file '%1': %2")
                              .arg(path, error == EEXIST
                                             ? QStringLiteral("the file exists")
                                             : QString::fromLocal8Bit(std::strerror(error))));
    }
    ::close(fd);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, kEngineObjects, nullptr, nullptr, nullptr);
    QString message = rc == SQLITE_OK ? QString() : QString::fromUtf8(sqlite3_errmsg(db));
    // Closing writes too (the log's last frames): its error fails the creation as well.
    if (const int closed = sqlite3_close(db); closed != SQLITE_OK && rc == SQLITE_OK) {
        rc = closed;
        message = QString::fromUtf8(sqlite3_errstr(closed));
        sqlite3_close_v2(db);
    }
    if (rc != SQLITE_OK) {
        QFile::remove(path);
        throw ServerError(
            OraError::CannotCreateFile,
            QStringLiteral("error in creating database file '%1': %2").arg(path, message));
    }
}

namespace {
// The password travels as a bind-free statement that never reaches a log or an error text:
// the engine handles CREATE USER / ROLE itself and masks IDENTIFIED BY in messages.
QString quoted(const QString& password) {
    return u'"' + QString(password).replace(u'"', QStringLiteral("\"\"")) + u'"';
}
} // namespace

void createUser(ServerSession& owner, const QString& user, const QString& password) {
    owner.execute(QStringLiteral("CREATE USER %1 IDENTIFIED BY %2").arg(user, quoted(password)));
}

void createRole(ServerSession& owner, const QString& role, const QString& password) {
    if (password.isEmpty())
        owner.execute(QStringLiteral("CREATE ROLE %1").arg(role));
    else
        owner.execute(
            QStringLiteral("CREATE ROLE %1 IDENTIFIED BY %2").arg(role, quoted(password)));
}

void foldWriteAheadLog(const QString& path) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    QString failure;
    // One text of the first row's first column; empty when the statement fails (failure set).
    const auto single = [&](const char* sql) {
        sqlite3_stmt* st = nullptr;
        QString value;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        else if (failure.isEmpty())
            failure = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(st);
        return value;
    };
    if (rc != SQLITE_OK) {
        failure = QString::fromUtf8(sqlite3_errstr(rc));
    } else {
        // A connection that has read nothing has not taken up the log, and its checkpoint folds
        // nothing in: read first. Every frame of the log must reach the file, and the file must
        // then be whole; a full disk fails one of the two instead of leaving the rows in a log
        // that nobody keeps.
        single("SELECT COUNT(*) FROM sqlite_master");
        int logFrames = -1, folded = -1;
        rc =
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &folded);
        if (rc == SQLITE_BUSY)
            failure = QStringLiteral("the database is in use");
        else if (rc != SQLITE_OK)
            failure = QString::fromUtf8(sqlite3_errmsg(db));
        else if (logFrames != folded)
            failure = QStringLiteral("%1 of %2 pages of the log reached the file")
                          .arg(folded)
                          .arg(logFrames);
        if (failure.isEmpty()) {
            const QString check = single("PRAGMA quick_check");
            if (failure.isEmpty() && check != QLatin1String("ok"))
                failure = check;
        }
    }
    if (const int closed = sqlite3_close(db); closed != SQLITE_OK) {
        if (failure.isEmpty())
            failure = QString::fromUtf8(sqlite3_errstr(closed));
        sqlite3_close_v2(db);
    }
    const QFileInfo log(path + QStringLiteral("-wal"));
    if (failure.isEmpty() && log.exists() && log.size() > 0)
        failure = QStringLiteral("the write-ahead log was left with %1 bytes").arg(log.size());
    if (!failure.isEmpty())
        throw ServerError(
            OraError::UnableToExtend,
            QStringLiteral("cannot fold the write-ahead log into '%1': %2").arg(path, failure));
}

} // namespace korva::suitedb
