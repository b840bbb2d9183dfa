// Private: binding a statement's named parameters from a list of values given by name.
#pragma once

#include "platform/data/driver.h"

#include <QStringList>
#include <sqlite3.h>
#include <vector>

namespace korva::suitedb::detail {

/// The value bound under `name`: compared without regard to case, a leading ':' of the given
/// name ignored; the first of several with one name wins. Null when none is given.
const data::BoundParam* findBind(const std::vector<data::BoundParam>& params, QStringView name);

/// Binds every named parameter of `st` from `params`. The name of parameter i is `names[i - 1]`
/// when `names` is given (a translation's list), else SQLite's own name without its prefix.
/// Unnamed ('?') parameters are left alone. Throws ORA-01008 when a name has no value; returns
/// the result code of a bind that SQLite refused (SQLITE_OK otherwise).
int bindByName(sqlite3_stmt* st, const std::vector<data::BoundParam>& params,
               const QStringList* names = nullptr);

} // namespace korva::suitedb::detail
