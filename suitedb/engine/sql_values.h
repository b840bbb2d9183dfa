// Private: values between SQLite and the data layer's variants.
#pragma once

#include "platform/data/driver.h"
#include "platform/rtl/variant.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <sqlite3.h>
#include <vector>

namespace korva::suitedb::detail {

/// An argument of a function call: Null, Int64, Double, UString, or String holding blob bytes.
rtl::Variant fromSqlite(sqlite3_value* value);
/// Sets a function's result: dates in the storage form, Booleans as 1/0, empty text as NULL.
void resultVariant(sqlite3_context* ctx, const rtl::Variant& value);
/// Binds a value: dates in the storage form, empty text as NULL (Oracle has no empty text).
int bindVariant(sqlite3_stmt* st, int index, const rtl::Variant& value);
/// Steps `st` to the end and returns its rows with typed columns (see docs/suitedb-engine.md);
/// `fail` is called with the result code of a failed step and must throw.
data::ResultSet collectRows(sqlite3_stmt* st, const std::function<void(int)>& fail);

/// One value of a result row as SQLite gave it.
struct Cell {
    int type = SQLITE_NULL;
    double number = 0;
    sqlite3_int64 integer = 0; // an INTEGER's exact value
    QString text;
    QByteArray bytes;
};
using CellRow = std::vector<Cell>;

/// The current row of `st`.
CellRow readRow(sqlite3_stmt* st);
/// The columns of `st`, a column without a declared type typed by the values of `rows` (texts
/// that are all dates make a date column).
std::vector<data::ColumnInfo> columnsOf(sqlite3_stmt* st, const std::vector<CellRow>& rows);
/// The row's values for columns of `columns`' types.
std::vector<rtl::Variant> rowValues(const CellRow& row,
                                    const std::vector<data::ColumnInfo>& columns);

} // namespace korva::suitedb::detail
