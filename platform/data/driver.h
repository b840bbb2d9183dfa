// The interface between the data layer and the database engines under it.
#pragma once

#include "platform/rtl/variant.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace korva::data {

/// The kind of a result column, as the fields of a query report it.
enum class FieldType { Unknown, Float, String, DateTime, Blob };

struct ColumnInfo {
    QString name;
    FieldType type = FieldType::Unknown;
};

/// A named value bound to a statement. Names compare without regard to case. The value is Null,
/// an integer kind, Double, a text kind or Date.
struct BoundParam {
    QString name;
    rtl::Variant value;
};

/// What one statement gives back: the columns and every row (values are Null, Double, UString,
/// Date, or String holding the raw bytes of a blob), or, for a statement that returns no rows,
/// only the count of rows it changed.
struct ResultSet {
    bool returnsRows = false;
    std::vector<ColumnInfo> columns;
    std::vector<std::vector<rtl::Variant>> rows;
    long long rowsAffected = 0;
};

/// The rows of one open statement, read forward once: the engine holds what it has not yet
/// given (a stepping statement, a server-side cursor), never the whole result. It belongs to
/// its connection and must be destroyed before it.
class DriverCursor {
public:
    virtual ~DriverCursor() = default;
    virtual const std::vector<ColumnInfo>& columns() const = 0;
    /// The next row into `row`; false at the end. Throws DatabaseError.
    virtual bool fetch(std::vector<rtl::Variant>& row) = 0;
};

/// One open connection of an engine: a server session. Runs statements in the dialect the
/// module writes (Oracle). Throws DatabaseError (or a subclass) on any failure; the message
/// never holds a password.
class DriverConnection {
public:
    virtual ~DriverConnection() = default;
    virtual ResultSet execute(const QString& sql, const std::vector<BoundParam>& params) = 0;
    /// Opens a statement that returns rows, to be read forward. An engine that cannot stream
    /// gives a cursor over execute()'s whole result, handing each row over as it is read.
    virtual std::unique_ptr<DriverCursor> openCursor(const QString& sql,
                                                     const std::vector<BoundParam>& params);
};

/// A cursor over a result already read whole (the fallback of DriverConnection::openCursor).
class ResultCursor : public DriverCursor {
public:
    explicit ResultCursor(ResultSet result) : result_(std::move(result)) {}
    const std::vector<ColumnInfo>& columns() const override { return result_.columns; }
    bool fetch(std::vector<rtl::Variant>& row) override;

private:
    ResultSet result_;
    std::size_t next_ = 0;
};

/// An engine. connect() takes the database component's parameter list (lines "NAME=value";
/// the embedded engine reads SERVER NAME, USER NAME and PASSWORD).
class Driver {
public:
    virtual ~Driver() = default;
    virtual std::unique_ptr<DriverConnection> connect(const QStringList& params) = 0;
};

/// Registers `driver` under `name` (compared without regard to case), replacing an earlier one.
void registerDriver(const QString& name, std::shared_ptr<Driver> driver);
/// The driver registered under `name`; throws DatabaseError when there is none.
std::shared_ptr<Driver> findDriver(const QString& name);

/// Looks a parameter up in a list of "NAME=value" lines: names compare without regard to case,
/// up to the first '='; the first match wins; a line without '=' never matches. Empty when absent.
QString paramValue(const QStringList& params, const QString& name, bool* found = nullptr);

} // namespace korva::data
