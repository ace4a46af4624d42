/*
 * Opens a SavePictureDialog on a scratch folder and checks what it offers, which path it returns
 * and what its preview pane shows. Each test sets the name, and where it matters the default
 * extension, then gives ModalDriver::Run the steps to play in the window and a callable that opens
 * it through Execute(). The steps store what they see in locals captured by reference, and most
 * checks follow once Run has returned.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPixmap>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include "tests/support/JpegReference.h"
#include "tests/support/ModalDriver.h"
#include "toolkit/SavePictureDialog.h"

namespace {

// Compared whole and in order with the combo's entries, and also used by index: entry 1 is
// expected at opening, entry 3 after two presses of Down.
const QStringList kFilters = {
    "All (*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf)",
    "JPEG Image File (*.jpg)",
    "JPEG Image File (*.jpeg)",
    "Bitmaps (*.bmp)",
    "Icons (*.ico)",
    "Enhanced Metafiles (*.emf)",
    "Metafiles (*.wmf)",
};

class SaveDialog : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works on a folder
        // that was not made.
        ASSERT_TRUE(tmp_.isValid());
        dialog_.setDirectory(tmp_.path());
    }
    QString At(const QString& name) const { return QDir(tmp_.path()).filePath(name); }

    // Declared before the dialog and therefore destroyed after it, so the folder exists for as
    // long as the dialog looks at it.
    QTemporaryDir tmp_;
    SavePictureDialog dialog_{nullptr};
    ModalDriver driver_;
};

TEST_F(SaveDialog, OpensWithTheCallersNameAndTheJpgFilterEachTime)
{
    // "Mandel" comes round again after "Jull", so a name already used must be offered afresh on
    // the same dialog.
    for (const QString name : {"Mandel", "Jull", "Mandel"}) {
        SCOPED_TRACE(name.toStdString());
        dialog_.SetFileName(name);
        dialog_.SetDefaultExt("jpg");
        DialogView seen;
        QString changedTo;
        // Starts as true, so the false expected below can only come from Execute().
        bool confirmed = true;
        // A different name and filter chosen last time must not carry over.
        driver_.Run({[&](QWidget* w) {
                         // The view is taken before anything is altered; the edits after it are
                         // what the next round must not find.
                         seen = Look(w);
                         w->findChild<QLineEdit*>("fileNameEdit")->setText("other.bmp");
                         auto* combo = w->findChild<QComboBox*>("fileTypeCombo");
                         // Two steps down from kFilters[1] end at kFilters[3], the bitmaps;
                         // changedTo shows that the filter really moved, without which the next
                         // round would prove nothing.
                         QTest::keyClick(combo, Qt::Key_Down);
                         QTest::keyClick(combo, Qt::Key_Down);
                         changedTo = combo->currentText();
                         Cancel()(w);
                     }},
                    [&] { confirmed = dialog_.Execute(); });
        EXPECT_TRUE(driver_.AllStepsTaken());
        EXPECT_FALSE(confirmed);
        EXPECT_EQ(seen.name, name);
        EXPECT_EQ(seen.filters, kFilters);
        EXPECT_EQ(seen.filter, kFilters[1]);
        EXPECT_EQ(changedTo, kFilters[3]);
    }
    EXPECT_TRUE(QDir(tmp_.path()).isEmpty());
}

TEST_F(SaveDialog, ReturnsTheFullPathOfTheConfirmedName)
{
    // This file has to exist before the "old.jpg" row runs, since only then could a question about
    // replacing it come up and land in driver_.unexpected.
    QFile existing(At("old.jpg"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("old");
    existing.close();

    struct Case {
        const char* typed;
        const char* expected;
    };
    const Case cases[] = {
        {"pic", "pic.jpg"},            // no extension: the default one is appended
        {"pic.bmp", "pic.bmp"},        // any other extension stays
        {"pic.jpeg", "pic.jpeg"},
        {"old.jpg", "old.jpg"},        // an existing file: no question asked
        {"Mandel", "Mandel.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Name and extension are set again for each row, so no row depends on what the one before
        // it typed.
        dialog_.SetFileName("Mandel");
        dialog_.SetDefaultExt("jpg");
        bool confirmed = false;
        driver_.Run({TypeAndSave(c.typed)}, [&] { confirmed = dialog_.Execute(); });
        EXPECT_TRUE(driver_.AllStepsTaken());
        EXPECT_TRUE(driver_.unexpected.isEmpty()) << driver_.unexpected.join("; ").toStdString();
        EXPECT_TRUE(confirmed);
        EXPECT_EQ(dialog_.FileName(), At(c.expected));
    }
    // The dialog only names the file; it writes nothing itself.
    EXPECT_EQ(QDir(tmp_.path()).entryList(QDir::Files), QStringList{"old.jpg"});
}

TEST_F(SaveDialog, PreviewShowsThePictureFileUnderTheCursor)
{
    QImage wide(300, 100, QImage::Format_RGB32);
    wide.fill(qRgb(20, 40, 230));
    QFile picture(At("wide.jpg"));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.write(jpegref::Encode(wide));
    picture.close();
    // The name ends like a picture's so that the list shows it, while the content cannot be
    // decoded.
    QFile text(At("broken.jpg"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();

    QLabel* preview = dialog_.Preview();
    ASSERT_NE(preview, nullptr);
    // indexOf gives -1 for a widget outside the layout, so this holds only if the pane is laid out
    // in the dialog itself.
    EXPECT_GE(dialog_.layout()->indexOf(preview), 0);

    // A row never reached would leave shown false, just what broken.jpg should give, so the listed
    // flags are asserted before the rest.
    struct Seen {
        bool listed = false;
        bool shown = false;
        QSize size;
        QRgb centre = 0;
    };
    Seen onPicture, onText;
    dialog_.SetFileName("Mandel");
    driver_.Run({[&](QWidget* w) {
                     auto* model = w->findChild<QFileSystemModel*>();
                     auto* list = w->findChild<QListView*>("listView");
                     const auto clickOn = [&](const QString& path, Seen& seen) {
                         // The folder is read in the background; wait until the row is there.
                         seen.listed = QTest::qWaitFor([&] { return model->index(path).isValid() &&
                                                      !list->visualRect(model->index(path)).isEmpty(); });
                         QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                           list->visualRect(model->index(path)).center());
                         // Read straight after the click with no wait, so this dialog's preview
                         // has to be in place by the time the click is handled.
                         const QPixmap shown = preview->pixmap();
                         seen.shown = !shown.isNull();
                         seen.size = shown.size();
                         // A null pixmap has no pixel to read; centre then keeps its 0.
                         if (seen.shown)
                             seen.centre = shown.toImage().pixel(shown.width() / 2, shown.height() / 2);
                     };
                     clickOn(At("wide.jpg"), onPicture);
                     // Comes after a file that did show, so an empty pane here means the earlier
                     // preview was taken away.
                     clickOn(At("broken.jpg"), onText);
                     Cancel()(w);
                 }},
                [&] { dialog_.Execute(); });
    ASSERT_TRUE(onPicture.listed);
    ASSERT_TRUE(onText.listed);
    EXPECT_TRUE(onPicture.shown);
    // 300 by 100 scaled by 0.64 gives 192 by 64.
    EXPECT_EQ(onPicture.size, QSize(192, 64));  // fitted to the pane, proportions kept
    // JPEG loses a little colour, so the three channel differences together may reach 12: (22, 38,
    // 233) against (20, 40, 230) gives 2 + 2 + 3 = 7 and passes.
    EXPECT_LE(std::abs(qRed(onPicture.centre) - 20) + std::abs(qGreen(onPicture.centre) - 40) +
                  std::abs(qBlue(onPicture.centre) - 230), 12);
    EXPECT_FALSE(onText.shown);
}

} // namespace
