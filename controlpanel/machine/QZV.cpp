/*
 * Turns axis positions into text and reads such text back. FormatAxis renders one value through
 * the locale-aware float formatter with three or seven decimals. The XYZ and XYZA formatters join
 * these per-axis texts behind axis letters. getGCode splits a text into "key=value" words and
 * fills a TXyza from those it can read, skipping the rest. The methods keep no state between
 * calls.
 */
#include "controlpanel/machine/QZV.h"

#include "common/core/StringUtilities.h"

QString TQZV::FormatAxis(double value, bool DisplayOnly) const {
    // Minimum width 6, blank-filled, then trimmed: the width never shows.
    return FloatToLocaleText(value, DisplayOnly ? 3 : 7).trimmed();
}

QString TQZV::FormatAxis(int AxisNumber, const TXyza& pPosition, bool DisplayOnly) const {
    // Indices outside 0..3 give an empty string rather than reaching into pPosition.
    if (AxisNumber < 0 || AxisNumber > 3) return QString();
    return FormatAxis(pPosition[AxisNumber], DisplayOnly);
}

QString TQZV::FormatGCode(const TXyza& p, bool DisplayOnly) const {
    return "X" + FormatAxis(p.X, DisplayOnly) + " Y" + FormatAxis(p.Y, DisplayOnly) + " Z" +
           FormatAxis(p.Z, DisplayOnly);
}

QString TQZV::FormatXyz(const TXyza& p, bool DisplayOnly) const {
    return "X=" + FormatAxis(p.X, DisplayOnly) + " Y=" + FormatAxis(p.Y, DisplayOnly) +
           " Z=" + FormatAxis(p.Z, DisplayOnly);
}

QString TQZV::FormatXyza(const TXyza& p, bool DisplayOnly) const {
    QString s = FormatXyz(p, DisplayOnly);
    // A is left out at exactly zero, so a text from such a position reads back through getGCode
    // with A never assigned.
    if (p.A != 0.0) s += " A=" + FormatAxis(p.A, DisplayOnly);
    return s;
}

TXyza TQZV::getGCode(const QString& pXyz) const {
    TXyza result;
    const QChar sep = LocaleDecimalSeparator();
    // Words are split on blanks, and a word without '=' is skipped, so FormatGCode output such as
    // "X1.000 Y2.000" reads back with no axis set.
    for (const QString& part : pXyz.trimmed().split(u' ', Qt::SkipEmptyParts)) {
        const int eq = part.indexOf(u'=');
        if (eq < 0) continue;
        const QString value = part.mid(eq + 1).trimmed();
        bool numeric = true;
        // The value may hold only digits, minus, comma, dot or the locale separator; anything
        // else, e.g. "1e3", skips the whole word.
        for (QChar c : value)
            if (!(c.isDigit() || c == u',' || c == u'-' || c == u'.' || c == sep)) numeric = false;
        if (!numeric) continue;
        const QString key = part.left(eq).trimmed().toUpper();
        // Only the first letter of the key counts, so "Xpos=2" sets X just as "x=2" does; any
        // other key is ignored.
        double* target = key.startsWith(u'A')   ? &result.A
                         : key.startsWith(u'X') ? &result.X
                         : key.startsWith(u'Y') ? &result.Y
                         : key.startsWith(u'Z') ? &result.Z
                                                : nullptr;
        if (!target) continue;
        try {
            *target = StrToFloatNormalized(value, "0");
        } catch (const EConvertError&) {
            // A malformed number leaves the axis at 0.
        }
    }
    return result;
}
