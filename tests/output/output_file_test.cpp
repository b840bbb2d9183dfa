// All-or-nothing output files: the target changes only on commit, nothing partial stays behind.
#include "platform/output/output_error.h"
#include "platform/output/output_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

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

} // namespace
} // namespace korva::output::test
