#pragma once

#include <QStringView>

// What a style sheet costs Qt's HTML reader, found by a quick scan before the page is read.
// Qt matches every selector against every element of the page, and a selector of several
// steps with an ancestor between them ("div p", "* * *") walks up the element's ancestors,
// so a few hundred rules on a page of a few thousand elements take minutes.
struct StyleSheetCost {
    qint64 selectors = 0;        // rules count once per selector in their list
    qint64 steps = 0;            // compound selectors over all of them
    qint64 ancestorSelectors = 0; // selectors of more than one step

    // Selector steps tried per element of a page whose elements nest `depth` deep, at most.
    qint64 WorkPerElement(int depth) const { return steps + ancestorSelectors * qint64(depth); }

    StyleSheetCost& operator+=(const StyleSheetCost& other)
    {
        selectors += other.selectors;
        steps += other.steps;
        ancestorSelectors += other.ancestorSelectors;
        return *this;
    }

    // Comments, strings and declaration blocks are passed over; the rules inside @media and
    // the like count as rules, the blocks of other at-rules (@font-face, @page) do not.
    static StyleSheetCost Measure(QStringView css);
};
