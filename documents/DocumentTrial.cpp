#include "DocumentTrial.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include "SavePictureDialog.h"

namespace {

// CPU time is what the limit counts; the deadline only catches a child that waits instead
// (it should never), with room for a machine that is busy with other work.
constexpr int kDeadlineFactorMs = 4000;

} // namespace

QString DocumentTrialHelperPath()
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/kestrane-document-trial");
    if (QFileInfo(beside).isExecutable())
        return beside;
    return QStringLiteral(KESTRANE_DOCUMENT_TRIAL_BUILT);
}

namespace {

enum class Outcome { NoHelper, Failed, Done };

// Runs the helper with these arguments under the limits; `output` gets what it printed.
Outcome RunHelper(const QStringList& arguments, const TrialLimits& limits, QByteArray& output)
{
    const QString helper = DocumentTrialHelperPath();
    if (!QFileInfo(helper).isExecutable())
        return Outcome::NoHelper;
    QProcess child;
    child.setProgram(helper);
    child.setArguments(arguments + QStringList{QString::number(limits.CpuSeconds),
                                               QString::number(limits.AddressSpaceMegabytes)});
    // What Qt's readers say about a crafted file (a warning for every bad scan of a picture)
    // is no message for the user.
    child.setStandardErrorFile(QProcess::nullDevice());
    child.setStandardInputFile(QProcess::nullDevice());
    child.start();
    if (!child.waitForStarted())
        return Outcome::NoHelper;
    if (!child.waitForFinished(limits.CpuSeconds * kDeadlineFactorMs)) {
        child.kill();
        child.waitForFinished();
        return Outcome::Failed;
    }
    output = child.readAllStandardOutput();
    return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 ? Outcome::Done : Outcome::Failed;
}

} // namespace

bool PassesTrial(TrialDocument document, const QString& path, const TrialPage& page, const TrialLimits& limits)
{
    QByteArray output;
    const Outcome outcome = RunHelper(
        {document == TrialDocument::About ? QStringLiteral("about") : QStringLiteral("theory"),
         QFileInfo(path).absoluteFilePath(), QString::number(page.Width), QString::number(page.Height),
         page.Font.toString()},
        limits, output);
    return outcome == Outcome::NoHelper || (outcome == Outcome::Done && output.trimmed() == "laid out");
}

QImage PreviewInTrial(const QString& path, QSize box, const TrialLimits& limits)
{
    QByteArray output;
    const Outcome outcome = RunHelper({QStringLiteral("picture"), QFileInfo(path).absoluteFilePath(),
                                       QString::number(box.width()), QString::number(box.height()), QString()},
                                      limits, output);
    if (outcome == Outcome::NoHelper)
        return SavePictureDialog::DecodePreview(path, box);
    QImage image;
    if (outcome != Outcome::Done || output.isEmpty() || !image.loadFromData(output, "PNG"))
        return QImage();
    // The helper's own answer, but checked like anything else that comes from outside.
    if (image.width() > box.width() || image.height() > box.height())
        return QImage();
    return image;
}
