// All-or-nothing output files, written through one checked path.
#include "platform/output/output_file.h"

#include "platform/output/output_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace korva::output {
namespace {

// The paths to remove when a signal ends the process: fixed slots, no allocation, no lock.
constexpr int liveSlots = 32;
constexpr int livePathSize = 4096;
char livePaths[liveSlots][livePathSize];
// 0: free; 1: a file; 2: a folder with all it holds, removed after the files.
volatile std::sig_atomic_t liveKind[liveSlots];
const char* notices[3] = {};

int registerLive(const QByteArray& path, bool folder = false) {
    if (path.size() >= livePathSize)
        return -1;
    for (int i = 0; i < liveSlots; ++i) {
        if (liveKind[i])
            continue;
        std::memcpy(livePaths[i], path.constData(), static_cast<std::size_t>(path.size()) + 1);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        liveKind[i] = folder ? 2 : 1;
        return i;
    }
    return -1;
}

void unregisterLive(int slot) {
    if (slot >= 0)
        liveKind[slot] = 0;
}

void writeToStandardError(const char* text) {
    std::size_t size = 0;
    while (text[size] != '\0')
        ++size;
    while (size > 0) {
        const ssize_t n = ::write(STDERR_FILENO, text, size);
        if (n <= 0 && errno != EINTR)
            return;
        if (n > 0) {
            text += n;
            size -= static_cast<std::size_t>(n);
        }
    }
}

// Removes the folder `name` (relative to `parent`) with everything in it, from a signal
// handler: system calls only, no allocation. Entries go while the folder is read, so it is read
// again from its start until a pass removes nothing. True when the folder is gone.
bool removeTree(int parent, const char* name, int depth) {
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        alignas(dirent64) char entries[4096];
        for (bool removed = true; removed && ::lseek(fd, 0, SEEK_SET) == 0;) {
            removed = false;
            const ssize_t size = ::getdents64(fd, entries, sizeof entries);
            for (ssize_t at = 0; at < size;) {
                const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
                at += entry->d_reclen;
                const char* entryName = entry->d_name;
                if (entryName[0] == '.' &&
                    (entryName[1] == '\0' || (entryName[1] == '.' && entryName[2] == '\0')))
                    continue;
                const bool gone = entry->d_type == DT_DIR
                                      ? depth < 16 && removeTree(fd, entryName, depth + 1)
                                      : ::unlinkat(fd, entryName, 0) == 0;
                removed = removed || gone;
            }
        }
        ::close(fd);
    }
    return ::unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

extern "C" void removeLiveFilesAndExit(int signal) {
    for (int i = 0; i < liveSlots; ++i)
        if (liveKind[i] == 1)
            ::unlink(livePaths[i]);
    for (int i = 0; i < liveSlots; ++i)
        if (liveKind[i] == 2)
            removeTree(AT_FDCWD, livePaths[i], 0);
    const int language = static_cast<int>(rtl::textLanguage()) - 1;
    if (language >= 0 && language < 3 && notices[language]) {
        writeToStandardError(notices[language]);
        writeToStandardError("\n");
    }
    ::_exit(128 + signal);
}

// The mode a plain creat() would give now: 0666 less the process's umask.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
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

QString text(const rtl::Texts& texts) {
    return texts.pick();
}

// A file whose library reported success yet lacks its end: on a full file system that is the
// reason, else the file is simply incomplete.
QString incompleteReason(const QString& path) {
    struct statvfs space {};
    if (::statvfs(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &space) == 0 &&
        space.f_bavail == 0)
        return systemReason(ENOSPC);
    return text({"o arquivo não foi gravado por inteiro", "el archivo no se grabó entero",
                 "it was not written completely"});
}

// fsync, then close, both checked: the errors of a write the kernel deferred show in one of
// them. Returns 0 or the errno.
int syncAndClose(int fd) {
    int error = 0;
    if (::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0 && errno != EINTR)
        error = errno;
    return error;
}

} // namespace

OutputError cannotWrite(const QString& file, const QString& reason) {
    return OutputError(
        text({"Não foi possível gravar %1: %2", "No se pudo grabar %1: %2", "Cannot write %1: %2"})
            .arg(file, reason));
}

QString systemReason(int error) {
    // Qt's wording, which its translations put in the user's language, else the C library's.
    return qt_error_string(error);
}

int writeFully(const WriteCall& call, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = call(data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno != 0 ? errno : EIO;
        if (n == 0)
            return ENOSPC;
        const std::size_t step = std::min(static_cast<std::size_t>(n), size);
        data += step;
        size -= step;
    }
    return 0;
}

