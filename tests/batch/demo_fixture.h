// The demo suite database the batch tests run korva-report on, made once per test program.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace korva::batch::test {

/// The small demo database (2024), made on first use in the test program's output folder.
QString demoDatabase();
/// An empty folder of its own for one test's outputs.
QString freshFolder(const QString& name);
/// The files in `folder`, hidden ones included.
QStringList filesIn(const QString& folder);

/// The result of one run of the program.
struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString err;
};
/// The environment korva-report runs in: the demo passwords, and `environment`'s further
/// variables ("NAME=value") or removals ("NAME").
QProcessEnvironment korvaReportEnvironment(const QStringList& environment = {});
/// Runs korva-report with `arguments` in korvaReportEnvironment(`environment`).
ProgramRun runKorvaReport(const QStringList& arguments, const QStringList& environment = {});

} // namespace korva::batch::test
