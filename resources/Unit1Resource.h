#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <vector>

// The description of the main window: every control with its parent, kind, designed
// geometry, captions, hints, items, fonts and colours. The window is built from it; the
// layout replaces the designed positions at run time.
namespace resource {

enum class Kind {
    PageControl, TabSheet, Picture, PaintBox, Bevel, Gauge, Label, StatusLine,
    Button, RadioGroup, Edit, HtmlViewer, RichEdit, SaveDialog
};

struct Font {
    QStringList families;  // first choice first; empty: the parent's font
    int pixelHeight = 0;
    bool bold = false;
    QColor color;    // invalid: the system's window-text colour
};

// What a screen reader says of a control. Written for speech: full words, Cyrillic letters
// throughout, the picture a button works on.
struct Spoken {
    QString name;         // empty: the caption, or what the control shows
    QString description;  // what the control is for
};

struct Control {
    QString name;
    Kind kind;
    QString parent;  // empty: the window itself
    int left, top, width, height;
    QString caption;
    QString hint;
    Spoken spoken;
    bool visible = true;
    bool showHint = false;
    Font font;
    QStringList items;
    int itemIndex = -1;
    int tabOrder = -1;
    bool innerBorder = false;  // pages: a 1-pixel border inside which the controls sit
};

struct Window {
    QString caption;
    int left, top, clientWidth, clientHeight;
    Font font;
    bool stayOnTop;
};

const Window& MainWindow();
const std::vector<Control>& MainControls();

// The About text shown when no "about.rtf" is found.
QString BuiltInAboutText();

// The program's icon in every size it is drawn in, for the window's title bar and task list.
QIcon WindowIcon();

}  // namespace resource
