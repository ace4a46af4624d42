// The installed program runs only the helpers installed beside it: no file of an install names
// the build folder (where anyone on the build machine could have put a program of that name),
// and a program whose helpers are missing runs without them and says so once.
#include <gtest/gtest.h>

#include <csignal>

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

const QString kBuild = QStringLiteral(KESTRANE_BUILD_DIR);

// Every regular file below `root` whose bytes hold `text`.
QStringList FilesHolding(const QString& root, const QByteArray& text)
{
    QStringList found;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(text))
            found << path;
    }
    return found;
}

// The install as a package ships it (stripped: debugging information names the folder each
// file was compiled in, which nothing executes).
TEST(InstalledHelpers, NoInstalledFileNamesTheBuildFolder)
{
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(CMAKE_COMMAND),
                  {QStringLiteral("--install"), kBuild, QStringLiteral("--prefix"), prefix.path(), QStringLiteral("--strip")});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();
    for (const char* program : {"lib/kestrane/kestrane", "lib/kestrane/kestrane-display-guard",
                                "lib/kestrane/kestrane-document-trial"})
        ASSERT_TRUE(QFile::exists(prefix.filePath(QString::fromLatin1(program)))) << program;
    EXPECT_EQ(FilesHolding(prefix.path(), kBuild.toUtf8()), QStringList());
}

// The program alone in a folder: it comes up, reads its page without the trial and says once
// that the helper is missing; a signal still ends it as a shell expects.
TEST(InstalledHelpers, WithoutItsHelpersTheProgramRunsAndSaysSoOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = dir.filePath(QStringLiteral("kestrane"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KESTRANE_BIN), program));
    QFile page(dir.filePath(QStringLiteral("teorfrac.htm")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body><p>x</p></body></html>");
    page.close();

    QProcess run;
    run.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    run.setProcessEnvironment(env);
    run.setReadChannel(QProcess::StandardError);
    run.start(program, {});
    ASSERT_TRUE(run.waitForStarted());
    QByteArray said;
    while (!said.contains("kestrane-document-trial is missing") && run.waitForReadyRead(30000))
        said += run.readAllStandardError();
    said += run.readAllStandardError();
    ASSERT_TRUE(said.contains("kestrane-document-trial is missing")) << said.toStdString();
    // The window is made after the documents are read; the signal is served once it runs.
    ::kill(pid_t(run.processId()), SIGTERM);
    ASSERT_TRUE(run.waitForFinished(30000));
    said += run.readAllStandardError();
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 128 + SIGTERM);
    EXPECT_EQ(said.count("is missing"), 1) << said.toStdString();
}

} // namespace
