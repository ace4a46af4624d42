/*
 * Estimates the selector-matching cost of a style sheet in one pass, without building a rule tree.
 * Measure gathers the text before each brace and keeps a stack that tells blocks of rules from
 * blocks of declarations; AddPrelude cuts a rule's text at its commas, and AddSelector adds each
 * piece to the shared totals.
 */
#include "documents/StyleSheetCost.h"

#include <vector>

#include <QString>

namespace {

bool IsCombinator(QChar c) { return c == u'>' || c == u'+' || c == u'~'; }

// One selector: its steps are the compound selectors between combinators.
void AddSelector(QStringView selector, StyleSheetCost& cost)
{
    // For "div > p" the spaces and the ">" each end a step, so d and p start one each: two steps,
    // one ancestor selector.
    qint64 steps = 0;
    bool inStep = false;
    for (const QChar c : selector) {
        if (c.isSpace() || IsCombinator(c)) {
            inStep = false;
        } else if (!inStep) {
            inStep = true;
            ++steps;
        }
    }
    // An empty piece, as after a trailing comma, costs nothing.
    if (steps == 0)
        return;
    ++cost.selectors;
    cost.steps += steps;
    if (steps > 1)
        ++cost.ancestorSelectors;
}

void AddPrelude(QStringView prelude, StyleSheetCost& cost)
{
    qsizetype start = 0;
    // Runs one past the end so that the last selector, which has no comma after it, is added too.
    for (qsizetype i = 0; i <= prelude.size(); ++i) {
        if (i == prelude.size() || prelude[i] == u',') {
            AddSelector(prelude.mid(start, i - start), cost);
            start = i + 1;
        }
    }
}

} // namespace

StyleSheetCost StyleSheetCost::Measure(QStringView css)
{
    StyleSheetCost cost;
    // What each open block holds: rules (the sheet itself, @media) or anything else.
    std::vector<bool> holdsRules{true};
    QString prelude;
    for (qsizetype i = 0; i < css.size(); ++i) {
        const QChar c = css[i];
        if (c == u'/' && i + 1 < css.size() && css[i + 1] == u'*') {
            const qsizetype end = css.indexOf(u"*/", i + 2);
            // Stops on the closing slash, which the loop's own increment then passes; an unclosed
            // comment ends the scan.
            i = end < 0 ? css.size() : end + 1;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            qsizetype j = i + 1;
            while (j < css.size() && css[j] != c) {
                if (css[j] == u'\\')
                    ++j;
                ++j;
            }
            if (holdsRules.back())
                prelude += css.mid(i, std::min(j + 1, css.size()) - i);
            i = j;
            continue;
        }
        if (c == u'{') {
            const QString p = prelude.trimmed();
            prelude.clear();
            // Pushed only so that the matching brace closes this block and not the one around it.
            if (!holdsRules.back()) {
                holdsRules.push_back(false);
            } else if (p.startsWith(u'@')) {
                holdsRules.push_back(p.startsWith(QLatin1String("@media"), Qt::CaseInsensitive)
                                     || p.startsWith(QLatin1String("@supports"), Qt::CaseInsensitive));
            } else {
                AddPrelude(p, cost);
                holdsRules.push_back(false);
            }
        } else if (c == u'}') {
            prelude.clear();
            // The sheet's own entry stays through stray closing braces, so back() has an element
            // to read.
            if (holdsRules.size() > 1)
                holdsRules.pop_back();
        } else if (c == u';') {
            // Ends a statement such as @import, whose text would otherwise run into the next
            // rule's selectors.
            prelude.clear();
        } else if (holdsRules.back()) {
            prelude += c;
        }
    }
    return cost;
}
