#pragma once
// Sets the user's decimal separator for one test and puts the old one back.

#include "common/core/StringUtilities.h"

#include <QChar>

class SeparatorScope {
public:
    explicit SeparatorScope(QChar sep) : fOld(LocaleDecimalSeparator()) { SetLocaleDecimalSeparator(sep); }
    ~SeparatorScope() { SetLocaleDecimalSeparator(fOld); }

private:
    QChar fOld;
};
