#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <ctime>
#include <functional>
#include <map>
#include <ostream>
#include <string>

#include <sys/file.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "files/PlatformError.h"
#include "files/SafeFileWriter.h"
#include "files/SaveTemporary.h"

// Readable failure output for paths and messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void WriteRaw(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(data), data.size());
}

// Every entry below `root` with what it is: file content, link target, or a folder mark.
std::map<QString, QByteArray> Snapshot(const QString& root)
{
    std::map<QString, QByteArray> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        QByteArray what;
        if (info.isSymLink())
            what = "link:" + QFile::encodeName(info.symLinkTarget());
        else if (info.isDir())
            what = "dir";
        else if (info.isFile())
            what = "file:" + ReadAll(path);
        else
            what = "other";
        entries[QDir(root).relativeFilePath(path)] = what;
    }
    return entries;
}

QByteArray Picture(int size)
{
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i)
        data[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    return data;
}

// Runs `body` in a child process and returns its exit code (or 128 + the signal that ended
// it). Keeps limits and identity changes away from the test program itself.
int InChild(const std::function<int()>& body)
{
    const pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

enum Outcome { kExpectedError = 0, kWrongMessage = 1, kNoError = 2, kOtherError = 3, kSetupFailed = 4 };

int SaveExpectingError(const QString& path, const QByteArray& data, const QString& message)
{
    try {
        WriteFileSafely(path, data);
        return kNoError;
    } catch (const PlatformError& e) {
        return e.Message() == message ? kExpectedError : kWrongMessage;
    } catch (...) {
        return kOtherError;
    }
}

class SafeFileWriter : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.isValid());
        // Reachable by the unprivileged user some cases switch to.
        ASSERT_EQ(chmod(QFile::encodeName(tmp_.path()).constData(), 0755), 0);
        dir_ = tmp_.path();
    }
    QString At(const QString& name) const { return dir_ + "/" + name; }

    QTemporaryDir tmp_;
    QString dir_;
};

