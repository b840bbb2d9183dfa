// The emitter's invariant, shared by the fuzz target and the corpus tests: any text translates
// or is refused with a server error, nothing else.
#pragma once

#include "suitedb/engine/server_error.h"
#include "tests/engine/golden_catalog.h"

#include <exception>

namespace korva::suitedb::test {

/// Translates `sql` over the golden catalog. Empty when it translates or is refused with a
/// ServerError that has a message; a description of the fault otherwise.
inline QString emitterFault(const QString& sql) {
    try {
        const detail::Translation tr = detail::translate(sql, goldenContext());
        for (const QString& s : tr.statements)
            if (s.isEmpty())
                return QStringLiteral("an empty statement emitted");
    } catch (const ServerError& e) {
        if (e.message().isEmpty())
            return QStringLiteral("a refusal without a message");
    } catch (const std::exception& e) {
        return QStringLiteral("escaped: %1").arg(QString::fromUtf8(e.what()));
    }
    return QString();
}

} // namespace korva::suitedb::test
