#include "DocumentTrial.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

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

bool PassesTrial(TrialDocument document, const QString& path, const TrialPage& page, const TrialLimits& limits)
{
    const QString helper = DocumentTrialHelperPath();
    if (!QFileInfo(helper).isExecutable())
        return true;
    QProcess child;
    child.setProgram(helper);
    child.setArguments({document == TrialDocument::About ? QStringLiteral("about") : QStringLiteral("theory"),
                        QFileInfo(path).absoluteFilePath(), QString::number(page.Width), QString::number(page.Height),
                        page.Font.toString(), QString::number(limits.CpuSeconds),
                        QString::number(limits.AddressSpaceMegabytes)});
    // What Qt's readers say about a crafted file (a warning for every bad scan of a picture)
    // is no message for the user.
    child.setStandardErrorFile(QProcess::nullDevice());
    child.setStandardInputFile(QProcess::nullDevice());
    child.start();
    if (!child.waitForStarted())
        return true;
    if (!child.waitForFinished(limits.CpuSeconds * kDeadlineFactorMs)) {
        child.kill();
        child.waitForFinished();
        return false;
    }
    return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
           child.readAllStandardOutput().trimmed() == "laid out";
}
