#pragma once

#include <memory>

#include <QString>
#include <QWidget>

#include "toolkit/FramePacer.h"

class FrameGate;
class QFont;
class QTextLayout;

// A horizontal progress gauge: navy bar on white, a border, the percentage done as text.
// Progress is held between 0 and the maximum; lowering the maximum lowers the progress.
//
// Renders hold the event loop, so the gauge shows itself while they run: every change of the
// progress is kept, and a change of the percentage shown goes to the screen at once when the
// pacer and the display's gate allow a frame (see FramePacer); otherwise it waits for the next
// frame, or for the event loop once the render has ended. Setting the progress to 0 starts the
// work afresh, and its first frame waits (FramePacer::kFirstFrame): a render that ends sooner
// sends no frame of its own. Just before such a frame the gauge announces it (FrameDue), so
// that what the render drew elsewhere in the window joins the same frame.
class Gauge : public QWidget {
    Q_OBJECT

public:
    explicit Gauge(QWidget* parent = nullptr);
    ~Gauge() override;

    int MaxValue() const { return max_; }
    int Progress() const { return progress_; }
    void SetMaxValue(int v);
    void SetProgress(int v);
    void AddProgress(int v) { SetProgress(progress_ + v); }
    int PercentDone() const;
    // The display's gate for the frames this gauge sends; none (the default) lets every
    // frame the pacer allows go out. The gate outlives the gauge or is reset before it goes.
    void SetFrameGate(FrameGate* gate) { gate_ = gate; }

signals:
    // A frame is about to go out while the event loop is held; mark what else should be in it.
    void FrameDue();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    // Sends the percentage to the screen when it changed and a frame may go out, and tells a
    // screen reader of each new percentage (not of every step, which would flood it).
    void Present();
    // The percentage laid out once for both of its colours, and kept while it reads the same:
    // each render ends on the same "100%".
    const QTextLayout& Label(const QString& text, const QFont& font);

    int max_ = 100;
    int progress_ = 0;
    int shownPercent_ = -1;  // the percentage on the screen, -1 before the first paint
    int spokenPercent_ = 0;  // the percentage a screen reader was last told of
    FramePacer pacer_;
    FrameGate* gate_ = nullptr;
    std::unique_ptr<QTextLayout> label_;
};
