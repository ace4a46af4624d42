#include "app/Unit1.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTextLayout>
#include <QUrl>

#include "app/Init.h"
#include "app/RenderProgress.h"
#include "core/NineCells.h"
#include "core/Place.h"
#include "core/Preview.h"
#include "display/service/DisplayService.h"
#include "display/service/Resolution.h"
#include "documents/HtmlViewer.h"
#include "documents/RtfReader.h"
#include "resources/Unit1Resource.h"
#include "toolkit/ErrorHandler.h"
#include "toolkit/Gauge.h"
#include "toolkit/Geometry.h"
#include "toolkit/InputClock.h"
#include "toolkit/KeyPressFilter.h"
#include "toolkit/MouseMoveHook.h"
#include "toolkit/NumberFormat.h"
#include "toolkit/PageControl.h"
#include "toolkit/PaintBox.h"
#include "toolkit/PictureSurface.h"
#include "toolkit/RadioGroup.h"
#include "toolkit/ReadingColumn.h"
#include "toolkit/ResizeSettler.h"
#include "toolkit/StatusLine.h"
#include "trial/DocumentSource.h"
#include "trial/DocumentTrial.h"

using namespace kestrane;

namespace {

const char* const kHintProperty = "hint";

const QString kPickSquare = QStringLiteral("Левой кнопкой мыши выберите нужный квадрат");
const QString kClickSquare = QStringLiteral("Щелкните в нужном квадрате для его увеличения");
const QString kClickForJulia = QStringLiteral("Щелкните для постпоения множества Жюлиа с данным С");
const QString kSketchHint = QStringLiteral("Примерный вид множества Жюлиа");
const QString kJuliaHint = QStringLiteral("Множество Жюлиа");

QFont MakeFont(const resource::Font& f, QFont base)
{
    if (!f.families.isEmpty())
        base.setFamilies(f.families);
    if (f.pixelHeight > 0)
        base.setPixelSize(f.pixelHeight);
    base.setBold(f.bold);
    return base;
}

void DrawGrid(PictureSurface* p, int a)
{
    for (int k = 1; k <= 3; ++k) {
        p->MoveTo(0, k * a);
        p->LineTo(4 * a, k * a);
        p->MoveTo(k * a, 0);
        p->LineTo(k * a, 4 * a);
    }
}

// Outlines a cell on the edges it shares with its neighbours, in the pen colour.
void DrawHighlight(PictureSurface* p, int code, int a)
{
    struct Pt { int c, r; };  // in units of a
    static const std::vector<Pt> paths[10] = {
        {},
        {{1, 0}, {1, 1}, {0, 1}},
        {{1, 0}, {1, 1}, {2, 1}, {2, 0}},
        {{2, 0}, {2, 1}, {3, 1}},
        {{0, 1}, {1, 1}, {1, 2}, {0, 2}},
        {{1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}},
        {{3, 1}, {2, 1}, {2, 2}, {3, 2}},
        {{0, 2}, {1, 2}, {1, 3}},
        {{1, 3}, {1, 2}, {2, 2}, {2, 3}},
        {{3, 2}, {2, 2}, {2, 3}},
    };
    const auto& path = paths[code];
    p->MoveTo(path[0].c * a, path[0].r * a);
    for (std::size_t i = 1; i < path.size(); ++i)
        p->LineTo(path[i].c * a, path[i].r * a);
}

}  // namespace

TForm1::TForm1(DisplayService& display, QWidget* parent) : QWidget(parent), display_(display)
{
    BuildControls();
    progress_ = std::make_unique<RenderProgress>(*Gauge1, display_.Frames());
    ConnectHandlers();
    new ResizeSettler(this, Guarded([this] { FormResize(); }));
    display_.WatchLateFrame(this,
                            [this](const QMargins& frame) { return UsableRoom(this, display_.WorkArea(), frame); });
    SetErrorBoxOwner(this);
}

TForm1::~TForm1() = default;

