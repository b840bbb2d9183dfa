// All-or-nothing output files: the target changes only on commit, nothing partial stays behind.
#include "platform/output/csv_writer.h"
#include "platform/output/output_error.h"
#include "platform/output/output_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korva::output::test {
namespace {

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void write(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

class OutputFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString target = dir.filePath(QStringLiteral("relatorio.pdf"));
    // Names in the folder, the target's included.
    QStringList entries() const {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

TEST_F(OutputFileTest, CommitPutsTheNewFileInPlaceOfTheOld) {
    write(target, "old");
    {
        OutputFile out(target);
        EXPECT_NE(out.temporaryPath(), out.targetPath());
        EXPECT_EQ(QFileInfo(out.temporaryPath()).absolutePath(), dir.path());
        EXPECT_EQ(QFileInfo(out.temporaryPath()).suffix(), QStringLiteral("pdf"));
        write(out.temporaryPath(), "new");
        EXPECT_EQ(contents(target), "old") << "the target changes only on commit";
        out.commit();
        EXPECT_TRUE(out.committed());
        EXPECT_THROW(out.commit(), OutputError);
    }
    EXPECT_EQ(contents(target), "new");
    EXPECT_EQ(entries(), QStringList{QStringLiteral("relatorio.pdf")});
    // Readable by others as any new file, not private like the temporary one.
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &info), 0);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST_F(OutputFileTest, NoCommitLeavesTheFolderAsItWas) {
    // A run that fails after writing part of its output: the old file stays, nothing is added.
    write(target, "old");
    try {
        OutputFile out(target);
        write(out.temporaryPath(), "partial");
        throw std::runtime_error("generation failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(contents(target), "old");
    EXPECT_EQ(entries(), QStringList{QStringLiteral("relatorio.pdf")});

    // Without an old file, nothing at all remains.
    QFile::remove(target);
    { OutputFile out(target); }
    EXPECT_TRUE(entries().isEmpty());
}

TEST_F(OutputFileTest, UnwritableTargetsAreRefusedUpFront) {
    struct Case {
        const char* what;
        QString path;
    };
    const Case cases[] = {
        {"missing folder", dir.filePath(QStringLiteral("no/such/folder/r.pdf"))},
        {"a folder", dir.path()},
        {"a file as folder", dir.filePath(QStringLiteral("relatorio.pdf/r.csv"))},
    };
    write(target, "x");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            OutputFile out(c.path);
            FAIL() << "accepted " << qPrintable(c.path);
        } catch (const OutputError& e) {
            EXPECT_TRUE(e.message().contains(c.path)) << qPrintable(e.message());
        }
    }
    EXPECT_EQ(entries(), QStringList{QStringLiteral("relatorio.pdf")});
}

TEST_F(OutputFileTest, FailedRenameReportsAndCleansUp) {
    // The target became a non-empty folder meanwhile: the rename cannot replace it.
    OutputFile out(target);
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("relatorio.pdf/inner")));
    EXPECT_THROW(out.commit(), OutputError);
    EXPECT_FALSE(QFile::exists(out.temporaryPath()));
}

// A disk as the tests want it: takes at most `chunk` bytes a call, says EINTR every `eintrEvery`-th
// call and fails with `error` once `failAt` bytes are in.
struct DiskRules {
    std::size_t chunk = SIZE_MAX;
    int eintrEvery = 0;
    long long failAt = -1;
    int error = ENOSPC;
    bool zeroAtFailure = false; // the call that cannot go on writes nothing, naming no error
};

struct InjectedDisk {
    DiskRules rules;
    QByteArray written;
    int calls = 0;

    ssize_t operator()(const char* data, std::size_t size) {
        ++calls;
        if (rules.eintrEvery > 0 && calls % rules.eintrEvery == 0) {
            errno = EINTR;
            return -1;
        }
        std::size_t n = std::min(size, rules.chunk);
        if (rules.failAt >= 0) {
            const long long room = rules.failAt - written.size();
            if (room <= 0) {
                if (rules.zeroAtFailure)
                    return 0;
                errno = rules.error;
                return -1;
            }
            n = std::min<std::size_t>(n, static_cast<std::size_t>(room));
        }
        written.append(data, static_cast<qsizetype>(n));
        return static_cast<ssize_t>(n);
    }
};

QByteArray payload(qsizetype size) {
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
    return bytes;
}

