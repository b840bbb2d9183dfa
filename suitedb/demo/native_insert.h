// A prepared SQLite insert for bulk loads, bypassing the Oracle translation.
#pragma once

#include <QByteArray>
#include <QString>
#include <sqlite3.h>

namespace korva::suitedb::demo {

/// One prepared statement on a connection it does not own. Values are bound by position
/// (1-based) in the engine's storage forms: numbers as integers or reals, dates as text
/// "YYYY-MM-DD HH:MM:SS". run() executes and resets it. Throws ServerError on failure.
class NativeStatement {
public:
    NativeStatement(sqlite3* db, const QString& sql);
    ~NativeStatement();
    NativeStatement(const NativeStatement&) = delete;
    NativeStatement& operator=(const NativeStatement&) = delete;

    NativeStatement& bind(int index, long long value);
    NativeStatement& bind(int index, double value);
    NativeStatement& bind(int index, const QString& text);
    NativeStatement& bindBlob(int index, const QByteArray& bytes);
    NativeStatement& bindNull(int index);
    void run();

private:
    [[noreturn]] void fail() const;
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

/// Runs SQLite statements without results ("BEGIN", "COMMIT").
void runNative(sqlite3* db, const char* sql);

} // namespace korva::suitedb::demo
