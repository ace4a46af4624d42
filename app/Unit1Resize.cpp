// Following the window's size when the window manager or the user changes it.
#include "Unit1.h"

#include "Gauge.h"
#include "Init.h"
#include "PaintBox.h"
#include "PictureSurface.h"
#include "StatusLine.h"

void TForm1::FormResize()
{
    // The layout for the window's present place and size; run at a size the layout itself
    // made, it changes nothing, so following a resize cannot start another one.
    const QSize mandel = Image1->size();
    const QSize julia = Image2->size();
    const QSize sketch = PaintBox1->size();
    ArrangeFormInPlace();
    if (Image1->size() == mandel && Image2->size() == julia) {
        // A change of height alone moves only the strip under the pictures.
        if (PaintBox1->size() != sketch && sketchPoint_)
            DrawSketch(*sketchPoint_);
        return;
    }

    // Both pictures again at their new size, showing the same parts of the plane and the same
    // C, as after a change of resolution; the zoom state is left as it was.
    const bool applyZoom = state_.ApplyZoom;
    RenderBothAtNewSize();
    state_.ApplyZoom = applyZoom;
}

void TForm1::RenderBothAtNewSize()
{
    Gauge1->SetProgress(0);
    state_.ApplyZoom = false;
    StatusBar1->hide();
    ManFill();
    JullFill();
    StatusBar1->show();
    if (sketchPoint_)
        DrawSketch(*sketchPoint_);
}