TForm1* TForm1::Create(DisplayService& display)
{
    // Docks and task bars match the window to its desktop entry by this name: on Wayland it is
    // the window's app id (on X they read WM_CLASS, "kestrane", which the entry also names).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.kestrane.Kestrane"));
    Form1 = new TForm1(display);
    Form1->FormCreate();
    return Form1;
}

void TForm1::BuildControls()
{
    const auto& win = resource::MainWindow();
    setWindowTitle(win.caption);
    setWindowIcon(resource::WindowIcon());
    if (win.stayOnTop)
        setWindowFlag(Qt::WindowStaysOnTopHint);
    setFont(MakeFont(win.font, font()));
    move(win.left, win.top);
    resize(win.clientWidth, win.clientHeight);

    std::map<QString, QWidget*> byName;
    const auto parentOf = [&](const resource::Control& c) -> QWidget* {
        return c.parent.isEmpty() ? this : byName.at(c.parent);
    };

    for (const auto& c : resource::MainControls()) {
        QWidget* w = nullptr;
        switch (c.kind) {
        case resource::Kind::PageControl:
            w = PageControl1 = new PageControl(this);
            break;
        case resource::Kind::TabSheet: {
            auto* sheet = new TabSheet;
            sheet->SetInnerBorder(c.innerBorder);
            PageControl1->AddPage(sheet, c.caption);
            w = sheet;
            break;
        }
        case resource::Kind::Picture:
            w = new PictureSurface(parentOf(c));
            break;
        case resource::Kind::PaintBox:
            w = new PaintBox(parentOf(c));
            break;
        case resource::Kind::Bevel: {
            auto* f = new QFrame(parentOf(c));
            f->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            f->setLineWidth(1);
            w = f;
            break;
        }
        case resource::Kind::Gauge:
            w = new Gauge(parentOf(c));
            break;
        case resource::Kind::Label: {
            auto* l = new QLabel(c.caption, parentOf(c));
            w = l;
            break;
        }
        case resource::Kind::StatusLine:
            w = new StatusLine(parentOf(c));
            break;
        case resource::Kind::Button:
            w = new QPushButton(c.caption, parentOf(c));
            break;
        case resource::Kind::RadioGroup: {
            auto* g = new RadioGroup(parentOf(c));
            g->setTitle(c.caption);
            w = g;
            break;
        }
        case resource::Kind::Edit:
            w = new QLineEdit(parentOf(c));
            break;
        case resource::Kind::HtmlViewer:
            w = new HtmlViewer(parentOf(c));
            break;
        case resource::Kind::RichEdit:
            w = new QTextEdit(parentOf(c));
            break;
        case resource::Kind::SaveDialog:
            // Built at the first save (Button4Click): until then no folder is read.
            continue;
        }
        w->setObjectName(c.name);
        byName[c.name] = w;
        if (c.font.pixelHeight > 0 || c.font.bold || !c.font.families.isEmpty())
            w->setFont(MakeFont(c.font, w->font()));
        if (c.font.color.isValid()) {
            QPalette pal = w->palette();
            pal.setColor(QPalette::WindowText, c.font.color);
            pal.setColor(QPalette::Text, c.font.color);
            w->setPalette(pal);
        }
        if (!c.hint.isEmpty()) {
            w->setProperty(kHintProperty, c.hint);
            if (c.showHint)
                w->setToolTip(c.hint);
        }
        if (auto* g = qobject_cast<RadioGroup*>(w)) {
            g->SetItems(c.items);
            g->SetItemIndex(c.itemIndex);
        }
        if (c.kind != resource::Kind::TabSheet) {
            SetLeft(w, c.left);
            SetTop(w, c.top);
            SetWidth(w, c.width);
            SetHeight(w, c.height);
        }
        if (!c.visible)
            w->hide();
        // Only moves over the page itself reach the page's own handler.
        if (c.parent == QLatin1String("TabSheet1"))
            w->setAttribute(Qt::WA_NoMousePropagation);
    }

    AlignChildren();

    const auto get = [&](const char* name) { return byName.at(QString::fromLatin1(name)); };
    TabSheet1 = static_cast<TabSheet*>(get("TabSheet1"));
    TabSheet2 = static_cast<TabSheet*>(get("TabSheet2"));
    TabSheet3 = static_cast<TabSheet*>(get("TabSheet3"));
    Image1 = static_cast<PictureSurface*>(get("Image1"));
    Image2 = static_cast<PictureSurface*>(get("Image2"));
    PaintBox1 = static_cast<PaintBox*>(get("PaintBox1"));
    Bevel1 = static_cast<QFrame*>(get("Bevel1"));
    Bevel2 = static_cast<QFrame*>(get("Bevel2"));
    Bevel3 = static_cast<QFrame*>(get("Bevel3"));
    Gauge1 = static_cast<Gauge*>(get("Gauge1"));
    Label1 = static_cast<QLabel*>(get("Label1"));
    StatusBar1 = static_cast<StatusLine*>(get("StatusBar1"));
    Button1 = static_cast<QPushButton*>(get("Button1"));
    Button2 = static_cast<QPushButton*>(get("Button2"));
    Button3 = static_cast<QPushButton*>(get("Button3"));
    Button4 = static_cast<QPushButton*>(get("Button4"));
    Button5 = static_cast<QPushButton*>(get("Button5"));
    Button6 = static_cast<QPushButton*>(get("Button6"));
    Button7 = static_cast<QPushButton*>(get("Button7"));
    RadioGroup1 = static_cast<RadioGroup*>(get("RadioGroup1"));
    RadioGroup2 = static_cast<RadioGroup*>(get("RadioGroup2"));
    RadioGroup3 = static_cast<RadioGroup*>(get("RadioGroup3"));
    Label3 = static_cast<QLabel*>(get("Label3"));
    Edit1 = static_cast<QLineEdit*>(get("Edit1"));
    Edit2 = static_cast<QLineEdit*>(get("Edit2"));
    draw = static_cast<QPushButton*>(get("draw"));
    Theory = static_cast<QTextBrowser*>(get("Theory"));
    RichEdit1 = static_cast<QTextEdit*>(get("RichEdit1"));

    // Settings that are not plain captions and sizes.
    TabSheet1->DockChild(StatusBar1, TabSheet::Dock::Bottom);
    TabSheet2->DockChild(Theory, TabSheet::Dock::Fill);
    TabSheet3->DockChild(RichEdit1, TabSheet::Dock::Fill);
    Image1->setCursor(Qt::CrossCursor);

    // The readout is white text straight on the picture; the picture still gets the mouse.
    Label1->setAttribute(Qt::WA_TransparentForMouseEvents);
    Label1->setAutoFillBackground(false);
    Label1->raise();

    // The caption wraps within its width; its height follows the wrapped text.
    Label3->setWordWrap(true);
    {
        // Count the lines the text really breaks into: a height divided by the line spacing
        // would count one line as two, since a line's box is taller than the spacing.
        const int lineHeight = Height(Label3);  // the designed height holds one line
        QTextLayout text(Label3->text(), Label3->font());
        text.beginLayout();
        int lines = 0;
        for (QTextLine line = text.createLine(); line.isValid(); line = text.createLine()) {
            line.setLineWidth(Width(Label3));
            ++lines;
        }
        text.endLayout();
        SetHeight(Label3, std::max(1, lines) * lineHeight);
    }

    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, draw);

    RichEdit1->setReadOnly(true);
    // Lines break between words only. Qt's default also breaks a word longer than a line, at a
    // cost that grows with the square of the word's length: a file of one huge word would
    // freeze the page. Such a word now runs on past the edge instead.
    RichEdit1->setWordWrapMode(QTextOption::WordWrap);
    RichEdit1->setAcceptRichText(true);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    {
        QPalette pal = RichEdit1->palette();
        pal.setColor(QPalette::Base, pal.color(QPalette::ToolTipBase));
        RichEdit1->setPalette(pal);
        RichEdit1->setTextColor(QColor(0, 0, 128));
        RichEdit1->setPlainText(resource::BuiltInAboutText());
    }
    Theory->setOpenLinks(true);
    Theory->setOpenExternalLinks(false);
    // Lines of about 90 characters at most, the column centred on a wide window.
    new ReadingColumn(Theory, 86);
    NameControls();
    BuildOrbitLayers();
}

