// The trial a start-up document goes through before the window shows it: the helper lays the
// file out in a child process and only a file it could lay out within the limits passes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QTemporaryDir>

#include "tests/support/CraftedPictures.h"
#include "tests/support/Sanitized.h"
#include "trial/DocumentTrial.h"

namespace {

bool Write(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

TEST(DocumentTrial, OnlyWhatTheHelperLaysOutWithinItsLimitsPasses)
{
    ASSERT_TRUE(QFileInfo(DocumentTrialHelperPath()).isExecutable()) << DocumentTrialHelperPath().toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir d(dir.path());
    ASSERT_TRUE(Write(d.filePath("about.rtf"), "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs32 Hello\\par}"));
    ASSERT_TRUE(Write(d.filePath("not-rtf.rtf"), "Hello, no RTF here"));
    const QString shipped = QStringLiteral(KESTRANE_THEORY_PAGE);
    const TrialPage page{900, 600, QFont(QStringLiteral("Times New Roman"), 12, QFont::Bold)};

    struct Case {
        const char* name;
        TrialDocument document;
        QString path;
        TrialLimits limits;
        bool passes;
        bool addressSpace; // needs the address-space limit, which the sanitizer build leaves off
    };
    const Case cases[] = {
        {"the shipped theory page", TrialDocument::Theory, shipped, {}, true, false},
        {"a short About text", TrialDocument::About, d.filePath("about.rtf"), {}, true, false},
        {"an About file that is no RTF", TrialDocument::About, d.filePath("not-rtf.rtf"), {}, false, false},
        {"the shipped page in 16 MB of address space", TrialDocument::Theory, shipped, {2, 16}, false, true},
        {"a short About text in 16 MB of address space", TrialDocument::About, d.filePath("about.rtf"), {2, 16}, false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.addressSpace && kSanitized)
            continue;
        EXPECT_EQ(PassesTrial(c.document, c.path, page, c.limits), c.passes);
    }
}

// The save dialog's preview comes from the helper: a picture it decodes in time, at most the
// preview's size; none for a file that is no picture or takes the reader past the limits.
TEST(DocumentTrial, PreviewsComeFromTheHelperWithinItsLimits)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir d(dir.path());
    QImage wide(600, 200, QImage::Format_RGB32);
    wide.fill(qRgb(20, 40, 230));
    ASSERT_TRUE(wide.save(d.filePath("wide.png"), "PNG"));
    ASSERT_TRUE(Write(d.filePath("broken.jpg"), "not a picture"));
    const QByteArray scans = RepeatedScans(20000);
    ASSERT_FALSE(scans.isEmpty());
    ASSERT_TRUE(Write(d.filePath("scans.jpg"), scans));

    const QSize box(192, 192);
    const QImage shown = PreviewInTrial(d.filePath("wide.png"), box);
    EXPECT_EQ(shown.size(), QSize(192, 64));
    EXPECT_EQ(shown.isNull() ? 0 : shown.pixel(96, 32), qRgb(20, 40, 230));
    EXPECT_TRUE(PreviewInTrial(d.filePath("broken.jpg"), box).isNull());
    EXPECT_TRUE(PreviewInTrial(d.filePath("scans.jpg"), box).isNull());
    EXPECT_TRUE(PreviewInTrial(d.filePath("missing.png"), box).isNull());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
