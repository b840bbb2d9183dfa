// Readable Portuguese texts for the server's raw error messages (korva.pkg_erro.mensagem_erro).
#pragma once

#include <QString>

namespace korva::suitedb {

/// Turns a raw server error message into the text shown to a user. The first "ORA-nnnnn:" line
/// decides: a known code gives its sentence, any other code keeps that line's text without the
/// code; error-stack lines (ORA-06512) are dropped. A message without a code comes back trimmed.
QString readableErrorMessage(const QString& rawMessage);

} // namespace korva::suitedb