TEST_F(SafeFileWriter, CreatesOrReplacesTheWholeFile)
{
    struct Case {
        const char* name;
        std::function<void(const QString& dir)> before;
        const char* path;           // handed to the writer
        const char* written;        // where the data must end up
        mode_t mode;                // expected permission bits of `written`
    };
    const mode_t fresh = [] { const mode_t m = umask(0); umask(m); return 0666 & ~m; }();
    const Case cases[] = {
        {"new file", [](const QString&) {}, "new.jpg", "new.jpg", fresh},
        {"longer old file leaves no tail",
         [](const QString& d) { WriteRaw(d + "/old.jpg", Picture(50000)); }, "old.jpg", "old.jpg", fresh},
        {"old file keeps its permission bits",
         [](const QString& d) {
             WriteRaw(d + "/kept.jpg", "x");
             chmod(QFile::encodeName(d + "/kept.jpg").constData(), 0640);
         },
         "kept.jpg", "kept.jpg", 0640},
        {"a link replaces the file it points to",
         [](const QString& d) {
             QDir(d).mkdir("real");
             WriteRaw(d + "/real/target.jpg", "old");
             symlink("real/target.jpg", QFile::encodeName(d + "/link.jpg").constData());
         },
         "link.jpg", "real/target.jpg", fresh},
        {"a dangling link creates the file it names",
         [](const QString& d) { symlink("made.jpg", QFile::encodeName(d + "/dangling.jpg").constData()); },
         "dangling.jpg", "made.jpg", fresh},
        {"shell characters are only characters",
         [](const QString&) {}, "$HOME `id` * ~ ;.jpg", "$HOME `id` * ~ ;.jpg", fresh},
    };
    const QByteArray data = Picture(1234);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir sub(dir_ + "/case-XXXXXX");
        const QString d = sub.path();
        c.before(d);
        auto expected = Snapshot(d);
        expected[c.written] = "file:" + data;

        WriteFileSafely(d + "/" + c.path, data);

        EXPECT_EQ(Snapshot(d), expected);
        struct stat st;
        ASSERT_EQ(stat(QFile::encodeName(d + "/" + c.written).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
    }
}

TEST_F(SafeFileWriter, NameThatCannotBeCreatedChangesNothing)
{
    WriteRaw(At("plain.txt"), "plain");
    QDir(dir_).mkdir("folder");
    WriteRaw(At("folder/inside.jpg"), "inside");
    symlink("loop.jpg", QFile::encodeName(At("loop.jpg")).constData());
    mkfifo(QFile::encodeName(At("pipe")).constData(), 0644);

    const QString cases[] = {
        At("plain.txt/pic.jpg"),                  // a file where the folder should be
        At("missing/pic.jpg"),                    // a folder that does not exist
        At("folder"),                             // an existing folder as the name
        At("pic.jpg/"),                           // a folder name, no file name
        At(QString(300, 'n') + ".jpg"),           // longer than a name may be
        At(QStringLiteral("a") + QChar(0) + "b"), // would be cut short at the NUL
        At("loop.jpg"),                           // a link that points to itself
        At("pipe"),                               // not a regular file
        QString(),
    };
    const auto before = Snapshot(dir_);
    for (const QString& path : cases) {
        SCOPED_TRACE(path.toStdString());
        try {
            WriteFileSafely(path, Picture(100));
            ADD_FAILURE() << "no error";
        } catch (const PlatformError& e) {
            // The message travels as a C string: it ends where the path has a NUL.
            const QString expected = "Cannot create file " + path;
            EXPECT_EQ(e.Message(), expected.left(expected.indexOf(QChar(0))));
        }
        EXPECT_EQ(Snapshot(dir_), before);
    }
}

// As root, permission bits do not stop anything, so these run as an unprivileged user.
TEST_F(SafeFileWriter, NoWriteAccessChangesNothing)
{
    QDir(dir_).mkdir("locked");
    WriteRaw(At("locked/writable.jpg"), "old picture");
    chmod(QFile::encodeName(At("locked/writable.jpg")).constData(), 0666);
    chmod(QFile::encodeName(At("locked")).constData(), 0555);
    QDir(dir_).mkdir("open");
    chmod(QFile::encodeName(At("open")).constData(), 0777);
    WriteRaw(At("open/protected.jpg"), "old picture");
    chmod(QFile::encodeName(At("open/protected.jpg")).constData(), 0444);

    const QString cases[] = {
        At("locked/new.jpg"),       // folder without write access
        At("locked/writable.jpg"),  // replacing needs the folder too: never half-written in place
        At("open/protected.jpg"),   // write-protected file in an open folder
    };
    const auto before = Snapshot(dir_);
    for (const QString& path : cases) {
        SCOPED_TRACE(path.toStdString());
        const int outcome = InChild([&] {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                return static_cast<int>(kSetupFailed);
            return SaveExpectingError(path, Picture(100), "Cannot create file " + path);
        });
        EXPECT_EQ(outcome, kExpectedError);
        EXPECT_EQ(Snapshot(dir_), before);
    }
}

// A size limit stands in for a full disk: the write fails part-way, after the file exists.
TEST_F(SafeFileWriter, FailureWhileWritingKeepsTheOldFileAndLeavesNoTrace)
{
    const bool oldFile[] = {true, false};
    for (const bool hasOld : oldFile) {
        SCOPED_TRACE(hasOld ? "replacing a file" : "new file");
        const QString path = At("pic.jpg");
        QFile::remove(path);
        if (hasOld)
            WriteRaw(path, "old picture");
        const auto before = Snapshot(dir_);
        const int outcome = InChild([&] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{4096, 4096};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return static_cast<int>(kSetupFailed);
            return SaveExpectingError(path, Picture(200000), "Cannot write file " + path);
        });
        EXPECT_EQ(outcome, kExpectedError);
        EXPECT_EQ(Snapshot(dir_), before);
    }
}