void TForm1::ConnectHandlers()
{
    connect(Gauge1, &Gauge::FrameDue, this, [this] {
        StatusBar1->FrameComing();
        progress_->MarkFrame();
    });
    connect(Image1, &PictureSurface::MouseMove, this, Guarded([this](int x, int y) { Image1MouseMove(x, y); }));
    connect(Image1, &PictureSurface::MouseDown, this,
            Guarded([this](int x, int y) { Recorded([&] { Image1MouseDown(x, y); }); }));
    connect(Image2, &PictureSurface::MouseMove, this, Guarded([this](int x, int y) { Image2MouseMove(x, y); }));
    connect(Image2, &PictureSurface::MouseDown, this,
            Guarded([this](int x, int y) { Recorded([&] { Image2MouseDown(x, y); }); }));
    connect(PaintBox1, &PaintBox::MouseMove, this, Guarded([this](int, int) { PaintBox1MouseMove(); }));
    connect(TabSheet1, &TabSheet::MouseMove, this, Guarded([this](int, int) { TabSheet1MouseMove(); }));

    for (QWidget* w : {static_cast<QWidget*>(Button2), static_cast<QWidget*>(Button3)})
        new MouseMoveHook(w, Guarded([this](QObject*) { Button3MouseMove(); }));
    for (QWidget* w : {static_cast<QWidget*>(Button1), static_cast<QWidget*>(Button4),
                       static_cast<QWidget*>(Button5), static_cast<QWidget*>(Edit1),
                       static_cast<QWidget*>(Edit2), static_cast<QWidget*>(draw)})
        new MouseMoveHook(w, Guarded([this](QObject* s) { Edit1MouseMove(s); }));

    connect(Button1, &QPushButton::clicked, this, Guarded([this] { Recorded([this] { Button1Click(); }); }));
    connect(Button2, &QPushButton::clicked, this, Guarded([this] { Button2Click(); }));
    connect(Button3, &QPushButton::clicked, this, Guarded([this] { Button3Click(); }));
    connect(Button4, &QPushButton::clicked, this, Guarded([this] { Button4Click(Button4); }));
    connect(Button5, &QPushButton::clicked, this, Guarded([this] { Button4Click(Button5); }));
    connect(Button6, &QPushButton::clicked, this, Guarded([this] { Button6Click(); }));
    connect(Button7, &QPushButton::clicked, this, Guarded([this] { Button7Click(); }));
    connect(RadioGroup1, &RadioGroup::Click, this, Guarded([this] { RadioGroup1Click(); }));
    connect(RadioGroup2, &RadioGroup::Click, this, Guarded([this] { RadioGroup2Click(); }));
    connect(RadioGroup3, &RadioGroup::Click, this, Guarded([this] { RadioGroup3Click(); }));
    connect(draw, &QPushButton::clicked, this, Guarded([this] { Recorded([this] { drawClick(); }); }));

    for (QLineEdit* e : {Edit1, Edit2}) {
        new KeyPressFilter(e, [this](QChar& key) { Edit1KeyPress(key); });
        connect(e, &QLineEdit::textChanged, this, Guarded([this](const QString&) { Edit1Change(); }));
    }
    // Letters in the imaginary field show in upper case.
    connect(Edit2, &QLineEdit::textChanged, this, [this](const QString& t) {
        const QString upper = t.toUpper();
        if (upper != t) {
            const int pos = Edit2->cursorPosition();
            Edit2->setText(upper);
            Edit2->setCursorPosition(pos);
        }
    });
    ConnectExploring();
}

