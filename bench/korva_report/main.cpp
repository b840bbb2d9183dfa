// Benchmark: korva-report on the 1-million-movement demo database, to PDF and to XLSX, each
// against the CSV of the same run (the same query, generation and blocks, the cheapest file):
// seconds and peak memory of the program, and their ratios to the CSV's.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

struct Measure {
    bool ok = false;
    double seconds = 0;
    double peakMegabytes = 0;
};

// Runs a program to its end; its wall time and its peak resident memory.
Measure run(const QString& program, const QStringList& arguments) {
    std::vector<QByteArray> storage{program.toLocal8Bit()};
    for (const QString& a : arguments)
        storage.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return {};
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    Measure m;
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return m;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The demo data's logins, as scripts/run.sh sets them, unless the caller set others.
    if (qEnvironmentVariableIsEmpty("KORVA_DEMO_PASSWORD"))
        qputenv("KORVA_DEMO_PASSWORD", "demo");
    if (qEnvironmentVariableIsEmpty("KORVA_ROLE_PASSWORD"))
        qputenv("KORVA_ROLE_PASSWORD", "korva");
    if (qEnvironmentVariableIsEmpty("KORVA_HOST_PASSWORD"))
        qputenv("KORVA_HOST_PASSWORD", qgetenv("KORVA_DEMO_PASSWORD"));
    const QString dir = app.arguments().value(1, QStringLiteral("var/bench"));
    QDir().mkpath(dir);
    const QString db = QDir(dir).filePath(QStringLiteral("demo-1m.db"));
    if (!QFileInfo::exists(db)) {
        std::printf("making %s ...\n", qPrintable(db));
        std::fflush(stdout);
        if (!run(QStringLiteral(KORVA_SUITEDB_PROGRAM),
                 {QStringLiteral("create"), QStringLiteral("--size"), QStringLiteral("1m"), db})
                 .ok) {
            std::fprintf(stderr, "bench_korva_report: cannot make %s\n", qPrintable(db));
            return 1;
        }
    }
    const QStringList common = {QStringLiteral("--database"), db,
                                QStringLiteral("--from"),     QStringLiteral("01/01/2023"),
                                QStringLiteral("--to"),       QStringLiteral("31/12/2024"),
                                QStringLiteral("--quiet")};
    Measure measures[3];
    const char* formats[3] = {"csv", "pdf", "xlsx"};
    for (int i = 0; i < 3; ++i) {
        const QString out =
            QDir(dir).filePath(QStringLiteral("relatorio-1m.") + QLatin1String(formats[i]));
        measures[i] = run(QStringLiteral(KORVA_REPORT_PROGRAM),
                          common + QStringList{QStringLiteral("--output"), out});
        if (!measures[i].ok) {
            std::fprintf(stderr, "bench_korva_report: korva-report to %s failed\n", formats[i]);
            return 1;
        }
    }
    const Measure& base = measures[0];
    std::printf("korva-report, 1m demo database, 2023-2024:\n");
    for (int i = 0; i < 3; ++i)
        std::printf("  to %-4s %8.1f s  peak %7.0f MB   x%.2f time, x%.2f memory of the CSV\n",
                    formats[i], measures[i].seconds, measures[i].peakMegabytes,
                    measures[i].seconds / base.seconds,
                    measures[i].peakMegabytes / base.peakMegabytes);
    return 0;
}
