// A driver around the recording test driver that fails chosen statements, for error paths.
#pragma once

#include <QString>

namespace korva::test {

/// The driver name of a fault-injecting driver in front of the "ORACLE" driver (registered
/// once). Statements still reach the recording driver of the suite fixture; a statement whose
/// text contains the text given to failStatementsContaining() fails with `error` before it runs.
inline constexpr const char* faultDriverName = "KORVA_FAULTS";
void installFaultDriver();
void failStatementsContaining(const QString& text, const QString& error);
void stopFailingStatements();

} // namespace korva::test