// ---- Start-up and close -------------------------------------------------------------

void TForm1::FormCreate()
{
    ArrangeForm();
    if (display_.CompositorSizesWindow())
        TakeCompositorSize();

    // Each optional document is laid out in a trial process first, beside the renders; one that
    // fails there counts as missing. A file that appears only after the renders has its trial then.
    // What is shown is what was tried: the bytes the trial was given, not the folder read again.
    const QString aboutFile = QStringLiteral("about.rtf");
    const QString theory = QDir::currentPath() + QDir::separator() + QStringLiteral("teorfrac.htm");
    DocumentTrial aboutTrial;
    DocumentTrial theoryTrial;
    const auto startTrials = [&] {
        if (!aboutTrial.Started() && QFileInfo::exists(aboutFile))
            aboutTrial.Start(TrialDocument::About, aboutFile,
                             {RichEdit1->width(), RichEdit1->height(), RichEdit1->font(), RichEdit1->devicePixelRatioF(), {}});
        if (!theoryTrial.Started() && QFileInfo::exists(theory))
            theoryTrial.Start(TrialDocument::Theory, theory,
                              {Theory->width(), Theory->height(), Theory->font(), Theory->devicePixelRatioF(), {}});
    };
    startTrials();

    state_.ApplyZoom = true;
    state_.ColorCount = 32;
    state_.ManZoomCell = 0;
    state_.JulZoomCell = 0;

    ManFill();
    JullFill();

    // Both optional files are looked up in the current directory.
    // The About text is read into a document of its own and shown only once it is complete.
    startTrials();
    if (QFileInfo::exists(aboutFile) && aboutTrial.Passed())
        if (std::unique_ptr<QTextDocument> about = LoadRtfDocument(aboutTrial.Source().get(), aboutFile)) {
            about->setDefaultFont(RichEdit1->document()->defaultFont());
            about->setDefaultTextOption(RichEdit1->document()->defaultTextOption());
            about->setParent(RichEdit1);
            RichEdit1->setDocument(about.release());
        }
    auto* viewer = static_cast<HtmlViewer*>(Theory);
    if (QFileInfo::exists(theory) && theoryTrial.Passed())
        if (std::shared_ptr<DocumentSource> files = theoryTrial.Source()) {
            viewer->ReadFrom(std::move(files));
            viewer->setSource(QUrl::fromLocalFile(QFileInfo(theory).absoluteFilePath()));
        }
    // Pages reached through links are tried too; the status line says why one is not shown.
    viewer->TryLinkedPages(true);
    connect(viewer, &HtmlViewer::PageRefused, StatusBar1, &StatusLine::SetSimpleText);

    Resol = std::make_unique<TResol>(Display());
    OfferResolutions();
    // The first place shown is where going back ends.
    history_ = History({PlaceOf(state_), {}, {}});
    created_ = true;
}