// A save killed part-way leaves the folder as it was: no temporary file, the old file whole.
// The size limit's signal, left at its default, kills the child in the middle of its write.
TEST_F(SafeFileWriter, KilledWhileWritingLeavesNothingBehind)
{
    const bool oldFile[] = {true, false};
    for (const bool hasOld : oldFile) {
        SCOPED_TRACE(hasOld ? "replacing a file" : "new file");
        const QString path = At("keep.jpg");
        QFile::remove(path);
        if (hasOld)
            WriteRaw(path, "old picture");
        const auto before = Snapshot(dir_);
        const int outcome = InChild([&] {
            std::signal(SIGXFSZ, SIG_DFL);
            const rlimit noCore{0, 0};
            const rlimit limit{65536, 65536};
            if (setrlimit(RLIMIT_CORE, &noCore) != 0 || setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return static_cast<int>(kSetupFailed);
            SaveExpectingError(path, Picture(4 * 1024 * 1024), QString());
            return static_cast<int>(kNoError);
        });
        EXPECT_EQ(outcome, 128 + SIGXFSZ);
        EXPECT_EQ(Snapshot(dir_), before);
    }
}

// Where a save's file must have a name from the start, a later save removes the ones killed
// saves left: names this program made, a minute old, that no save holds. A user's file named
// like one stays, however old.
TEST_F(SafeFileWriter, LaterSaveRemovesOnlyTemporariesOfKilledSaves)
{
    const auto make = [&](const std::string& name, bool old) {
        WriteRaw(At(QString::fromStdString(name)), "part of a picture");
        if (old) {
            const timeval times[2] = {{std::time(nullptr) - 120, 0}, {std::time(nullptr) - 120, 0}};
            ASSERT_EQ(utimes(QFile::encodeName(At(QString::fromStdString(name))).constData(), times), 0);
        }
    };
    const std::string killed = NewSaveTemporaryName("keep.jpg");
    const std::string otherPicture = NewSaveTemporaryName("other.jpg");
    const std::string writing = NewSaveTemporaryName("keep.jpg");
    const std::string held = NewSaveTemporaryName("held.jpg");
    std::string forged = NewSaveTemporaryName("keep.jpg");
    forged[forged.size() - 5] = forged[forged.size() - 5] == '0' ? '1' : '0'; // its check is wrong
    make(killed, true);                          // left by a killed save: removed
    make(otherPicture, true);                    // also, whatever picture it was for
    make(writing, false);                        // a save may still be writing it
    make(held, true);                            // a save holds it
    make(forged, true);                          // looks like one, but not made here
    make(".thesis.kestrane-2024.tmp", true);     // a user's file of a similar name
    make(".keep.jpg.kestrane-123456.tmp", true); // so is this
    make(killed.substr(1), true);                // not hidden: not this program's
    QFile heldFile(At(QString::fromStdString(held)));
    ASSERT_TRUE(heldFile.open(QIODevice::ReadOnly));
    ASSERT_EQ(flock(heldFile.handle(), LOCK_EX), 0);

    WriteFileSafely(At("keep.jpg"), "new picture");
    QStringList left = QDir(dir_).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    QStringList expected;
    for (const std::string& name : {writing, held, forged, std::string(".thesis.kestrane-2024.tmp"),
                                    std::string(".keep.jpg.kestrane-123456.tmp"), killed.substr(1),
                                    std::string("keep.jpg")})
        expected << QString::fromStdString(name);
    expected.sort();
    EXPECT_EQ(left, expected);
    EXPECT_EQ(ReadAll(At("keep.jpg")), "new picture");
}

// A temporary's name fits the usual limit of 255 bytes and stays text, whatever the picture's
// name; only names made here pass as this program's.
TEST_F(SafeFileWriter, TemporaryNamesFitAndAreRecognised)
{
    const std::string names[] = {"a.jpg", std::string(254, 'n'), QString(200, QChar(0x0436)).toStdString(),
                                 "x" + QStringLiteral("\U0001F600").repeated(150).toStdString()};
    for (const std::string& name : names) {
        SCOPED_TRACE(name.substr(0, 20));
        const std::string temporary = NewSaveTemporaryName(name);
        EXPECT_LE(temporary.size(), 255u);
        EXPECT_TRUE(QString::fromUtf8(temporary.data(), qsizetype(temporary.size())).toUtf8().toStdString() == temporary);
        EXPECT_TRUE(IsSaveTemporaryName(temporary));
        EXPECT_FALSE(IsSaveTemporaryName(temporary.substr(1)));
        EXPECT_FALSE(IsSaveTemporaryName("." + temporary));
    }
    EXPECT_NE(NewSaveTemporaryName("a.jpg"), NewSaveTemporaryName("a.jpg"));
}

// ---- Saving on other file systems ------------------------------------------------------------
// FAT, as on most USB sticks, keeps no permission bits or owner and cannot hold a file without a
// name; a FUSE mount of it (fusefat) answers ENOSYS to fchmod. Each row mounts a small image in a
// temporary folder, or skips with the reason where it cannot.

// Runs a program; its exit code, or -1 when it could not start. `output` gets what it printed.
int RunProgram(const QString& program, const QStringList& arguments, QString* output = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForStarted() || !p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (output)
        *output = QString::fromLocal8Bit(p.readAll()).trimmed();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

struct FileSystem {
    const char* name;
    // Mounts `image` on `folder`; empty on success, else why it cannot be done here.
    QString (*mount)(const QString& image, const QString& folder);
};

void PrintTo(const FileSystem& fs, std::ostream* os) { *os << fs.name; }

QString MakeFatImage(const QString& image)
{
    if (QStandardPaths::findExecutable(QStringLiteral("mkfs.vfat")).isEmpty() &&
        !QFile::exists(QStringLiteral("/usr/sbin/mkfs.vfat")) && !QFile::exists(QStringLiteral("/sbin/mkfs.vfat")))
        return QStringLiteral("mkfs.vfat is not installed (dosfstools)");
    QFile f(image);
    if (!f.open(QIODevice::WriteOnly) || !f.resize(16 * 1024 * 1024))
        return QStringLiteral("cannot make the image file");
    f.close();
    QString output;
    const QString mkfs = QFile::exists(QStringLiteral("/usr/sbin/mkfs.vfat")) ? QStringLiteral("/usr/sbin/mkfs.vfat")
                                                                                : QStringLiteral("mkfs.vfat");
    if (RunProgram(mkfs, {image}, &output) != 0)
        return "mkfs.vfat failed: " + output;
    return {};
}

const FileSystem kFileSystems[] = {
    {"local folder", [](const QString&, const QString&) { return QString(); }},
    {"FAT, loop-mounted by the kernel",
     [](const QString& image, const QString& folder) {
         if (geteuid() != 0)
             return QStringLiteral("a loop mount needs root");
         QString why = MakeFatImage(image);
         if (!why.isEmpty())
             return why;
         QString output;
         if (RunProgram(QStringLiteral("mount"), {"-t", "vfat", "-o", "loop", image, folder}, &output) != 0)
             return "mount: " + output;
         return QString();
     }},
    {"FAT through FUSE (fusefat)",
     [](const QString& image, const QString& folder) {
         if (!QFile::exists(QStringLiteral("/dev/fuse")))
             return QStringLiteral("no /dev/fuse");
         if (QStandardPaths::findExecutable(QStringLiteral("fusefat")).isEmpty())
             return QStringLiteral("fusefat is not installed");
         QString why = MakeFatImage(image);
         if (!why.isEmpty())
             return why;
         QString output;
         if (RunProgram(QStringLiteral("fusefat"), {"-o", "rw+", image, folder}, &output) != 0)
             return "fusefat: " + output;
         return QString();
     }},
};

class SaveOnFileSystem : public testing::TestWithParam<FileSystem> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.isValid());
        folder_ = tmp_.filePath(QStringLiteral("mounted"));
        ASSERT_TRUE(QDir().mkdir(folder_));
        const QString why = GetParam().mount(tmp_.filePath(QStringLiteral("fat.img")), folder_);
        if (!why.isEmpty())
            GTEST_SKIP() << GetParam().name << " cannot be mounted here: " << why.toStdString();
        mounted_ = std::string(GetParam().name) != "local folder";
    }
    void TearDown() override
    {
        if (mounted_ && RunProgram(QStringLiteral("umount"), {folder_}) != 0)
            RunProgram(QStringLiteral("fusermount"), {QStringLiteral("-u"), folder_});
    }

    QTemporaryDir tmp_;
    QString folder_;
    bool mounted_ = false;
};

