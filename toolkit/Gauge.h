#pragma once

#include <QWidget>

// A horizontal progress gauge: navy bar on white, a border, the percentage done as text.
// Progress is held between 0 and the maximum; lowering the maximum lowers the progress.
class Gauge : public QWidget {
    Q_OBJECT

public:
    explicit Gauge(QWidget* parent = nullptr);

    int MaxValue() const { return max_; }
    int Progress() const { return progress_; }
    void SetMaxValue(int v);
    void SetProgress(int v);
    void AddProgress(int v) { SetProgress(progress_ + v); }
    int PercentDone() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int max_ = 100;
    int progress_ = 0;
};