void TForm1::AlignChildren()
{
    if (PageControl1) {
        PageControl1->setGeometry(rect());
        PageControl1->AlignChildren();
    }
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    AlignChildren();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (!closed_) {
        closed_ = true;
        try {
            FormClose();
        } catch (const std::exception& e) {
            ShowHandlerError(e);
        }
    }
    event->accept();
}

// ---- Renderers ----------------------------------------------------------------------

Color TForm1::SetColor(int count)
{
    return PaletteColor(count, state_.ColorCount, RadioGroup2->ItemIndex());
}

TForm1::SurfacePixels TForm1::PixelsOf(PictureSurface* picture)
{
    // bits() sizes and detaches the image here, on the window's thread; the workers then
    // only store into memory that stays put until the render ends.
    QImage& img = picture->Surface();
    return {img.bits(), img.bytesPerLine(), img.width(), img.height()};
}

void TForm1::ColourBand(const SurfacePixels& pixels, int x0, int columns, int height, const int* counts) const
{
    // Row `height` lies one pixel below the surface and draws nothing; so do columns right of it.
    const int rows = std::min(height, pixels.height);
    const int width = std::min(columns, pixels.width - x0);
    const std::size_t stride = static_cast<std::size_t>(height) + 1;
    for (int y = 0; y < rows; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(pixels.bits + static_cast<std::size_t>(y) * pixels.bytesPerLine) + x0;
        for (int i = 0; i < width; ++i)
            line[i] = colours_[static_cast<std::size_t>(counts[static_cast<std::size_t>(i) * stride + y])];
    }
}

