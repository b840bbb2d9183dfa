// One lookup of bind values by name for translated and native statements alike.
#include "suitedb/engine/bind_names.h"

#include "suitedb/engine/server_error.h"
#include "suitedb/engine/sql_values.h"

namespace korva::suitedb::detail {

// Resolves a statement's parameters to values by name: bindByName walks the parameter numbers and
// asks findBind, a linear search through the given values, for each one that has a name.
const data::BoundParam* findBind(const std::vector<data::BoundParam>& params, QStringView name) {
    for (const auto& bp : params) {
        QStringView given(bp.name);
        if (given.startsWith(u':'))
            given = given.mid(1);
        if (given.compare(name, Qt::CaseInsensitive) == 0)
            return &bp;
    }
    return nullptr;
}

int bindByName(sqlite3_stmt* st, const std::vector<data::BoundParam>& params,
               const QStringList* names) {
    // SQLite gives repeated uses of one name a single number, so :id written twice is bound once,
    // and `names` has to follow that numbering.
    const int n = sqlite3_bind_parameter_count(st);
    for (int i = 1; i <= n; ++i) {
        const char* raw = sqlite3_bind_parameter_name(st, i);
        if (!raw)
            continue;
        const QString name =
            names && i <= names->size() ? names->at(i - 1) : QString::fromUtf8(raw + 1);
        const data::BoundParam* found = findBind(params, name);
        if (!found)
            throw ServerError(OraError::NotAllBound, QStringLiteral("not all variables bound"));
        // A refused bind ends the walk, as a missing value does, with the parameters before i
        // already bound.
        if (const int rc = bindVariant(st, i, found->value); rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

} // namespace korva::suitedb::detail
