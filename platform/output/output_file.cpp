// All-or-nothing output files.
#include "platform/output/output_file.h"

#include "platform/output/output_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace korva::output {
namespace {

// The mode a plain creat() would give now: 0666 less the process's umask.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

OutputFile::OutputFile(const QString& target) : target_(QFileInfo(target).absoluteFilePath()) {
    const QFileInfo info(target_);
    if (info.fileName().isEmpty())
        throw OutputError(QStringLiteral("Cannot write %1: no file name").arg(target));
    if (info.isDir())
        throw OutputError(QStringLiteral("Cannot write %1: it is a folder").arg(target));
    const QDir folder = info.absoluteDir();
    if (!folder.exists())
        throw OutputError(QStringLiteral("Cannot write %1: the folder %2 does not exist")
                              .arg(target, folder.path()));
    // Hidden, and with the target's extension: producers that choose a format by the file's
    // extension see the same one.
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QTemporaryFile file(folder.filePath(QLatin1Char('.') + info.completeBaseName() +
                                        QStringLiteral(".XXXXXX") + suffix));
    file.setAutoRemove(false);
    if (!file.open())
        throw OutputError(QStringLiteral("Cannot write %1: %2").arg(target, file.errorString()));
    temporary_ = file.fileName();
    file.close();
}

OutputFile::~OutputFile() {
    if (!committed_)
        discard();
}

void OutputFile::discard() noexcept {
    if (!temporary_.isEmpty() && !committed_)
        QFile::remove(temporary_);
}

void OutputFile::commit() {
    if (committed_)
        throw OutputError(QStringLiteral("%1 was already written").arg(target_));
    const QByteArray from = QFile::encodeName(temporary_);
    const QByteArray to = QFile::encodeName(target_);
    if (::chmod(from.constData(), newFileMode()) != 0 ||
        std::rename(from.constData(), to.constData()) != 0) {
        const QString reason = systemError();
        discard();
        temporary_.clear();
        throw OutputError(QStringLiteral("Cannot write %1: %2").arg(target_, reason));
    }
    committed_ = true;
}

} // namespace korva::output
