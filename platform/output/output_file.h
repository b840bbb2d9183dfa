// A file written under a temporary name beside its target and put in place only when complete.
#pragma once

#include <QString>

namespace korva::output {

/// All-or-nothing output. The constructor makes an empty temporary file in the target's folder
/// (so the final rename never crosses a file system), hidden and with the target's extension and
/// throws OutputError, naming the target, when the folder does not exist or cannot be written. The
/// producer writes to temporaryPath() by any means (a QFile, a PDF writer, a library that takes a
/// path); commit() then renames it over the target in one step, so a reader sees the old file or
/// the complete new one. A temporary file that is never committed (an error, an exception, a
/// cancelled run) is removed by the destructor: no partial output is ever left behind.
///
/// The committed file gets the permissions a newly created file would (0666 less the umask),
/// not the temporary file's private ones. commit() syncs the file to the disk before the
/// rename, so a late write error (a full disk) fails the commit and keeps the previous file.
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

    /// Puts the temporary file in place of the target; throws OutputError (and removes the
    /// temporary file) when that fails. Calling it twice is an error.
    void commit();
    /// The committed file keeps the owner-only mode the temporary file has (a file holding
    /// secrets), instead of a new file's.
    void keepPrivate() { private_ = true; }
    /// Removes the temporary file without touching the target.
    void discard() noexcept;

private:
    QString target_;
    QString temporary_;
    bool committed_ = false;
    bool private_ = false;
    int liveSlot_ = -1;
};

/// Makes SIGINT, SIGTERM and SIGHUP remove every temporary file not yet committed and end the
/// process with status 128 + the signal: an interrupted run writes nothing and leaves nothing.
/// For programs (korva-report); a library never installs it by itself.
void removeTemporaryFilesOnSignals();

} // namespace korva::output
