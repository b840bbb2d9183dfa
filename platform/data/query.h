// The query object: a statement with named parameters run on a database component.
#pragma once

#include "platform/data/driver.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include "platform/data/session.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace korva::data {

class Database;

/// A query: statement text as a list of lines, the database name it runs on, its named
/// parameters (parsed from the text whenever it changes; values of names that stay are kept),
/// and, once open, the whole result with a current row.
///
/// open() runs a statement that returns rows; execSql() runs any statement. Opening needs every
/// parameter bound. A query on a database that is not connected makes it open a connection of
/// its own. Changing the text closes the query. In cached-update mode the rows can be edited
/// (edit(), Field::setValue(), post()) and the changes stay in the query: nothing is written to
/// the server, and reopening discards them.
///
/// A forward-only query (setForwardOnly()) reads its result row by row as it moves, through the
/// engine's cursor, and never holds more than the current row: for reports and exports of any
/// size. first() after moving runs the statement again; prior(), last(), moveTo() and editing
/// are refused; recordCount() is the number of rows read so far and value() answers for the
/// current row only.
class Query {
public:
    enum class State { Inactive, Browse, Edit };
    enum class Event { Opened, Closed, Scrolled, Edited };
    using Observer = std::function<void(Event)>;

    explicit Query(Session& session = Session::defaultSession());
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Statement text.
    const QStringList& sql() const { return sql_; }
    void setSql(const QStringList& lines);
    void clearSql() { setSql({}); }
    void addSql(const QString& line);
    void insertSql(int index, const QString& line);
    void removeSql(int index);
    /// The lines joined with line breaks.
    QString sqlText() const;

    const QString& databaseName() const { return databaseName_; }
    void setDatabaseName(const QString& name);

    Params& params() { return params_; }
    Param& paramByName(const QString& name) { return params_.byName(name); }

    void open();
    void close();
    void execSql();
    bool active() const { return state_ != State::Inactive; }
    State state() const { return state_; }
    /// Rows changed by the last execSql().
    long long rowsAffected() const { return rowsAffected_; }

    /// Closes the query. See the class comment.
    void setForwardOnly(bool on);
    bool forwardOnly() const { return forwardOnly_; }

    // Navigation over the result.
    int recordCount() const { return forwardOnly_ ? fetched_ : static_cast<int>(rows_.size()); }
    /// 1-based number of the current row; 0 when the result is empty.
    int recNo() const { return rows_.empty() ? 0 : current_ + 1; }
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    void first();
    void next();
    void prior();
    void last();
    /// Makes row `recNo` (1-based) current.
    void moveTo(int recNo);
    /// The value at 0-based `row` and `column` of the result without moving to it (the current
    /// row's unposted edits included); Null outside the result or when closed.
    rtl::Variant value(int row, int column) const;

    int fieldCount() const { return static_cast<int>(fields_.size()); }
    Field& field(int index);
    /// Throws DatabaseError "Field 'X' not found".
    Field& fieldByName(const QString& name);
    Field* findField(const QString& name);

    // Cached updates.
    bool cachedUpdates() const { return cachedUpdates_; }
    void setCachedUpdates(bool on);
    void edit();
    void post();
    void cancel();

    /// Observers hear when the query opens, closes, moves or has a row posted.
    int addObserver(Observer observer);
    void removeObserver(int id);

private:
    friend class Field;
    friend class Database;
    rtl::Variant currentValue(int column) const;
    void setCurrentValue(int column, const rtl::Variant& value);
    Database& resolveDatabase();
    std::vector<BoundParam> boundParams() const;
    void sqlChanged();
    void notify(Event event);
    void checkActive() const;
    void checkScrollable() const;
    // Forward-only: runs the statement and reads its first row.
    void openCursor(Database& db);

    Session& session_;
    QStringList sql_;
    QString databaseName_;
    Params params_;
    Database* database_ = nullptr; // while open
    State state_ = State::Inactive;
    std::vector<ColumnInfo> columns_;
    std::vector<std::unique_ptr<Field>> fields_;
    std::vector<std::vector<rtl::Variant>> rows_;
    std::vector<rtl::Variant> editBuffer_;
    int current_ = 0;
    bool eof_ = true;
    bool bof_ = true;
    bool cachedUpdates_ = false;
    bool forwardOnly_ = false;
    std::unique_ptr<DriverCursor> cursor_; // forward-only, until the last row is read
    int fetched_ = 0;
    long long rowsAffected_ = 0;
    std::map<int, Observer> observers_;
    int nextObserver_ = 1;
};

} // namespace korva::data
