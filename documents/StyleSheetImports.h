#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The @import rules at the head of a style sheet, the only ones Qt's HTML reader follows.
//
// Qt reads an imported sheet, then the sheets that one imports, and so on, one level of its own
// recursion per level of imports; a chain of some ten thousand tiny files overflows the stack.
// It skips an import only when the same href text came before, so a sheet that imports itself
// under new names ("a.css?1", "a.css?2", ...) is read again for each. The viewer therefore puts
// the imported sheets in place of these rules itself, within its bounds, and gives Qt sheets
// without imports: Qt never follows one.
struct StyleSheetImports {
    QStringList hrefs; // the sheets to put in place, in order, for a screen
    QString rest;      // the sheet after its leading @charset and @import rules

    // Splits `css` as Qt's reader reads its head: after an optional @charset, white space,
    // comments and "<!--" "-->", each "@import" with a string or url() and an optional list of
    // media, to its semicolon. An import for other media than "screen" or "all" is dropped; the
    // head ends at the first thing that is not one of these.
    static StyleSheetImports Split(QStringView css);
};
