// Files written under a temporary name beside their target, through one checked path, and put in
// place only when complete.
#pragma once

#include "platform/rtl/language.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <signal.h>
#include <sys/types.h>

class QIODevice;

namespace korva::output {

/// One write(2) call: writes at most `size` bytes of `data` and returns how many, or -1 with
/// errno set. writeFully() calls it; a test puts in one that writes little or fails.
using WriteCall = std::function<ssize_t(const char* data, std::size_t size)>;

/// Writes all `size` bytes through `call`, calling again after a short write and after EINTR.
/// Returns 0 when everything was written, else the errno of the failure (ENOSPC for a call that
/// wrote nothing and named no error). Every file this project writes itself goes through here.
int writeFully(const WriteCall& call, const char* data, std::size_t size);

/// The last step for a file a library wrote itself (libxlsxwriter, QPdfWriter, QImage, SQLite),
/// after the library said it succeeded: the file is a non-empty regular file, its last bytes hold
/// `ending` (when given: the trailer a complete file of its format ends with), and it is synced
/// to the disk and closed without an error. Throws OutputError naming `shownAs` (default: `path`)
/// with the reason: the system's, or that the file is incomplete (a library that lost a write).
void verifyWritten(const QString& path, QByteArrayView ending = {}, const QString& shownAs = {});

/// All-or-nothing output. The constructor makes an empty temporary file in the target's folder
/// (so the final rename never crosses a file system), hidden and with the target's extension and
/// throws OutputError, naming the target, when the folder does not exist or cannot be written. The
/// producer either writes through write() / device() (short writes and EINTR are retried, any
/// error throws) or lets a library write temporaryPath() and checks it with verifyWritten();
/// commit() then renames it over the target in one step, so a reader sees the old file or the
/// complete new one. A temporary file that is never committed (an error, an exception, a
/// cancelled run) is removed by the destructor: no partial output is ever left behind.
///
/// The committed file gets the permissions a newly created file would (0666 less the umask),
/// not the temporary file's private ones. commit() syncs the file to the disk and closes it
/// before the rename, checking both, so a late write error (a full disk) fails the commit and
/// keeps the previous file; after the rename it syncs the folder.
///
/// The temporary name carries the process id (".name.korva<pid>.XXXXXX.ext"): a process
/// killed without a chance to clean up (SIGKILL, a crash) leaves its file, and the next
/// OutputFile made in that folder removes it once that process is gone.
class OutputFile {
public:
    explicit OutputFile(const QString& target);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const QString& targetPath() const { return target_; }
    const QString& temporaryPath() const { return temporary_; }
    bool committed() const { return committed_; }

    /// Appends to the temporary file; throws OutputError naming the target when the system
    /// refuses a byte of it (the file is then never committed).
    void write(QByteArrayView data);
    /// A write-only device over write(), for writers that take a QIODevice. A failed write
    /// returns -1 with the reason in errorString(); commit() then refuses the file.
    QIODevice& device();
    /// Replaces the system's write for this file (tests: a disk that takes a few bytes at a time
    /// or fails at some byte). It receives the file descriptor.
    void setWriteCall(std::function<ssize_t(int fd, const char* data, std::size_t size)> call);

    /// Puts the temporary file in place of the target; throws OutputError (and removes the
    /// temporary file) when that fails. Calling it twice is an error.
    void commit();
    /// The part of commit() that can fail for want of room or a late write error: syncs and
    /// closes the file and checks it holds every byte. commitAll() runs it for every file of a
    /// run before it renames any.
    void prepare();
    /// The committed file keeps the owner-only mode the temporary file has (a file holding
    /// secrets), instead of a new file's.
    void keepPrivate() { private_ = true; }
    /// Removes the temporary file without touching the target.
    void discard() noexcept;

private:
    class Device;
    [[noreturn]] void fail(int error);
    int writeBytes(QByteArrayView data);
    void closeWritten();

    QString target_;
    QString temporary_;
    int fd_ = -1;
    long long written_ = 0;
    int writeError_ = 0;
    bool committed_ = false;
    bool prepared_ = false;
    bool private_ = false;
    // The file the target named before, whose mode (and owner, for root) the new one keeps.
    bool replaces_ = false;
    mode_t replacedMode_ = 0;
    uid_t replacedOwner_ = 0;
    gid_t replacedGroup_ = 0;
    int liveSlot_ = -1;
    std::function<ssize_t(int, const char*, std::size_t)> writeCall_;
    std::unique_ptr<Device> device_;
};

/// Puts every file of a run in place, or none when one cannot be made whole: each is prepared
/// (synced, closed, checked) before the first is renamed. Null entries are skipped.
void commitAll(std::initializer_list<OutputFile*> files);

/// Keeps `path` (a file, or a folder with everything in it) on the list that
/// removeTemporaryFilesOnSignals() clears when a signal ends the process, for the object's
/// life. For what a library makes beside an output (SQLite's -wal and -shm files) and for
/// scratch folders; the object itself removes nothing.
/// Holds back SIGINT, SIGTERM and SIGHUP for its life (a signal that comes meanwhile is delivered
/// at its end): for making a path whose name is known only once it exists (a scratch folder) and
/// putting it on the list, with no moment between the two when a signal would leave it behind.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t previous_;
};

class RemovedOnSignal {
public:
    explicit RemovedOnSignal(const QString& path, bool folder = false);
    ~RemovedOnSignal();
    RemovedOnSignal(const RemovedOnSignal&) = delete;
    RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;

private:
    int slot_ = -1;
};

/// Makes SIGINT, SIGTERM and SIGHUP remove every temporary file not yet committed (and every
/// path a RemovedOnSignal holds), write `notice` (in the platform's text language, see
/// rtl::textLanguage; nothing when empty) and a line end to standard error, and end the process
/// with status 128 + the signal: an interrupted run writes nothing and leaves nothing. The
/// notice's texts must live as long as the process (literals). For programs (korva-report,
/// korva-suitedb); a library never installs it by itself.
void removeTemporaryFilesOnSignals(const rtl::Texts& notice = {nullptr, nullptr, nullptr});

} // namespace korva::output
