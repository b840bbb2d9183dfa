// Benchmark: korva-report on the 100-thousand- and the 1-million-movement demo databases, to
// CSV, PDF and XLSX: seconds and peak memory of the program, each format against the CSV of the
// same size (the same query, generation and blocks, the cheapest file), and the 1m run's peak
// against the 100k run's, which stays near 1 when memory does not grow with the report.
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
    const char* sizes[2] = {"100k", "1m"};
    const char* formats[3] = {"csv", "pdf", "xlsx"};
    Measure measures[2][3];
    for (int s = 0; s < 2; ++s) {
        const QString size = QLatin1String(sizes[s]);
        const QString db = QDir(dir).filePath(QStringLiteral("demo-%1.db").arg(size));
        if (!QFileInfo::exists(db)) {
            std::printf("making %s ...\n", qPrintable(db));
            std::fflush(stdout);
            if (!run(QStringLiteral(KORVA_SUITEDB_PROGRAM),
                     {QStringLiteral("create"), QStringLiteral("--size"), size, db})
                     .ok) {
                std::fprintf(stderr, "bench_korva_report: cannot make %s\n", qPrintable(db));
                return 1;
            }
        }
        const QStringList common = {QStringLiteral("--database"), db,
                                    QStringLiteral("--from"),     QStringLiteral("01/01/2023"),
                                    QStringLiteral("--to"),       QStringLiteral("31/12/2024"),
                                    QStringLiteral("--quiet")};
        for (int i = 0; i < 3; ++i) {
            const QString out = QDir(dir).filePath(
                QStringLiteral("relatorio-%1.%2").arg(size, QLatin1String(formats[i])));
            measures[s][i] = run(QStringLiteral(KORVA_REPORT_PROGRAM),
                                 common + QStringList{QStringLiteral("--output"), out});
            if (!measures[s][i].ok) {
                std::fprintf(stderr, "bench_korva_report: korva-report to %s failed\n",
                             qPrintable(out));
                return 1;
            }
        }
    }
    for (int s = 0; s < 2; ++s) {
        const Measure& base = measures[s][0];
        std::printf("korva-report, %s demo database, 2023-2024:\n", sizes[s]);
        for (int i = 0; i < 3; ++i)
            std::printf("  to %-4s %8.1f s  peak %7.0f MB   x%.2f time, x%.2f memory of the CSV\n",
                        formats[i], measures[s][i].seconds, measures[s][i].peakMegabytes,
                        measures[s][i].seconds / base.seconds,
                        measures[s][i].peakMegabytes / base.peakMegabytes);
    }
    std::printf("peak memory of the 1m run against the 100k run's (flat: near 1):\n");
    for (int i = 0; i < 3; ++i)
        std::printf("  %-4s x%.2f memory for x%.1f time\n", formats[i],
                    measures[1][i].peakMegabytes / measures[0][i].peakMegabytes,
                    measures[1][i].seconds / measures[0][i].seconds);
    return 0;
}
