#pragma once

#include <QGroupBox>
#include <QStringList>
#include <vector>

class QRadioButton;

// A captioned group of radio buttons in one column. ItemIndex is -1 when none is selected.
// Click fires only when the selection changes, whether the user or the program changed it.
// The frame is drawn as the classic group box draws it, its top line through the middle of the
// caption, so the items have the whole height below the caption. (Fusion draws the line below
// a caption row as high as a radio indicator, where the first item of a low group would sit
// on it.)
//
// A button clicked by the mouse or the keyboard shows its new state in the window's next frame,
// not in a frame of its own just before Click: a render that Click starts would otherwise begin
// beside the compositor drawing that frame, and under one that draws in software (llvmpipe)
// the two share the processor. A render's first frame, or the frame after a short one, shows
// the new selection together with the pictures.
class RadioGroup : public QGroupBox {
    Q_OBJECT

public:
    explicit RadioGroup(QWidget* parent = nullptr);

    int ItemIndex() const { return index_; }
    void SetItemIndex(int index);
    QStringList Items() const;
    void ClearItems();
    void AddItem(const QString& text);
    void SetItems(const QStringList& items);
    QRadioButton* Button(int index) const;
    // Where the caption is drawn: on the frame's top line, at the left.
    QRect CaptionRect() const;
    // Where the items go: inside the frame, below the caption.
    QRect ItemArea() const;
    // The group's height that holds items of this total height in its item area.
    int HeightFor(int itemsHeight) const;

signals:
    void Click();

protected:
    // The items are drawn in the group's style, one given to the group included.
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void ArrangeButtons();
    // Lets the button's release reach it without the frame Qt sends at once (see above).
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::vector<QRadioButton*> buttons_;
    int index_ = -1;
    bool releasing_ = false;
};
