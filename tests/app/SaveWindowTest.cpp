#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <vector>

#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include "app/Unit1.h"
#include "tests/support/CraftedPictures.h"
#include "tests/support/FakeDisplay.h"
#include "tests/support/JpegReference.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/StallMount.h"
#include "toolkit/OrbitLayer.h"
#include "toolkit/PictureSurface.h"
#include "toolkit/SavePictureDialog.h"

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The started window, both pictures rendered, its save dialog looking at a fresh folder: the
// desktop's pictures folder, where the dialog (built at the first save) opens.
class SaveWindow : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.isValid());
        ASSERT_TRUE(config_.isValid());
        savedConfig_ = qgetenv("XDG_CONFIG_HOME");
        hadConfig_ = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        QFile dirs(QDir(config_.path()).filePath("user-dirs.dirs"));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_PICTURES_DIR=\"" + QFile::encodeName(tmp_.path()) + "\"\n");
        dirs.close();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_.path()));
        display_ = std::make_unique<FakeDisplay>(QSize(800, 600));
        TForm1::Create(*display_);
        form_.reset(Form1);
        form_->show();
    }
    void TearDown() override
    {
        form_.reset();
        Form1 = nullptr;
        if (hadConfig_)
            qputenv("XDG_CONFIG_HOME", savedConfig_);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    QString At(const QString& name) const { return QDir(tmp_.path()).filePath(name); }
    QStringList Files() const { return QDir(tmp_.path()).entryList(QDir::Files | QDir::Hidden); }

    // Clicks `button` and plays `steps` in the windows that open.
    void Click(QPushButton* button, std::deque<ModalDriver::Step> steps)
    {
        driver_.Run(std::move(steps), [&] { QTest::mouseClick(button, Qt::LeftButton); });
        EXPECT_TRUE(driver_.AllStepsTaken());
        EXPECT_TRUE(driver_.unexpected.isEmpty()) << driver_.unexpected.join("; ").toStdString();
        driver_.unexpected.clear();
    }

    struct Picture {
        const char* name;
        QPushButton* TForm1::*save;
        PictureSurface* TForm1::*image;
        const char* initialName;
        QPushButton* TForm1::*arm;  // the button that arms the nine-cell grid on it
    };
    static constexpr Picture kPictures[] = {
        {"Mandelbrot", &TForm1::Button4, &TForm1::Image1, "Mandel", &TForm1::Button2},
        {"Julia", &TForm1::Button5, &TForm1::Image2, "Jull", &TForm1::Button3},
    };

    // What the file at `path` must hold: the surface as it stands, encoded.
    void ExpectSavedSurface(const QString& path, PictureSurface* image)
    {
        const QImage surface = image->Bitmap24();
        EXPECT_EQ(surface.size(), image->size());
        const QByteArray saved = ReadAll(path);
        EXPECT_EQ(saved, jpegref::Encode(surface));
        const jpegref::Decoded d = jpegref::Decode(saved);
        ASSERT_TRUE(d.valid);
        EXPECT_EQ(QSize(d.width, d.height), image->size());
    }

    QTemporaryDir tmp_;
    QTemporaryDir config_;
    QByteArray savedConfig_;
    bool hadConfig_ = false;
    std::unique_ptr<FakeDisplay> display_;
    std::unique_ptr<TForm1> form_;
    ModalDriver driver_;
};

TEST_F(SaveWindow, EachSaveButtonOffersItsNameEveryTimeAndSavesItsPicture)
{
    for (const Picture& p : kPictures) {
        SCOPED_TRACE(p.name);
        TForm1& f = *form_;
        DialogView first, second;
        Click(f.*p.save, {TypeAndSave(QStringLiteral("%1-first").arg(p.name), &first)});
        Click(f.*p.save, {TypeAndSave(QStringLiteral("%1-second.bmp").arg(p.name), &second)});
        EXPECT_EQ(first.name, p.initialName);
        EXPECT_EQ(second.name, p.initialName);
        EXPECT_EQ(first.filter, "JPEG Image File (*.jpg)");
        // No extension typed: ".jpg" added. ".bmp" typed: that name, JPEG inside.
        ExpectSavedSurface(At(QStringLiteral("%1-first.jpg").arg(p.name)), f.*p.image);
        ExpectSavedSurface(At(QStringLiteral("%1-second.bmp").arg(p.name)), f.*p.image);
    }
    EXPECT_EQ(Files().size(), 4);
}

