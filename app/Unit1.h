#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QPoint>
#include <QRgb>
#include <QWheelEvent>
#include <QWidget>

#include "core/ColumnPool.h"
#include "core/ComplexPoint.h"
#include "core/ExplorerState.h"
#include "core/History.h"
#include "core/Orbit.h"
#include "core/Palette.h"
#include "core/ZoomTrail.h"
#include "toolkit/Geometry.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTextBrowser;
class QTextEdit;
class QFrame;
class DisplayService;
class Gauge;
class OrbitLayer;
class PageControl;
class PaintBox;
class PictureSurface;
class RadioGroup;
class RenderProgress;
class SavePictureDialog;
class StatusLine;
class TabSheet;
class TResol;
class InputClock;
struct ExploreKey;

// The one main window: the explorer page, the theory page and the About page.
class TForm1 : public QWidget, public ChildAligner {
    Q_OBJECT

public:
    // Builds the window and its controls from the window description. The creation
    // handler is not run here: Create() assigns Form1 first, as the layout needs it.
    explicit TForm1(DisplayService& display, QWidget* parent = nullptr);
    ~TForm1() override;

    // Creates the window, assigns Form1 and runs FormCreate.
    static TForm1* Create(DisplayService& display);

    DisplayService& Display() { return display_; }
    kestrane::ExplorerState& State() { return state_; }

    // Page frame.
    PageControl* PageControl1 = nullptr;
    TabSheet* TabSheet1 = nullptr;
    TabSheet* TabSheet2 = nullptr;
    TabSheet* TabSheet3 = nullptr;

    // Page 1.
    PictureSurface* Image1 = nullptr;
    PictureSurface* Image2 = nullptr;
    PaintBox* PaintBox1 = nullptr;
    QFrame* Bevel1 = nullptr;
    QFrame* Bevel2 = nullptr;
    QFrame* Bevel3 = nullptr;
    Gauge* Gauge1 = nullptr;
    QLabel* Label1 = nullptr;
    StatusLine* StatusBar1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button6 = nullptr;
    QPushButton* Button7 = nullptr;
    RadioGroup* RadioGroup1 = nullptr;
    RadioGroup* RadioGroup2 = nullptr;
    RadioGroup* RadioGroup3 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QPushButton* draw = nullptr;
    SavePictureDialog* SavePictureDialog1 = nullptr;

    // Pages 2 and 3.
    QTextBrowser* Theory = nullptr;
    QTextEdit* RichEdit1 = nullptr;

    // The display-mode catalogue, created as the last step of FormCreate.
    std::unique_ptr<TResol> Resol;

    // Creation and close.
    void FormCreate();
    void FormClose();
    // The window's size has settled after the window manager or the user changed it.
    void FormResize();
    // Where the compositor sizes the window: shows it maximised and lays it out for the size
    // the compositor gives.
    void TakeCompositorSize();

    // Renderers and palette.
    void ManFill();
    void JullFill();
    kestrane::Color SetColor(int count);

    // Mouse over the pictures and the sketch.
    void Image1MouseMove(int X, int Y);
    void Image1MouseDown(int X, int Y);
    void Image2MouseMove(int X, int Y);
    void Image2MouseDown(int X, int Y);
    void PaintBox1MouseMove();

    // Status-line hints.
    void Button3MouseMove();
    void Edit1MouseMove(QObject* Sender);
    void TabSheet1MouseMove();

    // Zoom, colours, reset.
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void RadioGroup1Click();
    void RadioGroup2Click();

    // Typed C.
    void Edit1KeyPress(QChar& Key);
    void Edit1Change();
    void drawClick();

    // Saving pictures.
    void Button4Click(QObject* Sender);

    // Resolution panel.
    void Button6Click();
    void RadioGroup3Click();
    void Button7Click();

    // The page control fills the whole client area.
    void AlignChildren() override;

    // Ways in beyond the handlers above: each runs those handlers, or puts back a place that
    // they made, and records the place it leaves.
    //
    // Runs a handler that may change what the pictures show and records the place it leaves.
    void Recorded(const std::function<void()>& handler);
    // The place before the current one, or after it, with both pictures drawn.
    void GoBack();
    void GoForward();
    // What «Масштаб 9:1» and then a click at (X, Y) do on that picture.
    void ZoomInAt(PictureSurface* picture, int X, int Y);
    // The picture's window before the zoom that brought it where it is.
    void ZoomOut(PictureSurface* picture);
    // The current place as one line of text on the clipboard; a pasted place gone to.
    void CopyPlace();
    void PastePlace(const QString& text);
    // A key on the explorer page; true when it was taken.
    bool ExploreKeyPress(QKeyEvent* event);

