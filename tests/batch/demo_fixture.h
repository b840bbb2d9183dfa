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
/// Runs korva-report with `arguments` and the demo passwords in its environment; `environment`
/// sets further variables ("NAME=value") or removes them ("NAME").
ProgramRun runKorvaReport(const QStringList& arguments, const QStringList& environment = {});

} // namespace korva::batch::test
