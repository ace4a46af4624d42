#pragma once

#include <QString>
#include <QStringView>

// Text shapers lay out a letter with all the combining marks that follow it as one cluster, in
// time that grows with the square of the cluster's length. No script writes more than a few
// marks on one letter; Unicode's stream-safe form allows 30.
constexpr int kMaxCombiningMarks = 30;

// `text` with every mark past the first kMaxCombiningMarks in a row dropped.
QString CapCombiningMarks(QStringView text);
