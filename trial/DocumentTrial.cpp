#include "trial/DocumentTrial.h"

#include <algorithm>
#include <csignal>
#include <cstdio>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "files/RegularFile.h"
#include "toolkit/SavePictureDialog.h"
#include "trial/DocumentSnapshot.h"
#include "trial/FolderSource.h"
#include "trial/TrialChannel.h"
#include "trial/TrialFileServer.h"

namespace {

// CPU time is what the limit counts; the deadline only catches a child that waits instead
// (a read that stalls on a network or FUSE file), with room for a machine that is busy with
// other work.
constexpr int kDeadlineFactorMs = 4000;

// A build with the sanitizers (the tests' second run) reads and lays out documents several
// times slower; the trial's time is scaled to match, so a document within the bounds still
// passes there.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kSlowdown = 8;
#else
constexpr int kSlowdown = 1;
#endif

// A read of the folder for the child that has not come back in this long is a stalled share:
// the trial fails then rather than at its deadline.
constexpr qint64 kStalledReadMs = 2000;

} // namespace

QString DocumentTrialHelperPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/kestrane-document-trial");
}

DocumentTrial::DocumentTrial() = default;

DocumentTrial::~DocumentTrial()
{
    whenDone_ = nullptr;
    if (child_ && child_->state() != QProcess::NotRunning) {
        child_->disconnect();
        child_->kill();
        child_->waitForFinished();
    }
    server_.reset();
}

void DocumentTrial::Run(const QStringList& arguments, const TrialLimits& limits, const QString& document,
                        const QString& folder)
{
    started_ = true;
    const QString helper = DocumentTrialHelperPath();
    if (!QFileInfo(helper).isExecutable()) {
        missing_ = true;
        static bool told = false;
        if (!told) {
            told = true;
            std::fprintf(stderr, "kestrane: %s is missing; documents and previews are read without their trial\n",
                         qPrintable(helper));
        }
        return;
    }
    child_ = std::make_unique<QProcess>();
    child_->setProgram(helper);
    const int cpuSeconds = limits.CpuSeconds * kSlowdown;
    child_->setArguments(arguments + QStringList{QString::number(cpuSeconds),
                                                 QString::number(limits.AddressSpaceMegabytes)});
    // What Qt's readers say about a crafted file (a warning for every bad scan of a picture)
    // is no message for the user.
    child_->setStandardErrorFile(QProcess::nullDevice());
    child_->setStandardInputFile(QProcess::nullDevice());
    // The child's end of the channel becomes its descriptor kTrialChannel; both ends are
    // closed on exec otherwise, so no other child of ours inherits one.
    int ends[2] = {-1, -1};
    if (!document.isEmpty()) {
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
            child_.reset();
            return;
        }
        server_ = std::make_unique<TrialFileServer>(ends[0], document, folder);
    }
    const int childEnd = ends[1];
    // The child ends with us however we end; one whose parent is already gone stops at once.
    const pid_t parent = getpid();
    child_->setChildProcessModifier([parent, childEnd] {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        if (childEnd >= 0) {
            if (childEnd == kTrialChannel)
                fcntl(childEnd, F_SETFD, 0);
            else if (dup2(childEnd, kTrialChannel) < 0)
                _exit(127);
        }
    });
    outputCap_ = limits.OutputBytes;
    QObject::connect(child_.get(), &QProcess::readyReadStandardOutput, [this] { Collect(); });
    deadline_ = QDeadlineTimer(qint64(cpuSeconds) * kDeadlineFactorMs);
    child_->start();
    if (childEnd >= 0)
        close(childEnd);
}

std::shared_ptr<DocumentSource> DocumentTrial::Source()
{
    if (missing_)
        return std::make_shared<FolderSource>();
    if (!server_ || !child_ || child_->state() != QProcess::NotRunning)
        return nullptr;
    // The helper has ended, so its end of the channel is closed: the thread ends at once
    // unless a read of the folder holds it.
    return server_->Finish(1000);
}

void DocumentTrial::Collect()
{
    if (!child_)
        return;
    const QByteArray more = child_->readAllStandardOutput();
    if (overflowed_)
        return;
    if (output_.size() + more.size() > outputCap_) {
        overflowed_ = true;
        output_.clear();
        child_->kill();
        return;
    }
    output_ += more;
}

void DocumentTrial::Start(TrialDocument document, const QString& path, const TrialPage& page,
                          const TrialLimits& limits)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // A start-up page's own folder is the one it keeps to; a linked page keeps to its viewer's.
    QString folder = page.Folder;
    if (document == TrialDocument::Theory && folder.isEmpty())
        folder = CanonicalPath(QFileInfo(absolute).absolutePath());
    Run({document == TrialDocument::About ? QStringLiteral("about") : QStringLiteral("theory"), absolute,
         QString::number(page.Width), QString::number(page.Height), page.Font.toString(),
         QString::number(page.DevicePixelRatio), page.Folder},
        limits, absolute, document == TrialDocument::Theory ? folder : QString());
}

