#include "toolkit/SavePictureDialog.h"

#include <climits>

#include <unistd.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QSettings>
#include <QStandardPaths>

#include "toolkit/FileNameIconProvider.h"

namespace {

struct FilterEntry {
    const char* description;
    const char* patterns; // space-separated, as the file dialog matches them
};

// The picture formats the program offers, newest first, after one entry that joins them.
constexpr FilterEntry kFilters[] = {
    {"All (*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf)", "*.jpg *.jpeg *.bmp *.ico *.emf *.wmf"},
    {"JPEG Image File (*.jpg)", "*.jpg"},
    {"JPEG Image File (*.jpeg)", "*.jpeg"},
    {"Bitmaps (*.bmp)", "*.bmp"},
    {"Icons (*.ico)", "*.ico"},
    {"Enhanced Metafiles (*.emf)", "*.emf"},
    {"Metafiles (*.wmf)", "*.wmf"},
};


// QFileDialog reads a filter's patterns from the last parenthesised group and splits them at
// spaces only, so "(*.jpg;*.bmp)" would match nothing. Each filter therefore carries its
// real patterns in a trailing group that HideNameFilterDetails keeps out of sight, and the
// user sees the description exactly as written.
QString DialogFilter(const FilterEntry& entry)
{
    return QStringLiteral("%1 (%2)").arg(QLatin1String(entry.description), QLatin1String(entry.patterns));
}

} // namespace

const QStringList& SavePictureDialog::FilterDescriptions()
{
    static const QStringList descriptions = [] {
        QStringList list;
        for (const FilterEntry& entry : kFilters)
            list << QLatin1String(entry.description);
        return list;
    }();
    return descriptions;
}

SavePictureDialog::SavePictureDialog(QWidget* parent)
    : QFileDialog(parent, QString(), InitialFolder())
{
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::DontUseCustomDirectoryIcons);
    // One provider for the program's life: the dialog's file list still asks it while the
    // dialog is being destroyed.
    static FileNameIconProvider* const iconProvider = new FileNameIconProvider;
    setIconProvider(iconProvider);
    setOption(QFileDialog::DontConfirmOverwrite);
    setOption(QFileDialog::HideNameFilterDetails);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setModal(true);
    setSizeGripEnabled(true);

    QStringList filters;
    for (const FilterEntry& entry : kFilters)
        filters << DialogFilter(entry);
    setNameFilters(filters);
    selectNameFilter(filters.at(kJpgFilter));

    preview_ = new QLabel(this);
    preview_->setObjectName(QStringLiteral("preview"));
    preview_->setFixedSize(kPreviewSize, kPreviewSize);
    preview_->setAlignment(Qt::AlignCenter);
    preview_->setFrameShape(QFrame::StyledPanel);
    // The widget-based dialog lays itself out on a grid: the folder list sits in row 1.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(preview_, 1, grid->columnCount(), Qt::AlignTop);

    connect(this, &QFileDialog::currentChanged, this, &SavePictureDialog::ShowPreview);
    if (auto* buttons = findChild<QDialogButtonBox*>())
        if (QPushButton* save = buttons->button(QDialogButtonBox::Save))
            save->installEventFilter(this);

}

// The first opening shows the user's pictures folder (the desktop's XDG setting, else
// ~/Pictures), or home when that folder does not exist; never the folder the program was
// started in, which is not even listed. The dialog lives as long as the window, so later
// openings keep the folder the user went to last.
QString SavePictureDialog::InitialFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return !pictures.isEmpty() && QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

SavePictureDialog::~SavePictureDialog()
{
    // QFileDialog's destructor records its folder history and view state in the user's Qt
    // settings file. This program keeps no settings and writes nothing but the pictures, so
    // that record is pointed at a place where no file can be made. Nothing else in the
    // program uses per-user settings.
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null"));
}

void SavePictureDialog::SetFileName(const QString& name)
{
    fileName_ = name;
}

void SavePictureDialog::SetDefaultExt(const QString& ext)
{
    setDefaultSuffix(ext);
}

bool SavePictureDialog::Execute()
{
    // The filter first: choosing it may rewrite the extension of the name in the field.
    selectNameFilter(DialogFilter(kFilters[kJpgFilter]));
    selectFile(fileName_);
    previewFailed_.clear();
    ShowPreview(QString());
    // Kept above a window that stays on top, which would cover a dialog of the normal layer.
    if (parentWidget() && parentWidget()->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint)
        && !windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        setWindowFlag(Qt::WindowStaysOnTopHint);
    const bool accepted = exec() == QDialog::Accepted;
    // A preview still being made is no longer wanted.
    previewWork_.reset();
    ++previewRequest_;
    if (!accepted)
        return false;
    const QStringList chosen = selectedFiles();
    if (chosen.isEmpty())
        return false;
    fileName_ = chosen.first();
    return true;
}

bool SavePictureDialog::NameTooLong() const
{
    const QStringList chosen = selectedFiles();
    if (chosen.size() != 1)
        return false;
    const QFileInfo info(chosen.first());
    long nameMax = pathconf(QFile::encodeName(info.absolutePath()).constData(), _PC_NAME_MAX);
    if (nameMax <= 0)
        nameMax = NAME_MAX;
    return !info.exists() && QFile::encodeName(info.fileName()).size() > nameMax;
}

void SavePictureDialog::accept()
{
    if (NameTooLong()) {
        QDialog::accept();
        return;
    }
    QFileDialog::accept();
}

// Qt's dialog greys its Save button while the name is too long for the folder, so such a
// name would go nowhere; the button stays usable and the save reports the failure.
bool SavePictureDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        auto* button = qobject_cast<QPushButton*>(watched);
        if (button && !button->isEnabled() && NameTooLong())
            button->setEnabled(true);
    }
    return QFileDialog::eventFilter(watched, event);
}

void SavePictureDialog::ShowPreview(const QString& path)
{
    preview_->clear();
    // The work for the file selected before is ended; its answer, should it come, is dropped.
    previewWork_.reset();
    const quint64 request = ++previewRequest_;
    previewPath_ = path;
    if (path.isEmpty() || previewFailed_.contains(path) || !QFileInfo(path).isFile())
        return;
    const QSize box(kPreviewSize, kPreviewSize);
    if (!previewSource_) {
        ShowPreviewImage(DecodePreview(path, box));
        return;
    }
    previewWork_ = previewSource_(path, box, [this, request, path](const QImage& image) {
        if (image.isNull())
            previewFailed_.insert(path);
        if (request != previewRequest_)
            return;
        // The work calls from inside itself: it goes once the loop is back.
        QTimer::singleShot(0, this, [done = std::move(previewWork_)] {});
        ShowPreviewImage(image);
    });
}

void SavePictureDialog::ShowPreviewImage(QImage image)
{
    const QSize box(kPreviewSize, kPreviewSize);
    if (image.isNull())
        return;
    if (image.width() > box.width() || image.height() > box.height())
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    preview_->setPixmap(QPixmap::fromImage(image));
}

QImage SavePictureDialog::DecodePreview(const QString& path, QSize box)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    // Large pictures are decoded straight at the preview's size where the format allows it.
    if (full.isValid() && (full.width() > box.width() || full.height() > box.height()))
        reader.setScaledSize(full.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    if (!image.isNull() && (image.width() > box.width() || image.height() > box.height()))
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

#include "moc_SavePictureDialog.cpp"
