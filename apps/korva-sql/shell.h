// The command-line SQL shell for suite databases, as a function tests can drive.
#pragma once

#include <QStringList>
#include <QTextStream>

namespace korva::suitedb {

/// Runs the shell with `args` (without the program name), reading a script from `in` when no
/// statement is given, printing rows to `out` and errors to `err`. Returns the exit status.
int runShell(const QStringList& args, QTextStream& in, QTextStream& out, QTextStream& err);

} // namespace korva::suitedb