void verifyWritten(const QString& path, QByteArrayView ending, const QString& shownAs) {
    const QString name = shownAs.isEmpty() ? path : shownAs;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw cannotWrite(name, systemReason(errno));
    struct stat info {};
    bool whole = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
    if (whole && !ending.isEmpty()) {
        // The trailer sits in the last bytes; a little room for what a format allows after it
        // (a line end after a PDF's %%EOF).
        const qsizetype room = ending.size() + 32;
        const off_t from = std::max<off_t>(0, info.st_size - room);
        QByteArray tail(static_cast<qsizetype>(info.st_size - from), '\0');
        whole = ::pread(fd, tail.data(), static_cast<std::size_t>(tail.size()), from) ==
                    static_cast<ssize_t>(tail.size()) &&
                tail.contains(ending);
    }
    const int error = syncAndClose(fd);
    if (error != 0)
        throw cannotWrite(name, systemReason(error));
    if (!whole)
        throw cannotWrite(name, incompleteReason(path));
}

// --- OutputFile -------------------------------------------------------------------------------

// write() as a device: unbuffered, so every write reaches the file or fails at once.
class OutputFile::Device : public QIODevice {
public:
    explicit Device(OutputFile& file) : file_(file) { open(QIODevice::WriteOnly | Unbuffered); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        if (const int error = file_.writeBytes(QByteArrayView(data, size))) {
            setErrorString(systemReason(error));
            return -1;
        }
        return size;
    }

private:
    OutputFile& file_;
};

OutputFile::OutputFile(const QString& target) : target_(QFileInfo(target).absoluteFilePath()) {
    // A link stays a link: the file it names is the one replaced.
    if (const QFileInfo link(target_); link.isSymLink()) {
        const QString resolved = link.canonicalFilePath();
        target_ =
            resolved.isEmpty() ? QFileInfo(link.symLinkTarget()).absoluteFilePath() : resolved;
    }
    const QFileInfo info(target_);
    if (info.fileName().isEmpty())
        throw cannotWrite(target, text({"falta o nome do arquivo", "falta el nombre del archivo",
                                        "no file name"}));
    if (info.isDir())
        throw cannotWrite(target, text({"é uma pasta", "es una carpeta", "it is a folder"}));
    const QDir folder = info.absoluteDir();
    if (!folder.exists())
        throw cannotWrite(target, text({"a pasta %1 não existe", "la carpeta %1 no existe",
                                        "the folder %1 does not exist"})
                                      .arg(folder.path()));
    // What the target names now is replaced by a regular file only if it is one: a named pipe or
    // a device is no report's place; a file keeps its mode, so a private one stays private.
    if (struct stat existing{}; ::stat(QFile::encodeName(target_).constData(), &existing) == 0) {
        if (!S_ISREG(existing.st_mode))
            throw cannotWrite(target, text({"não é um arquivo comum", "no es un archivo normal",
                                            "it is not a regular file"}));
        replaces_ = true;
        replacedMode_ = existing.st_mode & 07777;
        replacedOwner_ = existing.st_uid;
        replacedGroup_ = existing.st_gid;
    }
    removeStaleTemporaryFiles(folder);
    // Hidden, named after this process, and with the target's extension: producers that
    // choose a format by the file's extension see the same one. The name is registered for the
    // signal handler before the file exists: a signal between the two can then never leave it.
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString stem =
        QLatin1Char('.') + info.completeBaseName() + QStringLiteral(".korva%1.").arg(::getpid());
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
    throw cannotWrite(target, systemReason(error));
}

OutputFile::~OutputFile() {
    device_.reset();
    if (!committed_)
        discard();
}

void OutputFile::discard() noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.isEmpty() && !committed_)
        QFile::remove(temporary_);
    unregisterLive(liveSlot_);
    liveSlot_ = -1;
}

void OutputFile::fail(int error) {
    throw cannotWrite(target_, systemReason(error));
}

void OutputFile::setWriteCall(std::function<ssize_t(int, const char*, std::size_t)> call) {
    writeCall_ = std::move(call);
}

void OutputFile::write(QByteArrayView data) {
    if (committed_ || temporary_.isEmpty())
        throw cannotWrite(target_, text({"o arquivo já foi gravado", "el archivo ya se grabó",
                                         "it was already written"}));
    if (const int error = writeBytes(data))
        fail(error);
}

