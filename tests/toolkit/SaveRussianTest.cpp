// Run with a Russian locale in the environment (LANG and LC_ALL ru_RU.UTF-8): the parts of the
// save dialog that Qt draws itself must speak Russian too. (The message boxes' one button,
// OK, reads the same in Qt's Russian.)
#include <gtest/gtest.h>

#include <QLabel>
#include <QLocale>

#include "tests/support/ModalDriver.h"
#include "toolkit/ErrorHandler.h"
#include "toolkit/SavePictureDialog.h"

namespace {

QString Shown(const QAbstractButton* b) { return b ? b->text().remove('&') : QStringLiteral("<none>"); }

TEST(RussianDesktop, TheLocaleIsTakenFromTheEnvironment)
{
    EXPECT_EQ(QLocale().language(), QLocale::Russian);
}

TEST(RussianDesktop, SaveDialogSpeaksRussian)
{
    SavePictureDialog dialog(nullptr);
    dialog.SetFileName("Mandel");
    dialog.SetDefaultExt("jpg");
    QString save, cancel, nameLabel;
    ModalDriver driver;
    driver.Run({[&](QWidget* w) {
                    save = Shown(ButtonWithRole(w, QDialogButtonBox::AcceptRole));
                    cancel = Shown(ButtonWithRole(w, QDialogButtonBox::RejectRole));
                    if (auto* label = w->findChild<QLabel*>(QStringLiteral("fileNameLabel")))
                        nameLabel = label->text().remove('&');
                    Cancel()(w);
                }},
               [&] { dialog.Execute(); });
    EXPECT_TRUE(driver.AllStepsTaken());
    EXPECT_EQ(save, QStringLiteral("Сохранить"));
    EXPECT_EQ(cancel, QStringLiteral("Отмена"));
    EXPECT_EQ(nameLabel, QStringLiteral("Имя файла:"));
}

} // namespace

int main(int argc, char** argv)
{
    // The program's own application object, which loads Qt's translations.
    Application app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
