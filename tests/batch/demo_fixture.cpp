// The batch tests' demo database and program runs.
#include "demo_fixture.h"

#include "suitedb/demo/demo_database.h"
#include "suitedb/engine/server_catalog.h"
#include "suitedb/objects/suite_database.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace korva::batch::test {
namespace {

// Gives the batch tests a demo database, emptied output folders and a way to run the report
// program as a child process. The same two passwords go into the database on creation and into the
// child's environment, so both sides agree. The database is built on the first request and shared
// by later callers in the process.
constexpr const char* password = "demo-de-teste";
constexpr const char* rolePassword = "papel-de-teste";

QString outputRoot() {
    return QStringLiteral(KORVA_TEST_OUTPUT_DIR);
}

} // namespace

QString demoDatabase() {
    // One file per process: CTest runs this executable's cases side by side.
    static QTemporaryDir folder;
    // The static initialiser runs once, even with concurrent first calls. `folder` outlives the
    // call, and its destructor removes the database at exit.
    static const QString path = [] {
        const QString file = folder.filePath(QStringLiteral("demo.db"));
        suitedb::ServerCatalog& catalog = suitedb::ServerCatalog::instance();
        suitedb::registerSuiteObjects(catalog);
        suitedb::demo::DemoOptions options;
        options.userPassword = QString::fromLatin1(password);
        options.rolePassword = QString::fromLatin1(rolePassword);
        suitedb::demo::createDemoDatabase(file, options, catalog);
        return file;
    }();
    return path;
}

QString freshFolder(const QString& name) {
    QDir folder(outputRoot() + QLatin1Char('/') + name);
    // Earlier contents are deleted, so tests that may run at the same time need different names.
    folder.removeRecursively();
    folder.mkpath(QStringLiteral("."));
    return folder.path();
}

QStringList filesIn(const QString& folder) {
    // Sorted by name, so a test can compare against a fixed list; sub-folders are left out.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QProcessEnvironment korvaReportEnvironment(const QStringList& environment) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KORVA_HOST_PASSWORD"), QString::fromLatin1(password));
    env.insert(QStringLiteral("KORVA_ROLE_PASSWORD"), QString::fromLatin1(rolePassword));
    env.insert(QStringLiteral("KORVA_PASSWORD"), QString::fromLatin1(password));
    // Applied last, so a test can replace or remove the passwords set above.
    for (const QString& setting : environment) {
        // Splits at the first '=': "A=b=c" sets A to "b=c", "A=" sets it empty, and "A" removes
        // it.
        const qsizetype eq = setting.indexOf(QLatin1Char('='));
        if (eq < 0)
            env.remove(setting);
        else
            env.insert(setting.left(eq), setting.mid(eq + 1));
    }
    return env;
}

ProgramRun runKorvaReport(const QStringList& arguments, const QStringList& environment) {
    QProcess process;
    process.setProcessEnvironment(korvaReportEnvironment(environment));
    process.start(QStringLiteral(KORVA_REPORT_PROGRAM), arguments);
    ProgramRun run;
    // Waits up to five minutes. A program that could not start also ends up here, with `exitCode`
    // left at -1.
    if (!process.waitForFinished(300000)) {
        process.kill();
        // Lets the killed child end before `process` is destroyed.
        process.waitForFinished();
        run.err = QStringLiteral("korva-report did not finish");
        return run;
    }
    // After a crash `exitCode()` is not meaningful, so -1 stands for it.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace korva::batch::test
