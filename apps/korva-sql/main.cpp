// korva-sql: runs Oracle-dialect statements against a suite database file.
#include "apps/korva-sql/shell.h"
#include "apps/standard_options.h"
#include "platform/rtl/qt_translations.h"

#include <QCoreApplication>
#include <cstdio>

#ifdef KORVA_HAVE_SUITE_OBJECTS
#include "suitedb/objects/suite_database.h"
#endif

// Joins runShell to the process: the standard streams go in and its status comes out as the exit
// code. Suite objects, where they are built in, are registered before the shell can open a
// database, and --version is answered before it sees the arguments.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    korva::rtl::installQtTranslations();
#ifdef KORVA_HAVE_SUITE_OBJECTS
    korva::suitedb::registerSuiteObjects();
#endif
    QTextStream in(stdin), out(stdout), err(stderr);
    QStringList args = app.arguments();
    args.removeFirst();
    if (korva::apps::answerVersion(args, "korva-sql"))
        return 0;
    const int status = korva::suitedb::runShell(args, in, out, err);
    out.flush();
    err.flush();
    return status;
}
