#pragma once

#include <QString>
#include <QStringView>

// How deeply the elements of an HTML text nest, found by a quick scan of its tags before the
// text goes to Qt's HTML reader. Qt's text layout takes time that grows fast with nesting
// (nested tables roughly double it at every level), so a page is judged on this first.
//
// The scan follows what HTML readers do with the common unclosed elements: a new paragraph,
// list item, table cell or row ends the open one, and an end tag closes everything opened
// inside its element. Comments, declarations and the content of <script>, <style>, <title>
// and <textarea> are passed over; elements that have no content (<br>, <img>, ...) do not nest.
//
// The same scan counts what else Qt's reader spends its time and memory on: the elements (each
// is matched against every style rule), the pictures, the text of the page's <style> elements, and the grid
// of every table (rows times the columns that its cells' colspans add up to, a rowspan
// counting in every row it spans), which Qt's table holds cell by cell.
struct HtmlNesting {
    int depth = 0;       // deepest element nesting reached
    int tableDepth = 0;  // most tables open inside one another
    qint64 elements = 0;
    qint64 pictures = 0;   // <img> elements
    qint64 tableCells = 0; // grid cells of all tables together
    QString styleText;

    // The scan stops as soon as either limit is passed, so its work stays in proportion to
    // the text's length times `maxDepth`.
    static HtmlNesting Measure(QStringView html, int maxDepth, int maxTableDepth);
};