TEST(WriteFully, GoesOnAfterShortWritesAndInterruptionsAndStopsAtTheFirstError) {
    struct Case {
        const char* what;
        DiskRules disk;
        qsizetype size;
        int error;
        qsizetype kept; // bytes the disk holds afterwards
    };
    const Case cases[] = {
        {"all at once", {}, 100000, 0, 100000},
        {"three bytes a call", {.chunk = 3}, 1000, 0, 1000},
        {"one byte a call", {.chunk = 1}, 257, 0, 257},
        {"interrupted every other call", {.chunk = 5, .eintrEvery = 2}, 1000, 0, 1000},
        {"nothing to write", {.failAt = 0}, 0, 0, 0},
        {"full at byte 10", {.chunk = 3, .failAt = 10}, 100, ENOSPC, 10},
        {"I/O error at byte 0", {.failAt = 0, .error = EIO}, 50, EIO, 0},
        {"a write of nothing", {.chunk = 4, .failAt = 12, .zeroAtFailure = true}, 40, ENOSPC, 12},
        {"the last byte refused", {.chunk = 64, .failAt = 999, .error = EFBIG}, 1000, EFBIG, 999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InjectedDisk disk{c.disk, {}, 0};
        const QByteArray data = payload(c.size);
        EXPECT_EQ(writeFully(std::ref(disk), data.constData(), static_cast<std::size_t>(c.size)),
                  c.error);
        EXPECT_EQ(disk.written, data.left(c.kept));
    }
}

// Through an output file and its device, as the CSV writer uses it: a disk that takes little
// at a time still gets every byte; one that fails keeps the previous file and leaves nothing.
TEST_F(OutputFileTest, EveryByteGoesThroughTheCheckedWrite) {
    struct Case {
        const char* what;
        DiskRules disk;
        qsizetype size;
        bool succeeds;
    };
    const Case cases[] = {
        {"a few bytes a call", {.chunk = 7, .eintrEvery = 3}, 200000, true},
        {"full below the CSV's buffer", {.failAt = 16384}, 40000, false},
        {"full beyond the CSV's buffer", {.chunk = 4096, .failAt = 70000}, 200000, false},
        {"full at the last byte", {.failAt = 99999}, 100000, false},
    };
    for (const Case& c : cases) {
        for (const bool throughCsv : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (throughCsv ? ", CSV writer" : ", write()"));
            write(target, "old");
            InjectedDisk disk{c.disk, {}, 0};
            const QByteArray data = payload(c.size);
            try {
                OutputFile out(target);
                out.setWriteCall([&disk](int fd, const char* bytes, std::size_t size) {
                    const ssize_t n = disk(bytes, size);
                    return n > 0 ? ::write(fd, bytes, static_cast<std::size_t>(n)) : n;
                });
                if (throughCsv) {
                    CsvWriter csv(out.device(), out.targetPath());
                    for (qsizetype at = 0; at < data.size(); at += 1000)
                        csv.writeRow({rtl::Variant::fromUString(QString::fromLatin1(
                            data.mid(at, std::min<qsizetype>(998, data.size() - at))))});
                    csv.finish();
                } else {
                    out.write(data);
                }
                out.commit();
                EXPECT_TRUE(c.succeeds) << "a failed write was taken for success";
            } catch (const OutputError& e) {
                EXPECT_FALSE(c.succeeds) << qPrintable(e.message());
                EXPECT_TRUE(e.message().contains(target)) << qPrintable(e.message());
                EXPECT_TRUE(e.message().contains(QStringLiteral("No space left on device")))
                    << qPrintable(e.message());
            }
            if (c.succeeds)
                EXPECT_EQ(contents(target).size(), c.size); // rows of 998 letters and CRLF
            else
                EXPECT_EQ(contents(target), "old");
            EXPECT_EQ(entries(), QStringList{QStringLiteral("relatorio.pdf")});
        }
    }
}