TEST_F(SaveWindow, CancelWritesNothingAndChangesNothing)
{
    TForm1& f = *form_;
    const QImage mandel = f.Image1->Bitmap24();
    const QImage julia = f.Image2->Bitmap24();
    const kestrane::ExplorerState before = f.State();
    for (const Picture& p : kPictures) {
        SCOPED_TRACE(p.name);
        Click(f.*p.save, {Cancel()});
    }
    EXPECT_TRUE(Files().isEmpty());
    EXPECT_EQ(f.Image1->Bitmap24(), mandel);
    EXPECT_EQ(f.Image2->Bitmap24(), julia);
    const kestrane::ExplorerState& after = f.State();
    EXPECT_EQ(after.ManWindow().ReMin, before.ManWindow().ReMin);
    EXPECT_EQ(after.JulWindow().ReMax, before.JulWindow().ReMax);
    EXPECT_EQ(after.CRe, before.CRe);
    EXPECT_EQ(after.CIm, before.CIm);
    EXPECT_EQ(after.ApplyZoom, before.ApplyZoom);
    EXPECT_EQ(after.ManZoomMode, before.ManZoomMode);
    EXPECT_EQ(after.JulZoomMode, before.JulZoomMode);
}

TEST_F(SaveWindow, ReplacesAnExistingFileWithoutAsking)
{
    QFile old(At("old.jpg"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older picture, longer than nothing");
    old.close();
    Click(form_->Button4, {TypeAndSave("old.jpg")});  // a question would be `unexpected`
    ExpectSavedSurface(At("old.jpg"), form_->Image1);
    EXPECT_EQ(Files(), QStringList{"old.jpg"});
}

TEST_F(SaveWindow, AnArmedGridIsPartOfTheSavedPicture)
{
    for (const Picture& p : kPictures) {
        SCOPED_TRACE(p.name);
        TForm1& f = *form_;
        PictureSurface* image = f.*p.image;
        const auto whiteColumn = [](const QImage& img) {
            for (int x = 1; x < img.width() - 1; ++x) {
                bool white = true;
                for (int y = 0; y < img.height() && white; ++y)
                    white = img.pixel(x, y) == qRgb(255, 255, 255);
                if (white)
                    return x;
            }
            return -1;
        };
        const QImage plain = image->Bitmap24();
        ASSERT_EQ(whiteColumn(plain), -1) << "a grid before arming";
        QTest::mouseClick(f.*p.arm, Qt::LeftButton);
        const QImage armed = image->Bitmap24();
        const int x = whiteColumn(armed);
        ASSERT_GT(x, 0) << "no grid after arming";

        const QString path = At(QStringLiteral("%1-grid.jpg").arg(p.name));
        Click(f.*p.save, {TypeAndSave(path)});
        ExpectSavedSurface(path, image);
        const jpegref::Decoded d = jpegref::Decode(ReadAll(path));
        ASSERT_TRUE(d.valid);
        // Down the grid line, the decoded file is near the white line, not the picture under it.
        long toArmed = 0, toPlain = 0;
        for (int y = 0; y < d.height; ++y)
            for (const int shift : {0, 8, 16}) {
                const auto channel = [shift](QRgb c) { return static_cast<int>((c >> shift) & 0xFF); };
                toArmed += std::abs(channel(d.At(x, y)) - channel(armed.pixel(x, y)));
                toPlain += std::abs(channel(d.At(x, y)) - channel(plain.pixel(x, y)));
            }
        EXPECT_LT(toArmed * 3, toPlain) << "column " << x;
    }
}

// A failed save ends with the message and nothing written; the next save works.
TEST_F(SaveWindow, FailuresAreShownAndLeaveTheFilesAsTheyWere)
{
    QFile plain(At("plain.txt"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("plain");
    plain.close();
    QFile old(At("old.jpg"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("older picture");
    old.close();

    struct Case {
        const char* name;
        QString typed;
        QString message;
        rlim_t sizeLimit;  // 0: none; otherwise a file-size limit that stops the write
    };
    const Case cases[] = {
        {"missing folder", At("missing/pic.jpg"), "Cannot create file " + At("missing/pic.jpg"), 0},
        {"a file as the folder", At("plain.txt/pic.jpg"), "Cannot create file " + At("plain.txt/pic.jpg"), 0},
        {"disk full while replacing", At("old.jpg"), "Cannot write file " + At("old.jpg"), 4096},
        {"disk full on a new file", At("new"), "Cannot write file " + At("new.jpg"), 4096},
        // Names the folder cannot take: more than 255 bytes, in ASCII and in Cyrillic (two bytes
        // a letter, so fewer than 255 characters).
        {"a name too long", At(QString(300, u'n') + ".jpg"), "Cannot create file " + At(QString(300, u'n') + ".jpg"), 0},
        {"a Cyrillic name too long", At(QString(200, u'ж') + ".jpg"), "Cannot create file " + At(QString(200, u'ж') + ".jpg"), 0},
    };
    const auto contents = [&] {
        QStringList all;
        for (const QString& name : Files())
            all << name + "=" + QString::fromLatin1(ReadAll(At(name)).toHex());
        return all;
    };
    const QStringList before = contents();
    ASSERT_GT(jpegref::Encode(form_->Image1->Bitmap24()).size(), 4096);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (c.sizeLimit != 0) {
            const rlimit limit{c.sizeLimit, saved.rlim_max};
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        }
        QString shown;
        Click(form_->Button4, {TypeAndSave(c.typed), Acknowledge(&shown)});
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        EXPECT_EQ(shown, c.message);
        EXPECT_EQ(contents(), before);
    }

    // The program goes on.
    Click(form_->Button4, {TypeAndSave("after")});
    ExpectSavedSurface(At("after.jpg"), form_->Image1);
}

// The window's dialog takes its previews from the trial helper: a picture that Qt's reader
// would decode for minutes shows none, and the dialog goes on at once; an ordinary one shows.
TEST_F(SaveWindow, PreviewOfAPictureTooCostlyToDecodeIsNone)
{
    QImage wide(300, 100, QImage::Format_RGB32);
    wide.fill(qRgb(20, 40, 230));
    // Named as the dialog's filter at opening lists them.
    ASSERT_TRUE(wide.save(At("wide.jpg"), "JPEG"));
    const QByteArray scans = RepeatedScans(20000);
    ASSERT_FALSE(scans.isEmpty());
    QFile crafted(At("scans.jpg"));
    ASSERT_TRUE(crafted.open(QIODevice::WriteOnly));
    ASSERT_EQ(crafted.write(scans), scans.size());
    crafted.close();

    bool listed = true;
    bool widePreview = false;
    bool scansPreview = true;
    Click(form_->Button4, {[&](QWidget* w) {
              auto* model = w->findChild<QFileSystemModel*>();
              auto* list = w->findChild<QListView*>("listView");
              auto* preview = static_cast<SavePictureDialog*>(w)->Preview();
              const auto clickOn = [&](const QString& path) {
                  // The folder is read in the background; wait until the row is there.
                  listed = QTest::qWaitFor([&] {
                      return model->index(path).isValid() && !list->visualRect(model->index(path)).isEmpty();
                  }) && listed;
                  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(model->index(path)).center());
                  // The preview is made in the background; wait for the helper's answer.
                  auto* dialog = static_cast<SavePictureDialog*>(w);
                  listed = QTest::qWaitFor([&] { return !dialog->PreviewPending(); }, 30000) && listed;
                  return !preview->pixmap().isNull();
              };
              widePreview = clickOn(At("wide.jpg"));
              scansPreview = clickOn(At("scans.jpg"));
              Cancel()(w);
          }});
    ASSERT_TRUE(listed);
    EXPECT_TRUE(widePreview);
    EXPECT_FALSE(scansPreview);
}

// The dialog never waits for the helper: a selection returns while its preview is still being
// made, a preview that comes after another file was selected is dropped, and a file whose
// preview failed is not tried again while the dialog is open.
TEST_F(SaveWindow, PreviewsAreMadeInTheBackground)
{
    QImage wide(300, 100, QImage::Format_RGB32);
    wide.fill(qRgb(20, 40, 230));
    ASSERT_TRUE(wide.save(At("wide.jpg"), "JPEG"));
    const QByteArray scans = RepeatedScans(20000);
    ASSERT_FALSE(scans.isEmpty());
    QFile crafted(At("scans.jpg"));
    ASSERT_TRUE(crafted.open(QIODevice::WriteOnly));
    ASSERT_EQ(crafted.write(scans), scans.size());
    crafted.close();

    struct Step {
        const char* file;
        bool waitForAnswer;
        bool pendingAfterClick; // the click returned before the helper answered
        bool shown;             // after the answer, or right after the click
        QSize size;
    };
    const Step steps[] = {
        {"scans.jpg", false, true, false, {}},        // left before its answer
        {"wide.jpg", true, true, true, {192, 64}},    // shows its own, not the one left behind
        {"scans.jpg", true, true, false, {}},         // tried to its end: fails
        {"wide.jpg", true, true, true, {192, 64}},
        {"scans.jpg", false, false, false, {}},       // failed before: not tried again
    };
    struct Seen {
        bool listed = false;
        bool pending = false;
        bool answered = false;
        QSize shown;
    };
    std::vector<Seen> seen(std::size(steps));
    Click(form_->Button4, {[&](QWidget* w) {
              auto* model = w->findChild<QFileSystemModel*>();
              auto* list = w->findChild<QListView*>("listView");
              auto* dialog = static_cast<SavePictureDialog*>(w);
              for (std::size_t i = 0; i < std::size(steps); ++i) {
                  const QString path = At(steps[i].file);
                  seen[i].listed = QTest::qWaitFor([&] {
                      return model->index(path).isValid() && !list->visualRect(model->index(path)).isEmpty();
                  });
                  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(model->index(path)).center());
                  seen[i].pending = dialog->PreviewPending();
                  if (steps[i].waitForAnswer)
                      seen[i].answered = QTest::qWaitFor([&] { return !dialog->PreviewPending(); }, 30000);
                  seen[i].shown = dialog->Preview()->pixmap().size();
              }
              Cancel()(w);
          }});
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(testing::Message() << "step " << i << ", " << steps[i].file);
        ASSERT_TRUE(seen[i].listed);
        EXPECT_EQ(seen[i].pending, steps[i].pendingAfterClick);
        if (steps[i].waitForAnswer) {
            EXPECT_TRUE(seen[i].answered);
        }
        EXPECT_EQ(!seen[i].shown.isEmpty(), steps[i].shown);
        if (steps[i].shown) {
            EXPECT_EQ(seen[i].shown, steps[i].size);
        }
    }
}

// A picture on a share that stopped answering: its read never returns. The dialog answers
// at once all the same, shows the next file's preview, and once the helper for the stalled file
// has been ended at its deadline does not try that file again.
TEST_F(SaveWindow, APreviewWhoseReadStallsNeverHoldsTheDialog)
{
    QTemporaryDir backing;
    ASSERT_TRUE(backing.isValid());
    QImage wide(300, 100, QImage::Format_RGB32);
    wide.fill(qRgb(20, 40, 230));
    ASSERT_TRUE(wide.save(QDir(backing.path()).filePath("wide.jpg"), "JPEG"));
    ASSERT_TRUE(wide.save(QDir(backing.path()).filePath("stalled.jpg"), "JPEG"));
    if (QString(STALL_FS).isEmpty())
        GTEST_SKIP() << "built without FUSE's headers (libfuse-dev): no stalled share can be made";
    StallMount share(QStringLiteral(STALL_FS), backing.path());
    if (!share.Ok())
        GTEST_SKIP() << share.Failure().toStdString();

    struct Step {
        const char* file;
        bool waitForAnswer;
        bool pendingAfterClick;
        bool shown;
    };
    const Step steps[] = {
        {"stalled.jpg", false, true, false},  // the click returns while the read stalls
        {"wide.jpg", true, true, true},       // the next file's preview comes all the same
        {"stalled.jpg", true, true, false},   // waited for: ended at the helper's deadline
        {"stalled.jpg", false, false, false}, // and not tried again
    };
    struct Seen {
        bool listed = false;
        bool pending = false;
        bool answered = false;
        bool shown = false;
    };
    std::vector<Seen> seen(std::size(steps));
    Click(form_->Button4, {[&](QWidget* w) {
              auto* dialog = static_cast<SavePictureDialog*>(w);
              dialog->setDirectory(share.Path());
              auto* model = w->findChild<QFileSystemModel*>();
              auto* list = w->findChild<QListView*>("listView");
              for (std::size_t i = 0; i < std::size(steps); ++i) {
                  const QString path = QDir(share.Path()).filePath(QString::fromLatin1(steps[i].file));
                  seen[i].listed = QTest::qWaitFor([&] {
                      return model->index(path).isValid() && !list->visualRect(model->index(path)).isEmpty();
                  });
                  // Another file first, so that the click is a new selection.
                  if (i == 3) {
                      const QString other = QDir(share.Path()).filePath(QStringLiteral("wide.jpg"));
                      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(model->index(other)).center());
                      seen[i].answered = QTest::qWaitFor([&] { return !dialog->PreviewPending(); }, 30000);
                  }
                  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(model->index(path)).center());
                  seen[i].pending = dialog->PreviewPending();
                  // The stalled read ends at the helper's deadline: 4 s, eight times that in the
                  // sanitizer build.
                  if (steps[i].waitForAnswer)
                      seen[i].answered = QTest::qWaitFor([&] { return !dialog->PreviewPending(); }, 90000);
                  seen[i].shown = !dialog->Preview()->pixmap().isNull();
              }
              Cancel()(w);
          }});
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(testing::Message() << "step " << i << ", " << steps[i].file);
        ASSERT_TRUE(seen[i].listed);
        EXPECT_EQ(seen[i].pending, steps[i].pendingAfterClick);
        if (steps[i].waitForAnswer) {
            EXPECT_TRUE(seen[i].answered);
        }
        EXPECT_EQ(seen[i].shown, steps[i].shown);
    }
}

} // namespace

TEST_F(SaveWindow, TheOrbitViewIsNeverPartOfASavedPicture)
{
    TForm1& f = *form_;
    const auto moveOver = [](QWidget* w, QPoint p) {
        QMouseEvent e(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    for (const Picture& p : kPictures) {
        SCOPED_TRACE(p.name);
        PictureSurface* image = f.*p.image;
        const QString off = At(QStringLiteral("%1-orbit-off.jpg").arg(p.name));
        const QString on = At(QStringLiteral("%1-orbit-on.jpg").arg(p.name));
        Click(f.*p.save, {TypeAndSave(off)});

        f.ToggleOrbitView();
        moveOver(image, {image->width() / 3, image->height() / 2});
        OrbitLayer* layer = image == f.Image1 ? f.ManOrbit : f.JulOrbit;
        ASSERT_TRUE(layer->isVisible());
        ASSERT_TRUE(layer->Showing());
        ASSERT_FALSE(layer->Path().segments.empty());
        Click(f.*p.save, {TypeAndSave(on)});
        f.ToggleOrbitView();

        const QByteArray saved = ReadAll(on);
        EXPECT_FALSE(saved.isEmpty());
        EXPECT_EQ(saved, ReadAll(off));
        ExpectSavedSurface(on, image);
    }
}
