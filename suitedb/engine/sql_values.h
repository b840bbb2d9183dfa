// Private: values between SQLite and the data layer's variants.
#pragma once

#include "platform/data/driver.h"
#include "platform/rtl/variant.h"

#include <functional>
#include <sqlite3.h>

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

} // namespace korva::suitedb::detail