TEST_F(OutputFileTest, ALibrarysFileIsCheckedWholeBeforeItCounts) {
    struct Case {
        const char* what;
        QByteArray content;
        QByteArray ending;
        bool whole;
    };
    const Case cases[] = {
        {"a PDF with its trailer", "%PDF-1.4 ... trailer\n%%EOF\n", "%%EOF", true},
        {"a PDF cut short", "%PDF-1.4 ... 1 0 obj", "%%EOF", false},
        {"the trailer too far from the end", "%%EOF" + QByteArray(100, ' '), "%%EOF", false},
        {"an empty file", "", "", false},
        {"any content, no trailer asked", "x", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write(target, c.content);
        if (c.whole) {
            EXPECT_NO_THROW(verifyWritten(target, c.ending));
            continue;
        }
        try {
            verifyWritten(target, c.ending, QStringLiteral("relatorio final.pdf"));
            ADD_FAILURE() << "an incomplete file passed";
        } catch (const OutputError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("relatorio final.pdf")))
                << qPrintable(e.message());
        }
    }
    EXPECT_THROW(verifyWritten(dir.filePath(QStringLiteral("none.pdf"))), OutputError);
}

// A signal ends the process: every temporary file and registered folder goes, the notice is
// said, and the status tells the signal.
TEST_F(OutputFileTest, ASignalRemovesWhatTheRunMadeAndSaysSo) {
    const QString scratch = dir.filePath(QStringLiteral("scratch"));
    int errors[2];
    ASSERT_EQ(::pipe(errors), 0);
    write(target, "old");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(errors[1], STDERR_FILENO);
        removeTemporaryFilesOnSignals({"interrompido", "interrumpido", "interrupted"});
        OutputFile out(target);
        out.write("partial");
        OutputFile other(dir.filePath(QStringLiteral("saldos.csv")));
        QDir().mkpath(scratch + QStringLiteral("/inner/deeper"));
        write(scratch + QStringLiteral("/suite.db"), "a whole suite");
        write(scratch + QStringLiteral("/inner/deeper/suite.db-wal"), "its log");
        const RemovedOnSignal folder(scratch, true);
        const RemovedOnSignal companion(out.temporaryPath() + QStringLiteral("-wal"));
        write(out.temporaryPath() + QStringLiteral("-wal"), "log");
        ::raise(SIGTERM);
        ::_exit(0);
    }
    ::close(errors[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    char said[256] = {};
    const ssize_t n = ::read(errors[0], said, sizeof said - 1);
    ::close(errors[0]);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    EXPECT_EQ(QByteArray(said, static_cast<qsizetype>(std::max<ssize_t>(n, 0))), "interrupted\n")
        << "the platform's texts are English until a module sets its user's language";
    EXPECT_EQ(entries(), QStringList{QStringLiteral("relatorio.pdf")});
    EXPECT_EQ(contents(target), "old");
    EXPECT_FALSE(QFileInfo::exists(scratch));
}

// A signal the caller chose to ignore (nohup) stays ignored: the run goes on and finishes.
TEST_F(OutputFileTest, AnIgnoredSignalStaysIgnored) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGHUP, SIG_IGN);
        removeTemporaryFilesOnSignals({"interrompido", "interrumpido", "interrupted"});
        OutputFile out(target);
        out.write("whole");
        ::raise(SIGHUP);
        out.commit();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(contents(target), "whole");
}

// What the target names now decides what is replaced: a file keeps its mode (a private one stays
// private), a link stays a link and the file it names gets the new bytes, and a named pipe is no
// report's place.
TEST_F(OutputFileTest, TheTargetsKindAndModeAreKept) {
    write(target, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0600), 0);
    OutputFile first(target);
    first.write("new");
    first.commit();
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(contents(target), "new");

    const QString link = dir.filePath(QStringLiteral("atalho.pdf"));
    ASSERT_TRUE(QFile::link(target, link));
    OutputFile through(link);
    through.write("through the link");
    through.commit();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(contents(target), "through the link");

    const QString pipe = dir.filePath(QStringLiteral("fila.pdf"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_THROW(OutputFile{pipe}, OutputError);
}

// The files of one run are put in place together: one that cannot be made whole keeps every
// previous file, also those that were whole.
TEST_F(OutputFileTest, ARunsFilesArePutInPlaceAllOrNone) {
    const QString balances = dir.filePath(QStringLiteral("saldos.csv"));
    write(target, "old report");
    write(balances, "old balances");
    OutputFile report(target);
    report.write("new report");
    OutputFile other(balances);
    other.setWriteCall([](int, const char*, std::size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    });
    other.device().write("new balances");
    EXPECT_THROW(commitAll({&report, &other}), OutputError);
    EXPECT_EQ(contents(target), "old report");
    EXPECT_EQ(contents(balances), "old balances");
}

} // namespace
} // namespace korva::output::test