void TForm1::RenderColumns(PictureSurface* picture, int columns, int height,
                           const std::function<void(int x, int* counts)>& column)
{
    const SurfacePixels pixels = PixelsOf(picture);
    PrepareColours();
    // The workers take the columns a band at a time and colour each band as they finish it,
    // a row at a time: the window's thread only counts columns and shows them. Two workers
    // colouring neighbouring columns at once would write into the same cache lines of the
    // surface, row after row, and take them from each other's cores at every pixel.
    progress_->Begin(picture, columns, pixels.width);
    const int bands = (columns + kBand - 1) / kBand;
    const std::size_t stride = static_cast<std::size_t>(height) + 1;
    try {
        pool_.Run(
            bands,
            [&](int band) {
                thread_local std::vector<int> counts;
                counts.resize(kBand * stride);
                const int x0 = band * kBand;
                const int n = std::min(kBand, columns - x0);
                for (int i = 0; i < n; ++i)
                    column(x0 + i, &counts[static_cast<std::size_t>(i) * stride]);
                ColourBand(pixels, x0, n, height, counts.data());
            },
            [&](int band) {
                const int x0 = band * kBand;
                for (int x = x0; x < std::min(columns, x0 + kBand); ++x)
                    progress_->Finished(x);
            });
    } catch (...) {
        progress_->End();
        throw;
    }
    progress_->End();
}

void TForm1::PrepareColours()
{
    // Black for the points that never escape; SetColor for every count an escaped point can
    // have. The colour of a count depends on nothing else during a render.
    colours_.assign(static_cast<std::size_t>(std::max(1, state_.ColorCount)), PictureSurface::ToRgb(kBlack));
    for (int n = 1; n < state_.ColorCount; ++n)
        colours_[static_cast<std::size_t>(n)] = PictureSurface::ToRgb(SetColor(n));
}

void TForm1::ManFill()
{
    // Pictures are computed at the screen's own pixels: at a device pixel ratio above 1 the
    // surface, the grid of points and the columns are the device pixels the picture covers.
    const QSize size = Image1->DeviceSize();
    const int W = size.width();
    const int H = size.height();
    // The render writes every point of the grid, so a grid of the same size is kept as it
    // is: clearing it again cost the window tens of milliseconds at 4K, on its own thread.
    if (state_.PointGrid.Columns() != W + 1 || state_.PointGrid.Rows() != H + 1) {
        state_.PointGrid.Release();
        state_.PointGrid.Allocate(W + 1, H + 1);
    }
    if (state_.ApplyZoom) {
        ViewWindow v = state_.ManWindow();
        ApplyZoomCell(v, state_.ManZoomCell, kMandelDefaultWindow);
        state_.SetManWindow(v);
    }
    Gauge1->SetMaxValue(state_.ApplyZoom ? W + 1 : H + Image2->DeviceSize().height());

    const ViewWindow view = state_.ManWindow();
    const int limit = state_.ColorCount;
    RenderColumns(Image1, W + 1, H, [&](int x, int* counts) {
        MandelColumn(view, W, H, x, limit, counts, state_.PointGrid.Column(x));
    });
    inputClock_->RenderEnded();
    PictureRedrawn(Image1);
}

void TForm1::JullFill()
{
    const int H = Image2->DeviceSize().height();
    if (state_.ApplyZoom) {
        ViewWindow v = state_.JulWindow();
        ApplyZoomCell(v, state_.JulZoomCell, kJuliaDefaultWindow);
        state_.SetJulWindow(v);
    }
    Gauge1->SetMaxValue(state_.ApplyZoom ? H + 1 : Image1->DeviceSize().height() + H);

    const ViewWindow view = state_.JulWindow();
    const int limit = state_.ColorCount;
    const double cre = state_.CRe, cim = state_.CIm;
    RenderColumns(Image2, H + 1, H, [&](int x, int* counts) { JuliaColumn(view, H, x, cre, cim, limit, counts); });
    inputClock_->RenderEnded();
    PictureRedrawn(Image2);
    StatusBar1->ShowAfterRender();
}

