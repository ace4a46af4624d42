#include "DocumentTrial.h"

#include <algorithm>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include "SavePictureDialog.h"

namespace {

// CPU time is what the limit counts; the deadline only catches a child that waits instead
// (it should never), with room for a machine that is busy with other work.
constexpr int kDeadlineFactorMs = 4000;

// A build with the sanitizers (the tests' second run) reads and lays out documents several
// times slower; the trial's time is scaled to match, so a document within the bounds still
// passes there.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kSlowdown = 8;
#else
constexpr int kSlowdown = 1;
#endif

} // namespace

QString DocumentTrialHelperPath()
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/kestrane-document-trial");
    if (QFileInfo(beside).isExecutable())
        return beside;
    return QStringLiteral(KESTRANE_DOCUMENT_TRIAL_BUILT);
}

DocumentTrial::DocumentTrial() = default;

DocumentTrial::~DocumentTrial()
{
    if (child_ && child_->state() != QProcess::NotRunning) {
        child_->kill();
        child_->waitForFinished();
    }
}

void DocumentTrial::Run(const QStringList& arguments, const TrialLimits& limits)
{
    started_ = true;
    const QString helper = DocumentTrialHelperPath();
    if (!QFileInfo(helper).isExecutable()) {
        missing_ = true;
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
    deadline_ = QDeadlineTimer(qint64(cpuSeconds) * kDeadlineFactorMs);
    child_->start();
}

void DocumentTrial::Start(TrialDocument document, const QString& path, const TrialPage& page,
                          const TrialLimits& limits)
{
    Run({document == TrialDocument::About ? QStringLiteral("about") : QStringLiteral("theory"),
         QFileInfo(path).absoluteFilePath(), QString::number(page.Width), QString::number(page.Height),
         page.Font.toString()},
        limits);
}

void DocumentTrial::StartPreview(const QString& path, QSize box, const TrialLimits& limits)
{
    Run({QStringLiteral("picture"), QFileInfo(path).absoluteFilePath(), QString::number(box.width()),
         QString::number(box.height()), QString()},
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
    const int remaining = int(std::max<qint64>(1, deadline_.remainingTime()));
    if (child_->state() != QProcess::NotRunning && !child_->waitForFinished(remaining)) {
        child_->kill();
        child_->waitForFinished();
        return false;
    }
    output = child_->readAllStandardOutput();
    return child_->exitStatus() == QProcess::NormalExit && child_->exitCode() == 0;
}

bool DocumentTrial::Passed()
{
    QByteArray output;
    const bool done = Done(output);
    return missing_ || (done && output.trimmed() == "laid out");
}

bool PassesTrial(TrialDocument document, const QString& path, const TrialPage& page, const TrialLimits& limits)
{
    DocumentTrial trial;
    trial.Start(document, path, page, limits);
    return trial.Passed();
}

QImage PreviewInTrial(const QString& path, QSize box, const TrialLimits& limits)
{
    DocumentTrial trial;
    trial.StartPreview(path, box, limits);
    QByteArray output;
    const bool done = trial.Done(output);
    if (trial.HelperMissing())
        return SavePictureDialog::DecodePreview(path, box);
    QImage image;
    if (!done || output.isEmpty() || !image.loadFromData(output, "PNG"))
        return QImage();
    // The helper's own answer, but checked like anything else that comes from outside.
    if (image.width() > box.width() || image.height() > box.height())
        return QImage();
    return image;
}
