// A program stopped by a signal at a chosen moment of its run.
#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>
#include <sys/types.h>

#include <signal.h>

namespace korva::test {

struct InterruptedRun {
    bool interrupted = false; // the signal was sent while the program ran
    int status = -1;          // its exit status, 128 + the signal when the signal ended it
    QString err;              // what it wrote to standard error
};

/// Starts `program`, waits until `reached()` holds (polled every millisecond, a minute at most),
/// then `delayMs` more, sends `signal` and waits for the end.
inline InterruptedRun interruptProgram(
    const QString& program, const QStringList& arguments, const std::function<bool()>& reached,
    int delayMs, int signal,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    InterruptedRun run;
    if (!process.waitForStarted())
        return run;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 60000 && process.state() == QProcess::Running && !reached())
        process.waitForFinished(1);
    if (delayMs > 0)
        process.waitForFinished(delayMs);
    // Never kill(0): a run already over has no id, and 0 would be the test's own group.
    if (process.state() == QProcess::Running && process.processId() > 0) {
        run.interrupted = ::kill(static_cast<pid_t>(process.processId()), signal) == 0;
    }
    process.waitForFinished(60000);
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : 128 + signal;
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace korva::test