void DocumentTrial::StartPreview(const QString& path, QSize box, const TrialLimits& limits)
{
    Run({QStringLiteral("picture"), QFileInfo(path).absoluteFilePath(), QString::number(box.width()),
         QString::number(box.height()), QString(), QStringLiteral("1"), QString()},
        limits);
}

bool DocumentTrial::Done(QByteArray& output)
{
    if (!child_)
        return false;
    if (!child_->waitForStarted()) {
        missing_ = true;
        return false;
    }
    // Each wait reads what the child wrote and hands it to Collect(), which ends a child that
    // writes past the cap.
    while (child_->state() != QProcess::NotRunning && !deadline_.hasExpired() && !Stalled())
        child_->waitForFinished(int(std::clamp<qint64>(deadline_.remainingTime(), 1, 100)));
    if (child_->state() != QProcess::NotRunning) {
        child_->kill();
        child_->waitForFinished();
        return false;
    }
    Collect();
    if (overflowed_)
        return false;
    output = output_;
    return child_->exitStatus() == QProcess::NormalExit && child_->exitCode() == 0;
}

bool DocumentTrial::Stalled() const
{
    return server_ && server_->ReadingForMs() > kStalledReadMs;
}

void DocumentTrial::Finish()
{
    // Taken first: ending the child below reports its end, which comes back here.
    const auto done = std::move(whenDone_);
    whenDone_ = nullptr;
    if (!done)
        return;
    if (deadlineTimer_)
        deadlineTimer_->stop();
    if (stallTimer_)
        stallTimer_->stop();
    bool ok = false;
    QByteArray output;
    if (child_) {
        if (child_->state() != QProcess::NotRunning) {
            child_->kill();
            child_->waitForFinished();
        } else {
            Collect();
            ok = !overflowed_ && child_->exitStatus() == QProcess::NormalExit && child_->exitCode() == 0;
            if (ok)
                output = output_;
        }
    }
    done(ok, output);
}

void DocumentTrial::WhenDone(std::function<void(bool ok, const QByteArray& output)> done)
{
    whenDone_ = std::move(done);
    if (!child_ || child_->state() == QProcess::NotRunning) {
        // Nothing runs: answered from the loop all the same, never from inside this call.
        if (child_)
            missing_ = child_->error() == QProcess::FailedToStart;
        deadlineTimer_ = std::make_unique<QTimer>();
        deadlineTimer_->setSingleShot(true);
        QObject::connect(deadlineTimer_.get(), &QTimer::timeout, [this] { Finish(); });
        deadlineTimer_->start(0);
        return;
    }
    QObject::connect(child_.get(), &QProcess::finished, [this] { Finish(); });
    QObject::connect(child_.get(), &QProcess::errorOccurred, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            missing_ = true;
            Finish();
        }
    });
    deadlineTimer_ = std::make_unique<QTimer>();
    deadlineTimer_->setSingleShot(true);
    QObject::connect(deadlineTimer_.get(), &QTimer::timeout, [this] { Finish(); });
    deadlineTimer_->start(int(std::max<qint64>(1, deadline_.remainingTime())));
    if (server_) {
        stallTimer_ = std::make_unique<QTimer>();
        QObject::connect(stallTimer_.get(), &QTimer::timeout, [this] {
            if (Stalled())
                Finish();
        });
        stallTimer_->start(100);
    }
}

bool DocumentTrial::Passed()
{
    QByteArray output;
    const bool done = Done(output);
    return missing_ || (done && output.trimmed() == kTrialLaidOut);
}

bool PassesTrial(TrialDocument document, const QString& path, const TrialPage& page, const TrialLimits& limits)
{
    DocumentTrial trial;
    trial.Start(document, path, page, limits);
    return trial.Passed();
}

QImage PreviewFromOutput(const QByteArray& output, QSize box)
{
    QImage image;
    if (output.isEmpty() || !image.loadFromData(output, "PNG"))
        return QImage();
    // The helper's own answer, but checked like anything else that comes from outside.
    if (image.width() > box.width() || image.height() > box.height())
        return QImage();
    return image;
}

QImage PreviewInTrial(const QString& path, QSize box, const TrialLimits& limits)
{
    DocumentTrial trial;
    trial.StartPreview(path, box, limits);
    QByteArray output;
    const bool done = trial.Done(output);
    if (trial.HelperMissing())
        return SavePictureDialog::DecodePreview(path, box);
    return done ? PreviewFromOutput(output, box) : QImage();
}

std::shared_ptr<DocumentTrial> PreviewInTrialLater(const QString& path, QSize box,
                                                   std::function<void(const QImage&)> done, const TrialLimits& limits)
{
    auto trial = std::make_shared<DocumentTrial>();
    trial->StartPreview(path, box, limits);
    DocumentTrial* running = trial.get();
    trial->WhenDone([running, path, box, done = std::move(done)](bool ok, const QByteArray& output) {
        if (running->HelperMissing())
            done(SavePictureDialog::DecodePreview(path, box));
        else
            done(ok ? PreviewFromOutput(output, box) : QImage());
    });
    return trial;
}