// ---- The Mandelbrot picture: readout, sketch, zoom and picking C --------------------

void TForm1::Image1MouseMove(int X, int Y)
{
    // A drag can carry the pointer off the picture; the grid has no point there.
    if (!state_.PointGrid.Contains(X, Y))
        return;
    if (state_.ManZoomMode) {
        StatusBar1->SetSimpleText(kClickSquare);
        const int a = CellSize(Image1->DeviceSize().height());
        DrawGrid(Image1, a);
        Image1->SetPenColor(kBlue);
        DrawHighlight(Image1, CellCode(X, Y, a), a);
        Image1->SetPenColor(kWhite);
    } else {
        StatusBar1->SetSimpleText(kClickForJulia);
    }

    const ComplexPoint p = state_.PointGrid.At(X, Y);
    Label1->setText(QString::fromStdString(ReadoutText(p, DecimalSeparator().toStdString())));
    Label1->adjustSize();
    Label1->repaint();

    DrawSketch(p);
    // After the readout and the sketch, which must not wait for it.
    ManOrbitAt(X, Y);
}

void TForm1::DrawSketch(ComplexPoint p)
{
    sketchPoint_ = p;
    const int h = PaintBox1->DeviceSize().height();
    std::vector<Color> sketch(static_cast<std::size_t>(h) * h);
    PreviewSketch(h, p, sketch.data(), h, &pool_);
    QImage& box = PaintBox1->Surface();
    for (int y = 0; y < std::min(h, box.height()); ++y)
        for (int x = 0; x < std::min(h, box.width()); ++x)
            reinterpret_cast<QRgb*>(box.scanLine(y))[x] = PictureSurface::ToRgb(sketch[y * h + x]);
    PaintBox1->Changed();
}

void TForm1::Image1MouseDown(int X, int Y)
{
    if (!state_.PointGrid.Contains(X, Y))
        return;
    state_.ApplyZoom = true;
    if (!state_.ManZoomMode) {
        state_.JulZoomCell = 0;
        Gauge1->SetProgress(0);
        state_.CRe = state_.PointGrid.At(X, Y).Re;
        state_.CIm = state_.PointGrid.At(X, Y).Im;
        StatusBar1->HideForRender();
        JullFill();
        StatusBar1->ShowAfterRender();
    } else {
        const int a = CellSize(Image1->DeviceSize().height());
        Gauge1->SetProgress(0);
        state_.ManZoomCell = static_cast<std::uint8_t>(CellCode(X, Y, a));
        state_.ManZoomMode = false;
        StatusBar1->HideForRender();
        ManFill();
        StatusBar1->ShowAfterRender();
    }
}

void TForm1::PaintBox1MouseMove() { StatusBar1->SetSimpleText(kSketchHint); }

// ---- The Julia picture ----------------------------------------------------------------

void TForm1::Image2MouseMove(int X, int Y)
{
    if (!state_.JulZoomMode) {
        StatusBar1->SetSimpleText(kJuliaHint);
        JulOrbitAt(X, Y);
        return;
    }
    if (!Image2->Surface().rect().contains(X, Y))
        return;
    StatusBar1->SetSimpleText(kClickSquare);
    const int a = CellSize(Image2->DeviceSize().height());
    DrawGrid(Image2, a);
    Image2->SetPenColor(kBlue);
    DrawHighlight(Image2, CellCode(X, Y, a), a);
    Image2->SetPenColor(kWhite);
    JulOrbitAt(X, Y);
}

