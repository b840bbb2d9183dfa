// All-or-nothing output files.
#include "platform/output/output_file.h"

#include "platform/output/output_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QRandomGenerator>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korva::output {
namespace {

// The temporary files alive now, for the signal handler: fixed slots, no allocation, no lock.
constexpr int liveSlots = 16;
constexpr int livePathSize = 4096;
char livePaths[liveSlots][livePathSize];
volatile std::sig_atomic_t liveUsed[liveSlots];

int registerLive(const QByteArray& path) {
    if (path.size() >= livePathSize)
        return -1;
    for (int i = 0; i < liveSlots; ++i) {
        if (liveUsed[i])
            continue;
        std::memcpy(livePaths[i], path.constData(), static_cast<std::size_t>(path.size()) + 1);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        liveUsed[i] = 1;
        return i;
    }
    return -1;
}

void unregisterLive(int slot) {
    if (slot >= 0)
        liveUsed[slot] = 0;
}

extern "C" void removeLiveFilesAndExit(int signal) {
    for (int i = 0; i < liveSlots; ++i)
        if (liveUsed[i])
            ::unlink(livePaths[i]);
    ::_exit(128 + signal);
}

// The mode a plain creat() would give now: 0666 less the process's umask.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

QString systemError(int code = errno) {
    return QString::fromLocal8Bit(std::strerror(code));
}

// The temporary names carry the writing process's id: ".relatorio.korva1234.AbC123.pdf".
const QRegularExpression& temporaryName() {
    static const QRegularExpression name(
        QStringLiteral("^\\..*\\.korva(\\d+)\\.[A-Za-z0-9]{6}(\\.[^.]*)?$"));
    return name;
}

// Files of our pattern in `folder` left by a process that is gone (killed, crashed): ours to
// remove, when they belong to this user.
void removeStaleTemporaryFiles(const QDir& folder) {
    const QStringList hidden =
        folder.entryList({QStringLiteral(".*.korva*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : hidden) {
        const QRegularExpressionMatch match = temporaryName().match(name);
        if (!match.hasMatch())
            continue;
        bool ok = false;
        const long long pid = match.captured(1).toLongLong(&ok);
        if (!ok || pid <= 0 || pid == ::getpid())
            continue;
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        struct stat info {};
        if (::lstat(path.constData(), &info) != 0 || info.st_uid != ::getuid() ||
            !S_ISREG(info.st_mode))
            continue;
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            ::unlink(path.constData());
    }
}

// Six letters or digits, as mkstemp would put in a name.
QString randomTag() {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString tag;
    for (int i = 0; i < 6; ++i)
        tag += QLatin1Char(letters[QRandomGenerator::global()->bounded(62)]);
    return tag;
}

} // namespace

void removeTemporaryFilesOnSignals() {
    struct sigaction action {};
    action.sa_handler = removeLiveFilesAndExit;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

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
    removeStaleTemporaryFiles(folder);
    // Hidden, named after this process, and with the target's extension: producers that
    // choose a format by the file's extension see the same one. The name is registered for the
    // signal handler before the file exists: a signal between the two can then never leave it.
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString stem = QLatin1Char('.') + info.completeBaseName() +
                         QStringLiteral(".korva%1.").arg(::getpid());
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        const QString candidate = folder.filePath(stem + randomTag() + suffix);
        const QByteArray path = QFile::encodeName(candidate);
        liveSlot_ = registerLive(path);
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            temporary_ = candidate;
            return;
        }
        error = errno;
        unregisterLive(liveSlot_);
        liveSlot_ = -1;
    }
    throw OutputError(QStringLiteral("Cannot write %1: %2").arg(target, systemError(error)));
}

OutputFile::~OutputFile() {
    if (!committed_)
        discard();
}

void OutputFile::discard() noexcept {
    if (!temporary_.isEmpty() && !committed_)
        QFile::remove(temporary_);
    unregisterLive(liveSlot_);
    liveSlot_ = -1;
}

void OutputFile::commit() {
    if (committed_)
        throw OutputError(QStringLiteral("%1 was already written").arg(target_));
    const QByteArray from = QFile::encodeName(temporary_);
    const QByteArray to = QFile::encodeName(target_);
    // On the disk before it takes the target's name: a late write error (a full disk, an I/O
    // error) shows here, and a crash after the rename cannot leave an empty file.
    const int fd = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    const QString syncError = synced ? QString() : systemError();
    if (fd >= 0)
        ::close(fd);
    if (!synced || (!private_ && ::chmod(from.constData(), newFileMode()) != 0) ||
        std::rename(from.constData(), to.constData()) != 0) {
        const QString reason = synced ? systemError() : syncError;
        discard();
        temporary_.clear();
        throw OutputError(QStringLiteral("Cannot write %1: %2").arg(target_, reason));
    }
    committed_ = true;
    unregisterLive(liveSlot_);
    liveSlot_ = -1;
    // The new name on the disk too (best effort: a folder that cannot be synced is no error).
    const int folder = ::open(QFile::encodeName(QFileInfo(target_).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

} // namespace korva::output
