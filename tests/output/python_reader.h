// Reads written files back with Python's own readers, as the tools people use would.
#pragma once

#include <QJsonDocument>
#include <QString>

namespace korva::output::test {

/// Runs tests/output/readback.py with `mode` ("csv" or "xlsx") on `path` and returns the JSON
/// it prints; a null document when python3 is missing (the caller skips) and a failed test
/// assertion inside when the reader fails.
QJsonDocument readBack(const QString& mode, const QString& path, QString* error);

/// True when a python3 interpreter can be run.
bool havePython();

} // namespace korva::output::test
