// The data session.
#include "platform/data/session.h"

#include "platform/data/database.h"
#include "platform/data/database_error.h"
#include "platform/rtl/text.h"

#include <algorithm>

namespace korva::data {

// Keeps the list of databases that queries find by name, and issues handles that stand for open
// connections. A handle is the address of a tag held in handles_, and the tag shares ownership of
// the connection. It is looked up there before use, so a foreign or revoked handle raises an error
// and is never dereferenced. Databases are listed by plain pointer and are not owned.
struct ConnectionHandleTag {
    std::shared_ptr<DriverConnection> connection;
};

Session::Session(const QString& name) : name_(name) {}
// Defined here because destroying handles_ needs the complete ConnectionHandleTag.
Session::~Session() = default;

Session& Session::defaultSession() {
    static Session session(QStringLiteral("Default"));
    return session;
}

Database* Session::findDatabase(const QString& name) const {
    // Unnamed databases may be listed, but an empty name finds none of them.
    for (Database* db : databases_)
        if (!db->databaseName().isEmpty() && rtl::sameText(db->databaseName(), name))
            return db;
    return nullptr;
}

void Session::registerDatabase(Database* database, const QString& name) {
    if (!name.isEmpty()) {
        Database* other = findDatabase(name);
        // Finding the same database is no clash, so it can register again; the check below keeps
        // it listed once.
        if (other && other != database)
            throw DatabaseError(QStringLiteral("Duplicate database name '%1'").arg(name));
    }
    if (std::find(databases_.begin(), databases_.end(), database) == databases_.end())
        databases_.push_back(database);
}

void Session::unregisterDatabase(Database* database) {
    databases_.erase(std::remove(databases_.begin(), databases_.end(), database), databases_.end());
}

ConnectionHandle Session::issueHandle(std::shared_ptr<DriverConnection> connection) {
    auto tag = std::make_unique<ConnectionHandleTag>();
    tag->connection = std::move(connection);
    // Taken before the move: the tag's address stays the same when its ownership passes to the
    // map.
    ConnectionHandle handle = tag.get();
    handles_.emplace(handle, std::move(tag));
    return handle;
}

void Session::revokeHandle(ConnectionHandle handle) {
    // Drops the session's share only; a connection obtained earlier lives on while its holder
    // keeps it.
    handles_.erase(handle);
}

bool Session::isIssued(ConnectionHandle handle) const {
    return handle && handles_.count(handle) > 0;
}

std::shared_ptr<DriverConnection> Session::connection(ConnectionHandle handle) const {
    if (!isIssued(handle))
        throw DatabaseError(
            QStringLiteral("Invalid connection handle: it was not issued by session '%1'")
                .arg(name_));
    return handles_.at(handle)->connection;
}

} // namespace korva::data