    // The orbit view (Unit1Orbit.cpp): the orbit that decides the pixel under the pointer,
    // drawn over the picture and, for the Mandelbrot picture, in the sketch box's plane, on
    // layers above them that no picture or saved file ever holds.
    OrbitLayer* ManOrbit = nullptr;
    OrbitLayer* JulOrbit = nullptr;
    OrbitLayer* SketchOrbit = nullptr;
    // O: the view on or off; it starts off.
    void ToggleOrbitView();
    bool OrbitViewOn() const { return orbitView_; }
    // F: one more point of the Julia picture's orbit, from where the pointer was at the first
    // F; false when the view is off (the key is then left alone).
    bool StepOrbit();
    const kestrane::History& Places() const { return history_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildControls();
    // Names and descriptions for screen readers, and focus marks that stand out.
    void NameControls();
    void ConnectHandlers();
    // The pixels of a picture surface, for the workers to colour columns into.
    struct SurfacePixels {
        uchar* bits;
        qsizetype bytesPerLine;
        int width;
        int height;
    };
    static SurfacePixels PixelsOf(PictureSurface* picture);
    // Renders `columns` columns of `height` + 1 points into `picture`: `column(x, counts)`
    // computes the escape counts of column x on any worker; they are coloured there, and every
    // finished column goes to the window's RenderProgress.
    void RenderColumns(PictureSurface* picture, int columns, int height,
                       const std::function<void(int x, int* counts)>& column);
    // The columns a worker takes at a time: sixteen pixels of a row fill a cache line.
    static constexpr int kBand = 16;
    // Colours `columns` computed columns from x0 on into the surface's pixels, a row at a time;
    // `counts` holds them one after the other, height + 1 each. Runs on the worker that
    // computed them, and reads only the colours PrepareColours made before the render.
    void ColourBand(const SurfacePixels& pixels, int x0, int columns, int height, const int* counts) const;
    // The colour of every count the render can give, from SetColor, in the surface's format.
    void PrepareColours();
    // Both pictures again at a new size, each in its own view window and with the same C:
    // ApplyZoom is left off; the caller sets it as its handler needs. The sketch box shows the
    // last point's sketch again at its new size.
    void RenderBothAtNewSize();
    // The sketch of the Julia set for a point of the Mandelbrot picture, in the sketch box.
    void DrawSketch(kestrane::ComplexPoint p);
    // The resolution panel closed: «Разрешение» in its place, the sketch box back.
    void ClosePanel();
    // «Разрешение» is disabled, with a hint that says why, when the catalogue holds no mode.
    void OfferResolutions();
    // The new ways in (Unit1Explore.cpp).
    void ConnectExploring();
    void RememberPlace();
    void ShowPlace(const kestrane::Place& place);
    void GoTo(const kestrane::Visit& visit);
    void PictureKeyPress(PictureSurface* picture, const ExploreKey& key);
    void WheelOver(PictureSurface* picture, int X, int Y, int notches, const QWheelEvent& event);
    // The orbit view (Unit1Orbit.cpp). Each *At draws the orbit for a position and adds what
    // becomes of it to the status line; nothing while the view is off.
    void BuildOrbitLayers();
    void ManOrbitAt(int X, int Y);
    void JulOrbitAt(int X, int Y);
    kestrane::Orbit ManOrbitOf(int X, int Y) const;
    kestrane::Orbit JulOrbitOf(int X, int Y) const;
    // A render has changed what the layers' orbits were drawn for.
    void PictureRedrawn(PictureSurface* picture);

    DisplayService& display_;
    kestrane::ExplorerState state_;
    kestrane::ColumnPool pool_;
    // The point the sketch box shows, once the mouse has been over the Mandelbrot picture.
    std::optional<kestrane::ComplexPoint> sketchPoint_;
    // Where the render in progress reports its columns.
    std::unique_ptr<RenderProgress> progress_;
    std::vector<QRgb> colours_;
    // The places shown, and the zoom trails of the place shown now.
    kestrane::History history_{kestrane::Visit{{}, {}, {}}};
    kestrane::ZoomTrail manTrail_;
    kestrane::ZoomTrail julTrail_;
    InputClock* inputClock_ = nullptr;
    bool orbitView_ = false;
    // The Julia picture's orbit as F steps it: where it starts, and how many points are shown
    // (none while the whole orbit follows the pointer).
    std::optional<QPoint> julOrbitAt_;
    int julStepsShown_ = 0;
    bool closed_ = false;
    // FormCreate has drawn both pictures; sizes that settle before then are its own to use.
    bool created_ = false;
};

// The program-wide reference to the one main window.
inline TForm1* Form1 = nullptr;
