// Benchmark: korva-report on the demo databases of 100 thousand and 1 million movements, for
// 2024 and (1m) for 2023-2024, to CSV, PDF and XLSX: seconds and peak memory of the program,
// each format against the CSV of the same run (the same query, generation and blocks, the
// cheapest file), and the 1m runs' peaks against the 100k run's, which stay near 1 when memory
// does not grow with the report.
// Usage: bench_korva_report [DIR] [CASES] (a comma-separated list of 100k, 1m, 1m2y, and small, a
// quick run on the small demo database; all but small by default; each database
// DIR/demo-SIZE.db is made once).
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <map>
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
        const char* name;
        const char* size;
        const char* from;
        const char* label;
        bool byDefault;
    };
    const Case cases[] = {{"100k", "100k", "01/01/2024", "100k, 2024", true},
                          {"1m", "1m", "01/01/2024", "1m, 2024", true},
                          {"1m2y", "1m", "01/01/2023", "1m, 2023-2024", true},
                          {"small", "small", "01/01/2024", "small, 2024", false}};
    const QStringList only = app.arguments().value(2).split(u',', Qt::SkipEmptyParts);
    for (const QString& name : only)
        if (std::none_of(std::begin(cases), std::end(cases),
                         [&](const Case& c) { return name == QLatin1String(c.name); })) {
            std::fprintf(stderr, "bench_korva_report: unknown case %s (100k, 1m, 1m2y or small)\n",
                         qPrintable(name));
            return 2;
        }
    const char* formats[3] = {"csv", "pdf", "xlsx"};
    std::map<QString, std::array<Measure, 3>> measures; // by case name
    for (const Case& c : cases) {
        if (only.isEmpty() ? !c.byDefault : !only.contains(QLatin1String(c.name)))
            continue;
        const QString size = QLatin1String(c.size);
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
                                    QStringLiteral("--from"),     QLatin1String(c.from),
                                    QStringLiteral("--to"),       QStringLiteral("31/12/2024"),
                                    QStringLiteral("--quiet")};
        std::array<Measure, 3>& measure = measures[QLatin1String(c.name)];
        for (int i = 0; i < 3; ++i) {
            const QString out = QDir(dir).filePath(QStringLiteral("relatorio-%1.%2")
                                                       .arg(QLatin1String(c.name))
                                                       .arg(QLatin1String(formats[i])));
            measure[i] = run(QStringLiteral(KORVA_REPORT_PROGRAM),
                             common + QStringList{QStringLiteral("--output"), out});
            if (!measure[i].ok) {
                std::fprintf(stderr, "bench_korva_report: korva-report to %s failed\n",
                             qPrintable(out));
                return 1;
            }
        }
        const Measure& base = measure[0];
        std::printf("korva-report, %s:\n", c.label);
        for (int i = 0; i < 3; ++i)
            std::printf("  to %-4s %8.1f s  peak %7.0f MB   x%.2f time, x%.2f memory of the CSV\n",
                        formats[i], measure[i].seconds, measure[i].peakMegabytes,
                        measure[i].seconds / base.seconds,
                        measure[i].peakMegabytes / base.peakMegabytes);
        std::fflush(stdout);
    }
    const auto has = [&](const char* name) { return measures.count(QLatin1String(name)) > 0; };
    if (has("100k") && has("1m") && has("1m2y")) {
        const auto& small = measures[QStringLiteral("100k")];
        const auto& large = measures[QStringLiteral("1m")];
        const auto& longer = measures[QStringLiteral("1m2y")];
        std::printf("peak memory against the 100k run's (flat: near 1):\n");
        for (int i = 0; i < 3; ++i)
            std::printf("  %-4s 1m 2024 x%.2f, 1m 2023-2024 x%.2f\n", formats[i],
                        large[i].peakMegabytes / small[i].peakMegabytes,
                        longer[i].peakMegabytes / small[i].peakMegabytes);
    }
    return 0;
}
