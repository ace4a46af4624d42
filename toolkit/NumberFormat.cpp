#include "toolkit/NumberFormat.h"

#include <cmath>

#include <QLocale>
#include <QRegularExpression>

#include "core/NumberText.h"
#include "files/PlatformError.h"

QString DecimalSeparator() { return QLocale().decimalPoint(); }

QString FloatToStr(kestrane::Extended value)
{
    return QString::fromStdString(kestrane::FormatGeneral(value, DecimalSeparator().toStdString()));
}

double StrToFloat(const QString& text)
{
    const auto fail = [&] {
        throw PlatformError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    };
    const QString sep = DecimalSeparator();
    QString s = text.trimmed();
    if (sep != QLatin1String(","))
        s.replace(sep, QLatin1String(","));

    // Digits may end in the separator ("5," is 5, as the draw button already offers it);
    // a separator needs a digit on at least one side.
    static const QRegularExpression pattern(
        QStringLiteral("^[+-]?(\\d+(,\\d*)?|,\\d+)([eE][+-]?\\d+)?$"));
    if (!pattern.match(s).hasMatch())
        fail();
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(s, &ok);
    if (!ok || !std::isfinite(v))
        fail();
    return v;
}
