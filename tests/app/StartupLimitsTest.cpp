// Whatever lies in the start-up folder within the README's limits, the window comes up, both
// document tabs open and memory stays bounded. Each row starts the window in a child process
// in a folder of crafted files; a child that hangs shows as one that does not answer within a
// minute (a deadline, not a measurement). Large files are made here, not kept in the tree.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include <atomic>
#include <csignal>
#include <thread>

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextEdit>
#include <QUrl>

#include "app/Unit1.h"
#include "documents/HtmlViewer.h"
#include "tests/support/CraftedPictures.h"
#include "tests/support/FakeDisplay.h"
#include "tests/support/Sanitized.h"
#include "tests/support/StallMount.h"
#include "toolkit/PageControl.h"
#include "toolkit/StatusLine.h"

namespace {

// This program's own path, for the children.
QString g_self;

constexpr int kAnswerDeadlineMs = 60000;
constexpr qint64 kMaxPeakBytes = 512LL * 1024 * 1024;

// ---- The child: start the window in the current folder, open both tabs, report. ----------

qint64 PeakResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression hwm(QStringLiteral("^VmHWM:\\s+(\\d+) kB"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = hwm.match(QString::fromLatin1(status.readAll()));
    return m.hasMatch() ? m.captured(1).toLongLong() * 1024 : -1;
}

// Shows the page's end as well as its start, so that all of it is laid out and painted.
void OpenTab(int index, QAbstractScrollArea* box)
{
    Form1->PageControl1->SetActivePageIndex(index);
    (void)box->viewport()->grab();
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
    (void)box->viewport()->grab();
    QApplication::processEvents();
}

int RunChild(int argc, char** argv)
{
    // The window's screen, where a row gives one: an offscreen configuration (JSON).
    if (argc > 2)
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QByteArray(argv[2]));
    QApplication app(argc, argv);
    FakeDisplay display(QSize(1024, 768));
    TForm1::Create(display);
    Form1->show();
    if (!QTest::qWaitForWindowExposed(Form1))
        return 2;
    std::printf("window\n");
    std::fflush(stdout);
    OpenTab(1, Form1->Theory);
    std::printf("theory %s\n", Form1->Theory->toPlainText().isEmpty() ? "empty" : "shown");
    std::fflush(stdout);
    OpenTab(2, Form1->RichEdit1);
    std::printf("about %s\n",
                Form1->RichEdit1->toPlainText().startsWith(QStringLiteral("Программа \"Kestrane\"")) ? "built-in"
                                                                                                    : "file");
    // A page reached through a link: tried in the background, then shown or refused with a word
    // in the status line.
    if (QFile::exists(QStringLiteral("b.htm"))) {
        auto* viewer = static_cast<HtmlViewer*>(Form1->Theory);
        Form1->PageControl1->SetActivePageIndex(1);
        viewer->setSource(QUrl::fromLocalFile(QDir::current().absoluteFilePath(QStringLiteral("b.htm"))));
        const bool background = viewer->TryingPage();
        const bool tried = QTest::qWaitFor([&] { return !viewer->TryingPage(); }, kAnswerDeadlineMs / 2);
        OpenTab(1, viewer);
        const bool shown = viewer->source().fileName() == QLatin1String("b.htm");
        const bool said = Form1->StatusBar1->SimpleText().contains(QLatin1String("b.htm"));
        std::printf("linked %s%s%s\n", shown ? "shown" : said ? "refused" : "refused-silently",
                    background ? "" : " (waited)", tried ? "" : " (still trying)");
    }
    std::printf("peak %lld\n", static_cast<long long>(PeakResidentBytes()));
    std::fflush(stdout);
    delete Form1;
    Form1 = nullptr;
    return 0;
}

// ---- The rows ----------------------------------------------------------------------------

QByteArray Repeat(const QByteArray& piece, int times) { return piece.repeated(times); }

bool Write(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// One large picture that compresses to a few kilobytes.
QByteArray LargePng()
{
    QImage image(4000, 4000, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

const QByteArray kPage = "<html><body>";
const QByteArray kPageEnd = "</body></html>";

QByteArray CombiningFlood(int marks)
{
    QByteArray mark = QString(QChar(0x0301)).toUtf8();
    return "a" + mark.repeated(marks);
}

// A chain of `count` tiny style sheets, each importing the next, reached from the page's `head`.
bool ImportChain(const QDir& d, int count, const QByteArray& head)
{
    for (int i = 0; i < count; ++i)
        if (!Write(d.filePath(QStringLiteral("c%1.css").arg(i)), "@import \"c" + QByteArray::number(i + 1) + ".css\";"))
            return false;
    return Write(d.filePath("teorfrac.htm"), "<html><head>" + head + "</head><body>x" + kPageEnd);
}

// A style sheet that imports itself under `names` new names, "a.css?1", "a.css?2", ...
bool SelfImport(const QDir& d, int names)
{
    QByteArray css;
    for (int i = 1; i <= names; ++i)
        css += "@import \"a.css?" + QByteArray::number(i) + "\";\n";
    return Write(d.filePath("a.css"), css + "b{color:red}") &&
           Write(d.filePath("teorfrac.htm"),
                 "<html><head><link rel=stylesheet type=text/css href=a.css></head><body><b>x</b>" + kPageEnd);
}

struct Row {
    const char* name;
    std::function<bool(const QDir&)> make;
    const char* about;   // what the About tab shows: "built-in" or "file"
    const char* theory;  // what the theory tab shows: "empty" or "shown"
    bool heavy;          // left out of the sanitizer build, where it would take minutes
    // Where set, the window runs with this shell script as its document trial helper.
    const char* helper = nullptr;
    // Where set, the window's screen as an offscreen configuration (JSON).
    const char* screen = nullptr;
    // Where set, the file of that name is replaced by "<name>.swap" the moment it is first read
    // and closed.
    const char* swapped = nullptr;
    // Where set, what the theory tab does with a link to b.htm: "shown" or "refused".
    const char* linked = nullptr;
    // The folder is a FUSE share (StallMount.h) on which some reads never return.
    bool stalledShare = false;
};

// A screen whose DPI (as Xft.dpi sets it on X) makes the scale 2, not QT_SCALE_FACTOR.
const char kScreenAt192Dpi[] =
    R"({"screens":[{"name":"s","x":0,"y":0,"width":1024,"height":768,"logicalDpi":192,"logicalBaseDpi":96}]})";

QByteArray SmallJpeg()
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return jpeg;
}

// Renames "<name>.swap" over `name` in `folder` the moment a reader closes `name` for the first
// time, from a thread of its own, as another process with inotify could.
class Swapper {
public:
    Swapper(const QString& folder, const QString& name) : folder_(folder), name_(name)
    {
        watch_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (watch_ < 0 || inotify_add_watch(watch_, QFile::encodeName(folder).constData(), IN_CLOSE_NOWRITE) < 0 ||
            pipe(stop_) != 0)
            return;
        thread_ = std::thread([this] { Run(); });
    }
    ~Swapper()
    {
        if (thread_.joinable()) {
            (void)!write(stop_[1], "x", 1);
            thread_.join();
        }
        for (int fd : {watch_, stop_[0], stop_[1]})
            if (fd >= 0)
                close(fd);
    }
    bool Watching() const { return thread_.joinable(); }
    bool Swapped() const { return swapped_; }

private:
    void Run()
    {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            pollfd fds[2] = {{watch_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            if (poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN))
                return;
            for (ssize_t n; (n = read(watch_, buffer, sizeof buffer)) > 0;) {
                for (char* p = buffer; p < buffer + n;) {
                    const auto* e = reinterpret_cast<const inotify_event*>(p);
                    p += sizeof(inotify_event) + e->len;
                    if (e->len == 0 || QFile::decodeName(e->name) != name_)
                        continue;
                    const QString target = QDir(folder_).filePath(name_);
                    swapped_ = ::rename(QFile::encodeName(target + ".swap").constData(),
                                        QFile::encodeName(target).constData()) == 0;
                    return;
                }
            }
        }
    }

    QString folder_;
    QString name_;
    int watch_ = -1;
    int stop_[2] = {-1, -1};
    std::atomic<bool> swapped_{false};
    std::thread thread_;
};

const QByteArray kShortAbout = "{\\rtf1\\ansi Short\\par}";


const Row kRows[] = {
    {"about.rtf, 3000 huge words in one paragraph",
     [](const QDir& d) { return Write(d.filePath("about.rtf"), "{\\rtf1\\ansi\\fs3276 " + Repeat("W ", 3000) + "}"); },
     "built-in", "empty", false},
    {"about.rtf, 4000 huge words",
     [](const QDir& d) { return Write(d.filePath("about.rtf"), "{\\rtf1\\ansi\\fs3276 " + Repeat("W ", 4000) + "}"); },
     "built-in", "empty", false},
    {"about.rtf, 9990 huge paragraphs",
     [](const QDir& d) { return Write(d.filePath("about.rtf"), "{\\rtf1\\ansi" + Repeat("\\fs3276 W\\par", 9990) + "}"); },
     "built-in", "empty", false},
    {"about.rtf, 4090 unknown fonts switched 99000 times",
     [](const QDir& d) {
         QByteArray table = "{\\fonttbl";
         for (int i = 0; i < 4090; ++i)
             table += "{\\f" + QByteArray::number(i) + " Nofont" + QByteArray::number(i) + ";}";
         QByteArray text;
         for (int i = 0; i < 99000; ++i)
             text += "\\f" + QByteArray::number(i % 4090) + (i % 4 == 3 ? " a " : " a");
         return Write(d.filePath("about.rtf"), "{\\rtf1\\ansi" + table + "}" + text + "}");
     },
     "file", "empty", true},
    {"about.rtf, one letter with 524000 combining marks",
     [](const QDir& d) {
         return Write(d.filePath("about.rtf"), "{\\rtf1\\ansi\\ansicpg65001 " + CombiningFlood(524000) + "}");
     },
     "file", "empty", true},
    {"about.rtf, 30 paragraphs of one word of 65536 letters",
     [](const QDir& d) {
         return Write(d.filePath("about.rtf"), "{\\rtf1 " + Repeat(QByteArray(65536, 'a') + "\\par ", 30) + "}");
     },
     "built-in", "empty", false},
    {"about.rtf, 8 paragraphs of one word as long as allowed",
     [](const QDir& d) {
         return Write(d.filePath("about.rtf"), "{\\rtf1 " + Repeat(QByteArray(32768, 'a') + "\\par ", 8) + "}");
     },
     "file", "empty", true},
    {"about.rtf of 12 MiB, most of it a picture",
     [](const QDir& d) {
         return Write(d.filePath("about.rtf"), "{\\rtf1\\ansi{\\pict\\pngblip " + Repeat("89abcdef", 1536 * 1024) +
                                                   "}Text beside a picture\\par}");
     },
     "file", "empty", false},
    {"teorfrac.htm, 40000 lines of 300 pixels",
     [](const QDir& d) {
         return Write(d.filePath("teorfrac.htm"), kPage + "<p style=\"font-size:300px\">" + Repeat("W<br>", 40000) + kPageEnd);
     },
     "built-in", "empty", false},
    {"teorfrac.htm, 8000 rules for every element",
     [](const QDir& d) {
         const QByteArray head = "<html><head><style>" + Repeat("*{color:red}", 8000) + "</style></head><body>";
         return Write(d.filePath("teorfrac.htm"), head + Repeat("<b>x</b>", (256 * 1024 - head.size() - 100) / 8) + kPageEnd);
     },
     "built-in", "empty", false},
    {"teorfrac.htm, 300 rules of 40 steps over elements nested 100 deep",
     [](const QDir& d) {
         const QByteArray rule = Repeat("* ", 39) + "*{color:red}";
         const QByteArray nest = Repeat("<b>", 100) + "x" + Repeat("</b>", 100);
         return Write(d.filePath("teorfrac.htm"),
                      "<html><head><style>" + Repeat(rule, 300) + "</style></head><body>" + Repeat(nest, 30) + kPageEnd);
     },
     "built-in", "empty", false},
    {"teorfrac.htm, 100 rules on 8000 elements, within the budget",
     [](const QDir& d) {
         return Write(d.filePath("teorfrac.htm"), "<html><head><style>" + Repeat("b{color:red}", 100) + "</style></head><body>" +
                                                      Repeat("<b>x</b>", 8000) + kPageEnd);
     },
     "built-in", "shown", false},
    {"teorfrac.htm, one large picture shown 7000 times, small",
     [](const QDir& d) {
         return Write(d.filePath("b.png"), LargePng()) &&
                Write(d.filePath("teorfrac.htm"), kPage + Repeat("<img src=b.png width=8 height=8>", 7000) + kPageEnd);
     },
     "built-in", "empty", true},
    {"teorfrac.htm, one large picture shown 1000 times, small",
     [](const QDir& d) {
         return Write(d.filePath("b.png"), LargePng()) &&
                Write(d.filePath("teorfrac.htm"), kPage + Repeat("<img src=b.png width=8 height=8>", 1000) + kPageEnd);
     },
     "built-in", "shown", true},
    {"teorfrac.htm, one large picture shown 1000 times at its size",
     [](const QDir& d) {
         return Write(d.filePath("b.png"), LargePng()) &&
                Write(d.filePath("teorfrac.htm"), kPage + Repeat("<img src=b.png>", 1000) + kPageEnd);
     },
     "built-in", "empty", true},
    {"teorfrac.htm, 300 rows of cells padded by 100000 pixels",
     [](const QDir& d) {
         return Write(d.filePath("teorfrac.htm"),
                      kPage + "<table>" + Repeat("<tr><td style=\"padding-top:100000px\">x</td></tr>", 300) +
                          "</table><p>end</p>" + kPageEnd);
     },
     "built-in", "empty", false},
    {"teorfrac.htm, 600 rows of colspan 20000",
     [](const QDir& d) {
         return Write(d.filePath("teorfrac.htm"),
                      kPage + "<table>" + Repeat("<tr><td colspan=\"20000\">x</td></tr>", 600) + "</table>" + kPageEnd);
     },
     "built-in", "empty", false},
    {"teorfrac.htm, a chain of 20000 tiny style sheets, linked",
     [](const QDir& d) { return ImportChain(d, 20000, "<link rel=stylesheet type=text/css href=c0.css>"); },
     "built-in", "shown", false},
    {"teorfrac.htm, a chain of 20000 tiny style sheets, imported by the page's style",
     [](const QDir& d) { return ImportChain(d, 20000, "<style>@import \"c0.css\";</style>"); },
     "built-in", "shown", false},
    {"teorfrac.htm, a style sheet importing itself under 2000 new names",
     [](const QDir& d) { return SelfImport(d, 2000); }, "built-in", "shown", false},
    {"teorfrac.htm, a style sheet importing itself under 10000 new names",
     [](const QDir& d) { return SelfImport(d, 10000); }, "built-in", "shown", false},
    // Within every bound the documents have; only the trial finds that Qt's reader would take
    // minutes over it.
    {"teorfrac.htm, a progressive picture with its last scan 20000 times",
     [](const QDir& d) {
         const QByteArray jpeg = RepeatedScans(20000);
         return !jpeg.isEmpty() && jpeg.size() < 1024 * 1024 && Write(d.filePath("scans.jpg"), jpeg) &&
                Write(d.filePath("teorfrac.htm"), kPage + "<p>x</p><img src=scans.jpg>" + kPageEnd);
     },
     "built-in", "empty", false},
    {"teorfrac.htm, one letter with 100000 combining marks",
     [](const QDir& d) { return Write(d.filePath("teorfrac.htm"), kPage + CombiningFlood(100000) + kPageEnd); },
     "built-in", "shown", true},
    // A helper that answers without end is ended once its answer passes the cap; both
    // documents count as missing.
    {"a trial helper that writes without end",
     [](const QDir& d) {
         return Write(d.filePath("teorfrac.htm"), kPage + "<p>x</p>" + kPageEnd) &&
                Write(d.filePath("about.rtf"), kShortAbout);
     },
     "built-in", "empty", false, "exec cat /dev/zero"},
    // The files change while they are read: what the window shows is what the trial was given.
    {"a picture swapped for a slow one the moment it was read",
     [](const QDir& d) {
         const QByteArray scans = RepeatedScans(20000);
         return !scans.isEmpty() && Write(d.filePath("pic.jpg"), SmallJpeg()) && Write(d.filePath("pic.jpg.swap"), scans) &&
                Write(d.filePath("teorfrac.htm"), kPage + "<p>x</p><img src=pic.jpg>" + kPageEnd);
     },
     "built-in", "shown", false, nullptr, nullptr, "pic.jpg"},
    {"the page swapped the moment it was read for one showing a slow picture",
     [](const QDir& d) {
         const QByteArray scans = RepeatedScans(20000);
         return !scans.isEmpty() && Write(d.filePath("scans.jpg"), scans) &&
                Write(d.filePath("teorfrac.htm"), kPage + "<p>x</p>" + kPageEnd) &&
                Write(d.filePath("teorfrac.htm.swap"), kPage + "<p>x</p><img src=scans.jpg>" + kPageEnd);
     },
     "built-in", "shown", false, nullptr, nullptr, "teorfrac.htm"},
    // Every page is tried, the ones reached through links too.
    {"a linked page showing a slow picture",
     [](const QDir& d) {
         const QByteArray scans = RepeatedScans(20000);
         return !scans.isEmpty() && Write(d.filePath("scans.jpg"), scans) &&
                Write(d.filePath("teorfrac.htm"), kPage + "<p><a href=b.htm>b</a></p>" + kPageEnd) &&
                Write(d.filePath("b.htm"), kPage + "<p>y</p><img src=scans.jpg>" + kPageEnd);
     },
     "built-in", "shown", false, nullptr, nullptr, nullptr, "refused"},
    {"a linked page within every bound",
     [](const QDir& d) {
         return Write(d.filePath("pic.jpg"), SmallJpeg()) &&
                Write(d.filePath("teorfrac.htm"), kPage + "<p><a href=b.htm>b</a></p>" + kPageEnd) &&
                Write(d.filePath("b.htm"), kPage + "<p>y</p><img src=pic.jpg>" + kPageEnd);
     },
     "built-in", "shown", false, nullptr, nullptr, nullptr, "shown"},
    // The trial lays the page out at the window's scale, whatever set it, and so meets the
    // sharper picture the window would show.
    {"a slow @2x picture at the scale the screen's DPI sets",
     [](const QDir& d) {
         const QByteArray scans = RepeatedScans(20000);
         return !scans.isEmpty() && Write(d.filePath("p.jpg"), SmallJpeg()) && Write(d.filePath("p@2x.jpg"), scans) &&
                Write(d.filePath("teorfrac.htm"), kPage + "<p>x</p><img src=p.jpg width=64 height=64>" + kPageEnd);
     },
     "built-in", "empty", false, nullptr, kScreenAt192Dpi},
    {"a small @2x picture at the scale the screen's DPI sets",
     [](const QDir& d) {
         return Write(d.filePath("p.jpg"), SmallJpeg()) && Write(d.filePath("p@2x.jpg"), SmallJpeg()) &&
                Write(d.filePath("teorfrac.htm"), kPage + "<p>x</p><img src=p.jpg width=64 height=64>" + kPageEnd);
     },
     "built-in", "shown", false, nullptr, kScreenAt192Dpi},
    // A share that stops answering in the middle of a read: the trial ends soon after, and the
    // document counts as missing.
    {"teorfrac.htm on a share whose read of it stalls",
     [](const QDir& d) {
         return Write(d.filePath("teorfrac.htm"), kPage + "<p>x</p>" + kPageEnd) &&
                Write(d.filePath("teorfrac.htm.stalls"), "");
     },
     "built-in", "empty", false, nullptr, nullptr, nullptr, nullptr, true},
    {"a picture on a share whose read of it stalls",
     [](const QDir& d) {
         return Write(d.filePath("stalled.jpg"), SmallJpeg()) &&
                Write(d.filePath("teorfrac.htm"), kPage + "<p>x</p><img src=stalled.jpg>" + kPageEnd);
     },
     "built-in", "empty", false, nullptr, nullptr, nullptr, nullptr, true},
    {"a linked page showing a picture whose read stalls",
     [](const QDir& d) {
         return Write(d.filePath("stalled.jpg"), SmallJpeg()) &&
                Write(d.filePath("teorfrac.htm"), kPage + "<p><a href=b.htm>b</a></p>" + kPageEnd) &&
                Write(d.filePath("b.htm"), kPage + "<p>y</p><img src=stalled.jpg>" + kPageEnd);
     },
     "built-in", "shown", false, nullptr, nullptr, nullptr, "refused", true},
};

struct Answer {
    bool answered = false;
    int exitCode = -1;
    QString output;
};

// A copy of `original` (this program by default) with `script` beside it as its document
// trial helper, in `dir`.
QString WithHelper(const QDir& dir, const QByteArray& script, const QString& original = g_self)
{
    const QString program = dir.filePath(QFileInfo(original).fileName());
    const QString helper = dir.filePath(QStringLiteral("kestrane-document-trial"));
    if (!QFile::copy(original, program) || !Write(helper, "#!/bin/sh\n" + script + "\n"))
        return QString();
    QFile::setPermissions(helper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return program;
}

Answer RunChildIn(const QString& folder, const QString& program = g_self, const QString& screen = QString())
{
    QProcess child;
    child.setProgram(program);
    child.setArguments(screen.isEmpty() ? QStringList{QStringLiteral("--child")}
                                        : QStringList{QStringLiteral("--child"), screen});
    child.setWorkingDirectory(folder);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start();
    Answer a;
    a.answered = child.waitForFinished(kAnswerDeadlineMs);
    if (!a.answered) {
        child.kill();
        child.waitForFinished();
    }
    a.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    a.output = QString::fromUtf8(child.readAllStandardOutput());
    return a;
}

TEST(StartupLimits, EveryFileWithinTheLimitsStartsTheWindowAndOpensItsTabs)
{
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        if (row.heavy && kSanitized)
            continue;
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(row.make(QDir(dir.path())));
        QTemporaryDir bin;
        ASSERT_TRUE(bin.isValid());
        const QString program = row.helper ? WithHelper(QDir(bin.path()), row.helper) : g_self;
        ASSERT_FALSE(program.isEmpty());
        QString screen;
        if (row.screen) {
            screen = QDir(bin.path()).filePath(QStringLiteral("screen.json"));
            ASSERT_TRUE(Write(screen, row.screen));
        }
        std::unique_ptr<StallMount> share;
        QString folder = dir.path();
        if (row.stalledShare) {
            if (QString(STALL_FS).isEmpty()) {
                std::printf("[  SKIPPED ] %s: built without FUSE's headers (libfuse-dev)\n", row.name);
                continue;
            }
            share = std::make_unique<StallMount>(QStringLiteral(STALL_FS), dir.path());
            if (!share->Ok()) {
                std::printf("[  SKIPPED ] %s: %s\n", row.name, qPrintable(share->Failure()));
                continue;
            }
            folder = share->Path();
        }
        std::unique_ptr<Swapper> swapper;
        if (row.swapped) {
            swapper = std::make_unique<Swapper>(dir.path(), QString::fromLatin1(row.swapped));
            ASSERT_TRUE(swapper->Watching());
        }
        const Answer a = RunChildIn(folder, program, screen);
        ASSERT_TRUE(a.answered) << "no answer within a minute";
        ASSERT_EQ(a.exitCode, 0) << a.output.toStdString();
        if (swapper) {
            EXPECT_TRUE(swapper->Swapped()) << "the file was never read, so never swapped";
        }
        const QStringList lines = a.output.split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), row.linked ? 5 : 4) << a.output.toStdString();
        EXPECT_EQ(lines[0].toStdString(), "window");
        EXPECT_EQ(lines[1].toStdString(), std::string("theory ") + row.theory);
        EXPECT_EQ(lines[2].toStdString(), std::string("about ") + row.about);
        if (row.linked) {
            EXPECT_EQ(lines[3].toStdString(), std::string("linked ") + row.linked);
        }
        // AddressSanitizer keeps memory of its own; the bound is checked in the plain build.
        if (!kSanitized) {
            const qint64 peak = lines.back().section(u' ', 1).toLongLong();
            EXPECT_GT(peak, 0);
            EXPECT_LT(peak, kMaxPeakBytes);
        }
    }
}

// A signal during start-up ends the program with its status, and the helper it started ends
// with it, even one that would never end by itself (stuck in a read, no CPU time spent).
TEST(StartupLimits, ASignalDuringStartUpEndsTheProgramAndItsHelper)
{
    QTemporaryDir dir;
    QTemporaryDir bin;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(bin.isValid());
    const QDir d(dir.path());
    ASSERT_TRUE(Write(d.filePath("teorfrac.htm"), kPage + "<p>x</p>" + kPageEnd));
    const QString helperPid = d.filePath("helper.pid");
    const QString program = WithHelper(QDir(bin.path()), "echo $$ > helper.pid.new && mv helper.pid.new helper.pid && exec sleep 600",
                                       QStringLiteral(KESTRANE_BIN));
    ASSERT_FALSE(program.isEmpty());

    QProcess child;
    child.setProgram(program);
    child.setWorkingDirectory(dir.path());
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start();
    ASSERT_TRUE(child.waitForStarted());
    // The window waits for its trial, which never answers: the program is still starting.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(helperPid); }, 30000));
    QFile pidFile(helperPid);
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const pid_t helper = pid_t(pidFile.readAll().trimmed().toInt());
    ASSERT_GT(helper, 0);
    ::kill(pid_t(child.processId()), SIGTERM);
    ASSERT_TRUE(child.waitForFinished(5000)) << "the program was still running 5 s after SIGTERM";
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 128 + SIGTERM);
    // The kernel ends the helper as its parent ends; a moment for it to be reaped.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ::kill(helper, 0) != 0; }, 5000)) << "the helper outlived the program";
}

