// A small file system of a test's own, to see what a full disk does.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>

namespace korva::test {

/// Mounts a tmpfs of `size` ("40k") on `folder` for the object's life, in a mount namespace of
/// the test's own: the calling thread leaves the system's namespace first (unshare), so the
/// mount is seen only by the test and the programs it starts, and goes with the process
/// whatever happens to it. Needs root (tests run as root in CI); mounted() is false where that
/// is not allowed, and reason() says why, for the test's skip message.
class SmallDisk {
public:
    SmallDisk(const QString& folder, const char* size) : folder_(QFile::encodeName(folder)) {
        const QByteArray options = QByteArray("size=") + size;
        if (::unshare(CLONE_NEWNS) != 0)
            reason_ = "cannot leave the system's mount namespace (unshare): ";
        else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            reason_ = "cannot make the mounts private: ";
        else if (::mount("tmpfs", folder_.constData(), "tmpfs", 0, options.constData()) != 0)
            reason_ = "cannot mount a tmpfs: ";
        else
            mounted_ = true;
        if (!mounted_)
            reason_ += std::strerror(errno);
    }
    ~SmallDisk() {
        if (mounted_)
            ::umount2(folder_.constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    /// Why the disk could not be mounted (empty when it was).
    const QByteArray& reason() const { return reason_; }

private:
    QByteArray folder_;
    QByteArray reason_;
    bool mounted_ = false;
};

} // namespace korva::test
