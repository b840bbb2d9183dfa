// Private: splits an Oracle script into statements.
#pragma once

#include <QString>
#include <QStringList>

namespace korva::suitedb::detail {

/// The statements of `script`: each ends at a ';' outside texts, names and comments; a
/// statement that begins with BEGIN or DECLARE ends at the ';' after its last END; a line holding
/// only '/' also ends one. Empty statements are dropped.
QStringList splitScript(const QString& script);

} // namespace korva::suitedb::detail
