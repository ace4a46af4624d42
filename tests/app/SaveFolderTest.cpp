/*
 * Checks which folder the save dialog opens in, the first time and after the user has moved
 * elsewhere. ScratchHome redirects the environment, then the test makes its folders and, for some
 * cases, the table of user folders, and only after that is the dialog or the main window built,
 * because the choice of folder rests on all of these. Steps played by ModalDriver read the folder
 * from the open dialog, and paths are compared in canonical form.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>

#include "app/Unit1.h"
#include "tests/support/FakeDisplay.h"
#include "tests/support/ModalDriver.h"
#include "toolkit/SavePictureDialog.h"

namespace {

// Points HOME and XDG_CONFIG_HOME into a scratch folder for one test and puts them back after.
class ScratchHome {
public:
    ScratchHome()
    {
        // Both old values are taken before either variable is overwritten. Whether a variable was
        // set is kept apart, since qgetenv gives an empty array for an unset variable as well as
        // for an empty one.
        for (const char* name : kNames)
            saved_.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        home_ = QDir(tmp_.path()).filePath("home");
        config_ = QDir(tmp_.path()).filePath("config");
        // Both folders must really exist: WriteUserDirs opens a file in one, which does not create
        // missing folders, and Canonical yields nothing for a missing path.
        QDir().mkpath(home_);
        QDir().mkpath(config_);
        qputenv("HOME", QFile::encodeName(home_));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_));
    }
    ~ScratchHome()
    {
        for (const Saved& s : saved_) {
            // A variable that was not set is removed again rather than left behind as an empty
            // one. This runs before tmp_ is destroyed, so the variables no longer point into the
            // folder when it is deleted.
            if (s.set)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }
    // Fatal assertions cannot be used in a constructor, so the test has to ask here before it
    // relies on the folders.
    bool Ok() const { return tmp_.isValid(); }
    const QString& Home() const { return home_; }
    // An empty sub stands for the home folder itself, as in the rows that expect "home/".
    QString InHome(const QString& sub) const { return sub.isEmpty() ? home_ : QDir(home_).filePath(sub); }
    QString Root() const { return tmp_.path(); }
    // Gives a path next to the scratch home, not below it.
    QString Outside(const QString& sub) const { return QDir(tmp_.path()).filePath(sub); }

    // The desktop's table of user folders, as xdg-user-dirs writes it.
    void WriteUserDirs(const QByteArray& text) const
    {
        QFile f(QDir(config_).filePath("user-dirs.dirs"));
        // A failure here leaves only this function; the calling test goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is closed, and its text flushed, when f goes out of scope, so the table is
        // complete before a dialog is built.
        f.write("# written by the test\n" + text);
    }

private:
    static constexpr const char* kNames[] = {"HOME", "XDG_CONFIG_HOME"};
    struct Saved {
        const char* name;
        bool set;
        QByteArray value;
    };
    QTemporaryDir tmp_;
    QString home_, config_;
    std::vector<Saved> saved_;
};

// Resolves symbolic links, so a temporary folder reached through one still compares equal. A path
// that does not exist gives an empty string, so the expected folder has to be made first.
QString Canonical(const QString& path) { return QFileInfo(path).canonicalFilePath(); }

TEST(SaveFolder, FirstOpeningShowsThePicturesFolderOrHome)
{
    struct Case {
        const char* what;
        const char* userDirs;          // nullptr: the desktop wrote no user-dirs.dirs
        QStringList homeFolders;       // made in the scratch home
        QStringList outsideFolders;    // made beside it
        QString expected;              // "home/..." or "outside/..."
    };
    // The first row makes both Bilder and Pictures, so the folder named in the table must win over
    // ~/Pictures. The third names a folder that is not there and has no Pictures either, which
    // leaves home.
    const Case cases[] = {
        {"the desktop's pictures folder", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", {"Bilder", "Pictures"}, {},
         "home/Bilder"},
        {"an absolute pictures folder", "XDG_PICTURES_DIR=\"@OUT@/shots\"\n", {"Pictures"}, {"shots"},
         "outside/shots"},
        {"the named folder is gone", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", {}, {}, "home/"},
        {"no table, ~/Pictures present", nullptr, {"Pictures"}, {}, "home/Pictures"},
        {"no table, no ~/Pictures", nullptr, {}, {}, "home/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each row, so folders and tables from earlier rows cannot influence this
        // one.
        ScratchHome home;
        ASSERT_TRUE(home.Ok());
        for (const QString& sub : c.homeFolders)
            ASSERT_TRUE(QDir().mkpath(home.InHome(sub)));
        for (const QString& sub : c.outsideFolders)
            ASSERT_TRUE(QDir().mkpath(home.Outside(sub)));
        if (c.userDirs != nullptr) {
            QByteArray text(c.userDirs);
            // The scratch path is known only at run time, so the table carries a marker:
            // "@OUT@/shots" becomes the shots folder under Root(). "$HOME" is left as it stands
            // for the reader of the table to expand.
            text.replace("@OUT@", QFile::encodeName(home.Root()));
            home.WriteUserDirs(text);
        }
        // The prefix picks the base and is cut off, 5 characters for "home/" and 8 for "outside/":
        // "outside/shots" leaves "shots".
        const QString expected = c.expected.startsWith("home/") ? home.InHome(c.expected.mid(5))
                                                                 : home.Outside(c.expected.mid(8));

        SavePictureDialog dialog(nullptr);
        dialog.SetFileName("Mandel");
        ModalDriver driver;
        QString shown;
        driver.Run({[&](QWidget* w) {
                        shown = static_cast<QFileDialog*>(w)->directory().absolutePath();
                        Cancel()(w);
                    }},
                   [&] { dialog.Execute(); });
        EXPECT_TRUE(driver.AllStepsTaken());
        EXPECT_EQ(Canonical(shown), Canonical(expected));
    }
}

// Both Save buttons share one dialog: it opens in the pictures folder, and once the user
// has gone elsewhere, every later opening starts there, whichever picture is saved.
TEST(SaveFolder, LaterOpeningsKeepTheFolderLastUsed)
{
    ScratchHome home;
    ASSERT_TRUE(home.Ok());
    ASSERT_TRUE(QDir().mkpath(home.InHome("Pictures")));
    const QString other = home.Outside("elsewhere");
    ASSERT_TRUE(QDir().mkpath(other));

    // Declared before form, so the display is still there when the window is destroyed.
    FakeDisplay display(QSize(800, 600));
    TForm1::Create(display);
    // Create leaves the new window in the global Form1; from here on form owns it.
    std::unique_ptr<TForm1> form(Form1);
    form->show();

    ModalDriver driver;
    const auto openedIn = [](QString* dir) {
        return [dir](QWidget* w) { *dir = static_cast<QFileDialog*>(w)->directory().absolutePath(); };
    };
    // The user types a folder, which the dialog goes into, then a name.
    const auto goThenSave = [](const QString& folder, const QString& name) {
        // Folder and name are captured by value, so the step does not depend on how long the
        // arguments live.
        return [folder, name](QWidget* w) {
            auto* edit = w->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QPushButton* save = ButtonWithRole(w, QDialogButtonBox::AcceptRole);
            edit->setText(folder);
            // With a folder typed, this click goes into it and the dialog stays open; the name
            // typed next is then saved there.
            QTest::mouseClick(save, Qt::LeftButton);
            TypeAndSave(name)(w);
        };
    };
    QString first, second, third;
    driver.Run({[&](QWidget* w) {
                    openedIn(&first)(w);
                    goThenSave(other, "m")(w);
                }},
               [&] { QTest::mouseClick(form->Button4, Qt::LeftButton); });
    // Opened from the other button and cancelled, so the third opening also shows that a cancel
    // does not lose the folder.
    driver.Run({[&](QWidget* w) {
                    openedIn(&second)(w);
                    Cancel()(w);
                }},
               [&] { QTest::mouseClick(form->Button5, Qt::LeftButton); });
    driver.Run({[&](QWidget* w) {
                    openedIn(&third)(w);
                    TypeAndSave("j")(w);
                }},
               [&] { QTest::mouseClick(form->Button5, Qt::LeftButton); });
    EXPECT_TRUE(driver.AllStepsTaken());
    EXPECT_TRUE(driver.unexpected.isEmpty()) << driver.unexpected.join("; ").toStdString();

    EXPECT_EQ(Canonical(first), Canonical(home.InHome("Pictures")));
    EXPECT_EQ(Canonical(second), Canonical(other));
    EXPECT_EQ(Canonical(third), Canonical(other));
    // entryList sorts by name, so j.jpg comes first although m.jpg was saved before it.
    EXPECT_EQ(QDir(other).entryList(QDir::Files), (QStringList{"j.jpg", "m.jpg"}));
    EXPECT_TRUE(QDir(home.InHome("Pictures")).isEmpty());

    // Once the window is destroyed the global would still hold its address, so it is cleared for
    // whatever test runs next.
    form.reset();
    Form1 = nullptr;
}

} // namespace