void TForm1::Image2MouseDown(int X, int Y)
{
    if (!state_.JulZoomMode || !Image2->Surface().rect().contains(X, Y))
        return;
    const int a = CellSize(Image2->DeviceSize().height());
    Gauge1->SetProgress(0);
    state_.JulZoomCell = static_cast<std::uint8_t>(CellCode(X, Y, a));
    StatusBar1->HideForRender();
    JullFill();
    state_.JulZoomMode = false;
    StatusBar1->ShowAfterRender();
    state_.ApplyZoom = false;
}

// ---- Status-line hints ------------------------------------------------------------------

void TForm1::Button3MouseMove() { StatusBar1->SetSimpleText(kPickSquare); }

void TForm1::Edit1MouseMove(QObject* Sender)
{
    StatusBar1->SetSimpleText(Sender->property(kHintProperty).toString());
}

void TForm1::TabSheet1MouseMove() { StatusBar1->SetSimpleText(QString()); }

// ---- Zoom buttons, colours, reset -------------------------------------------------------

void TForm1::Button2Click()
{
    state_.ManZoomMode = true;
    const int a = CellSize(Image1->DeviceSize().height());
    Image1->SetPenColor(kWhite);
    DrawGrid(Image1, a);
}

void TForm1::Button3Click()
{
    state_.ApplyZoom = true;
    state_.JulZoomMode = true;
    // The cell size comes from the Mandelbrot picture; the layout makes both the same height.
    const int a = CellSize(Image1->DeviceSize().height());
    Image2->SetPenColor(kWhite);
    DrawGrid(Image2, a);
}

void TForm1::Button1Click()
{
    state_.ManZoomMode = false;
    state_.JulZoomMode = false;
    Gauge1->SetProgress(0);
    state_.ManZoomCell = 0;
    StatusBar1->HideForRender();
    ManFill();
    StatusBar1->ShowAfterRender();
}

void TForm1::RadioGroup1Click()
{
    state_.ApplyZoom = false;
    StatusBar1->HideForRender();
    state_.ColorCount = RadioGroup1->Items().value(RadioGroup1->ItemIndex()).toInt();
    Gauge1->SetProgress(0);
    ManFill();
    JullFill();
    state_.ApplyZoom = true;
    StatusBar1->ShowAfterRender();
}

void TForm1::RadioGroup2Click()
{
    StatusBar1->HideForRender();
    state_.ApplyZoom = false;
    Gauge1->SetProgress(0);
    ManFill();
    JullFill();
    state_.ApplyZoom = true;
    StatusBar1->ShowAfterRender();
}

// ---- Typed C ----------------------------------------------------------------------------

void TForm1::Edit1KeyPress(QChar& Key)
{
    if (Key == QLatin1Char('.'))
        Key = QLatin1Char(',');
    const bool passes = Key.isDigit() && Key.unicode() < 128;
    if (!passes && Key != QLatin1Char(',') && Key != QLatin1Char('-') && Key != QChar(8))
        Key = QChar(27);
}

void TForm1::Edit1Change()
{
    draw->setVisible(!Edit1->text().isEmpty() && !Edit2->text().isEmpty());
}

void TForm1::drawClick()
{
    state_.JulZoomCell = 0;
    Gauge1->SetProgress(0);
    state_.CRe = StrToFloat(Edit1->text());
    state_.CIm = -StrToFloat(Edit2->text());
    StatusBar1->HideForRender();
    JullFill();
    StatusBar1->ShowAfterRender();

    const double v = StrToFloat(Edit2->text());
    QString magnitude = Edit2->text();
    // Drop the number's own minus sign, the one before its digits.
    for (int i = 0; i < magnitude.size(); ++i) {
        if (magnitude[i] == QLatin1Char('-')) {
            magnitude.remove(i, 1);
            break;
        }
        if (!magnitude[i].isSpace())
            break;
    }
    Label1->setText(QStringLiteral("C=") + Edit1->text() + (v >= 0 ? QStringLiteral("+") : QStringLiteral("-"))
                    + magnitude + QStringLiteral("i"));
    Label1->adjustSize();
}

#include "moc_Unit1.cpp"
