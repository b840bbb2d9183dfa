// Benchmark: korva-report on the demo databases of 100 thousand and 1 million movements, for
// 2024 and (1m) for 2023-2024, to CSV, PDF and XLSX: seconds and peak memory of the program,
// each format against the CSV of the same run (the same query, generation and blocks, the
// cheapest file), and the 1m runs' peaks against the 100k run's, which stay near 1 when memory
// does not grow with the report.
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
    struct Case {
        const char* size;
        const char* from;
        const char* label;
    } cases[3] = {{"100k", "01/01/2024", "100k, 2024"},
                  {"1m", "01/01/2024", "1m, 2024"},
                  {"1m", "01/01/2023", "1m, 2023-2024"}};
    const char* formats[3] = {"csv", "pdf", "xlsx"};
    Measure measures[3][3];
    for (int k = 0; k < 3; ++k) {
        const QString size = QLatin1String(cases[k].size);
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
                                    QStringLiteral("--from"),     QLatin1String(cases[k].from),
                                    QStringLiteral("--to"),       QStringLiteral("31/12/2024"),
                                    QStringLiteral("--quiet")};
        for (int i = 0; i < 3; ++i) {
            const QString out = QDir(dir).filePath(QStringLiteral("relatorio-%1-%2.%3")
                                                       .arg(size)
                                                       .arg(k)
                                                       .arg(QLatin1String(formats[i])));
            measures[k][i] = run(QStringLiteral(KORVA_REPORT_PROGRAM),
                                 common + QStringList{QStringLiteral("--output"), out});
            if (!measures[k][i].ok) {
                std::fprintf(stderr, "bench_korva_report: korva-report to %s failed\n",
                             qPrintable(out));
                return 1;
            }
        }
    }
    for (int k = 0; k < 3; ++k) {
        const Measure& base = measures[k][0];
        std::printf("korva-report, %s:\n", cases[k].label);
        for (int i = 0; i < 3; ++i)
            std::printf("  to %-4s %8.1f s  peak %7.0f MB   x%.2f time, x%.2f memory of the CSV\n",
                        formats[i], measures[k][i].seconds, measures[k][i].peakMegabytes,
                        measures[k][i].seconds / base.seconds,
                        measures[k][i].peakMegabytes / base.peakMegabytes);
    }
    std::printf("peak memory against the 100k run's (flat: near 1):\n");
    for (int i = 0; i < 3; ++i)
        std::printf("  %-4s 1m 2024 x%.2f, 1m 2023-2024 x%.2f\n", formats[i],
                    measures[1][i].peakMegabytes / measures[0][i].peakMegabytes,
                    measures[2][i].peakMegabytes / measures[0][i].peakMegabytes);
    return 0;
}
