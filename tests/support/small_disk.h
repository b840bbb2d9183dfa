// A small file system of a test's own, to see what a full disk does.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace korva::test {

/// Mounts a tmpfs of `size` ("40k") on `folder` for the object's life (tests run as root in
/// CI); mounted() is false where mounting is not allowed, and the test skips with the reason.
class SmallDisk {
public:
    SmallDisk(const QString& folder, const char* size) : folder_(folder) {
        QProcess mount;
        mount.start(QStringLiteral("mount"),
                    {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                     QStringLiteral("size=%1").arg(QLatin1String(size)), QStringLiteral("tmpfs"),
                     folder});
        mounted_ = mount.waitForFinished(10000) && mount.exitStatus() == QProcess::NormalExit &&
                   mount.exitCode() == 0;
    }
    ~SmallDisk() {
        if (mounted_)
            QProcess::execute(QStringLiteral("umount"), {folder_});
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }

private:
    QString folder_;
    bool mounted_ = false;
};

} // namespace korva::test