int OutputFile::writeBytes(QByteArrayView data) {
    // After a failed write the file has a hole: nothing more goes in, and it is never committed.
    if (writeError_ != 0 || committed_ || temporary_.isEmpty())
        return writeError_ != 0 ? writeError_ : EBADF;
    if (fd_ < 0) {
        fd_ = ::open(QFile::encodeName(temporary_).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd_ < 0)
            return writeError_ = errno;
    }
    const int fd = fd_;
    const WriteCall call = [this, fd](const char* bytes, std::size_t size) {
        return writeCall_ ? writeCall_(fd, bytes, size) : ::write(fd, bytes, size);
    };
    if (const int error = writeFully(call, data.data(), static_cast<std::size_t>(data.size())))
        return writeError_ = error;
    written_ += data.size();
    return 0;
}

QIODevice& OutputFile::device() {
    if (!device_)
        device_ = std::make_unique<Device>(*this);
    return *device_;
}

void OutputFile::closeWritten() {
    if (writeError_ != 0)
        fail(writeError_);
    const bool ours = fd_ >= 0;
    const int fd =
        ours ? fd_ : ::open(QFile::encodeName(temporary_).constData(), O_RDONLY | O_CLOEXEC);
    fd_ = -1;
    if (fd < 0)
        fail(errno);
    // Everything written is in the file (nothing truncated it meanwhile), on the disk, and the
    // descriptor closed without a late error: only then may it take the target's name.
    struct stat info {};
    const bool statted = ::fstat(fd, &info) == 0;
    const int statError = statted ? 0 : errno;
    const int error = syncAndClose(fd);
    if (!statted)
        fail(statError);
    if (error != 0)
        fail(error);
    if (!S_ISREG(info.st_mode) || (ours && info.st_size != written_))
        throw cannotWrite(target_, incompleteReason(temporary_));
}

void OutputFile::prepare() {
    if (prepared_)
        return;
    if (committed_ || temporary_.isEmpty())
        throw cannotWrite(target_, text({"o arquivo já foi gravado", "el archivo ya se grabó",
                                         "it was already written"}));
    try {
        closeWritten();
    } catch (...) {
        discard();
        temporary_.clear();
        throw;
    }
    prepared_ = true;
}

void OutputFile::commit() {
    prepare();
    try {
        const QByteArray from = QFile::encodeName(temporary_);
        const QByteArray to = QFile::encodeName(target_);
        const mode_t mode = replaces_ ? replacedMode_ : newFileMode();
        if (!private_ && ::chmod(from.constData(), mode) != 0)
            fail(errno);
        // Root replacing another's file gives it back to its owner; anyone else cannot.
        if (replaces_ && ::geteuid() == 0 &&
            ::chown(from.constData(), replacedOwner_, replacedGroup_) != 0)
            fail(errno);
        if (std::rename(from.constData(), to.constData()) != 0)
            fail(errno);
    } catch (...) {
        discard();
        temporary_.clear();
        throw;
    }
    committed_ = true;
    unregisterLive(liveSlot_);
    liveSlot_ = -1;
    // The new name on the disk too. A file system that cannot sync a folder says EINVAL.
    const int folder = ::open(QFile::encodeName(QFileInfo(target_).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        fail(errno);
    const int error = syncAndClose(folder);
    if (error != 0 && error != EINVAL)
        fail(error);
}

// --- Signals ----------------------------------------------------------------------------------

SignalsHeld::SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&held, signal);
    pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

SignalsHeld::~SignalsHeld() {
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

void commitAll(std::initializer_list<OutputFile*> files) {
    for (OutputFile* file : files)
        if (file)
            file->prepare();
    for (OutputFile* file : files)
        if (file)
            file->commit();
}

RemovedOnSignal::RemovedOnSignal(const QString& path, bool folder)
    : slot_(registerLive(QFile::encodeName(path), folder)) {}

RemovedOnSignal::~RemovedOnSignal() {
    unregisterLive(slot_);
}

void removeTemporaryFilesOnSignals(const rtl::Texts& notice) {
    notices[0] = notice.portuguese;
    notices[1] = notice.spanish;
    notices[2] = notice.english;
    struct sigaction action {};
    action.sa_handler = removeLiveFilesAndExit;
    sigemptyset(&action.sa_mask);
    // One cleanup at a time: a second signal waits for the first's exit.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&action.sa_mask, signal);
    // A signal the caller chose to ignore (nohup, a shell's background job) stays ignored.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &action, nullptr);
    }
}

} // namespace korva::output
