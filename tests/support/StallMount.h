#pragma once

// A folder on a FUSE share whose reads of some files never return (stall_fs: those named
// "stalled*", and NAME where NAME.stalls lies beside it), for
// the tests of a stalled network or FUSE file. Where FUSE cannot be mounted here (no
// /dev/fuse, no fusermount, a container without the right), Failure() says why.
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

class StallMount {
public:
    // Shows the files of `backing` at a new mount point.
    StallMount(const QString& program, const QString& backing)
    {
        if (!QFile::exists(QStringLiteral("/dev/fuse"))) {
            failure_ = QStringLiteral("no /dev/fuse here");
            return;
        }
        fusermount_ = QStandardPaths::findExecutable(QStringLiteral("fusermount"));
        if (fusermount_.isEmpty()) {
            failure_ = QStringLiteral("no fusermount here");
            return;
        }
        if (!point_.isValid()) {
            failure_ = QStringLiteral("no folder for the mount point");
            return;
        }
        fs_.setProcessChannelMode(QProcess::ForwardedChannels);
        fs_.start(program, {backing, point_.path()});
        fs_.waitForStarted();
        const QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired() && fs_.state() == QProcess::Running && !Mounted())
            QThread::msleep(20);
        if (!Mounted())
            failure_ = QStringLiteral("stall_fs could not mount a FUSE share here");
    }
    ~StallMount()
    {
        // Ending the file system fails the reads it holds; the lazy unmount then lets go.
        if (fs_.state() != QProcess::NotRunning) {
            fs_.kill();
            fs_.waitForFinished();
        }
        if (!fusermount_.isEmpty() && Mounted()) {
            QProcess unmount;
            unmount.setProcessChannelMode(QProcess::MergedChannels);
            unmount.start(fusermount_, {QStringLiteral("-u"), QStringLiteral("-z"), point_.path()});
            unmount.waitForFinished();
        }
    }

    bool Ok() const { return failure_.isEmpty(); }
    QString Failure() const { return failure_; }
    QString Path() const { return point_.path(); }

private:
    bool Mounted() const
    {
        QFile mounts(QStringLiteral("/proc/self/mountinfo"));
        if (!mounts.open(QIODevice::ReadOnly))
            return false;
        const QByteArray point = " " + QFile::encodeName(point_.path()) + " ";
        return mounts.readAll().contains(point);
    }

    QTemporaryDir point_;
    QProcess fs_;
    QString fusermount_;
    QString failure_;
};
