/*
 * Finds where the first word of a G-code line ends and cuts off words already read.
 */
#include "controlpanel/machine/Parser.h"

// Example: "G01X1" has no blank, so limit is 5; the scan stops at 'X' and returns 3.
int TParser::getEndPoint(QString& pGCode) const {
    pGCode = pGCode.trimmed();
    const int blank = pGCode.indexOf(u' ', 1); // from position 2 on
    const int limit = blank >= 0 ? blank + 1 : int(pGCode.size());
    if (limit >= 3) {
        for (int i = 3; i <= limit && i <= pGCode.size(); ++i) {
            const QChar c = pGCode.at(i - 1);
            if (c.isLetter() || c == u'(' || c == u')') return i - 1;
        }
    }
    return limit;
}

QString TParser::MoveToNextGcode(const QString& ps, int idx) const {
    if (idx < 0) idx = 0;
    if (idx >= ps.size()) return QString();
    return ps.right(ps.size() - idx);
}