TEST_P(SaveOnFileSystem, SavesNewAndOverExistingPictures)
{
    const QString fresh = folder_ + "/Mandel.jpg";
    const QString existing = folder_ + "/Jull.jpg";
    WriteRaw(existing, "old picture");
    // Where the file system keeps modes the old file's are carried over; elsewhere this fails
    // and both files have the mount's.
    (void)chmod(QFile::encodeName(existing).constData(), 0640);
    struct stat before;
    ASSERT_EQ(stat(QFile::encodeName(existing).constData(), &before), 0);

    WriteFileSafely(fresh, Picture(3000));
    WriteFileSafely(existing, Picture(5000));
    WriteFileSafely(existing, Picture(4000)); // and once more over its own

    EXPECT_EQ(ReadAll(fresh), Picture(3000));
    EXPECT_EQ(ReadAll(existing), Picture(4000));
    struct stat after;
    ASSERT_EQ(stat(QFile::encodeName(existing).constData(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
    // No temporary is left beside them.
    QStringList left = QDir(folder_).entryList(QDir::Files | QDir::Hidden | QDir::System);
    left.sort();
    EXPECT_EQ(left, (QStringList{"Jull.jpg", "Mandel.jpg"}));
}

INSTANTIATE_TEST_SUITE_P(Rows, SaveOnFileSystem, testing::ValuesIn(kFileSystems),
                         [](const testing::TestParamInfo<FileSystem>& info) {
                             std::string name;
                             for (const char c : std::string(info.param.name))
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             return name;
                         });

} // namespace