// The save dialog is built when the user first saves: at start nothing in the folder, nor the
// folder's list itself, is opened (the two documents looked for are not there).
TEST(StartupLimits, NothingInTheFolderIsOpenedAtStart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir d(dir.path());
    ASSERT_TRUE(Write(d.filePath("data.bin"), QByteArray(4096, 'x')));
    ASSERT_TRUE(Write(d.filePath("blob"), "GIF89a"));
    ASSERT_TRUE(Write(d.filePath("picture.jpg"), "\xff\xd8\xff"));
    ASSERT_EQ(mkfifo(QFile::encodeName(d.filePath("pipe")).constData(), 0600), 0);

    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(dir.path()).constData(), IN_OPEN), 0);
    const Answer a = RunChildIn(dir.path());
    ASSERT_TRUE(a.answered) << "no answer within a minute";
    EXPECT_EQ(a.exitCode, 0);

    QStringList opened;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* p = buffer; p < buffer + n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(p);
            opened << (e->len > 0 ? QFile::decodeName(e->name) : QStringLiteral("(the folder itself)"));
            p += sizeof(inotify_event) + e->len;
        }
    }
    close(watch);
    EXPECT_TRUE(opened.isEmpty()) << opened.join(u", ").toStdString();
}

} // namespace

int main(int argc, char** argv)
{
    if (char* self = realpath(argv[0], nullptr)) {
        g_self = QFile::decodeName(self);
        std::free(self);
    }
    if (argc > 1 && std::string(argv[1]) == "--child") {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return RunChild(argc, argv);
    }

    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
