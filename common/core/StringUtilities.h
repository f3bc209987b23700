#pragma once
// Number texts typed with any of several decimal separators, locale-free
// number output for G-code and controller commands, and the small text
// routines the serial protocol and the run loops use on replies and lines.

#include <QChar>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <stdexcept>

// Raised by the locale float parser when a text is not a number.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The one process-wide decimal separator that number texts shown to or typed
// by the user use. It defaults from the user's locale; tests set it.
QChar LocaleDecimalSeparator();
void SetLocaleDecimalSeparator(QChar separator);

// The characters a user may type as decimal separator.
inline const QString AcceptedDecimalSeparators = QStringLiteral("';:.,`");

// --- Number texts -----------------------------------------------------------

QString NormalizeNumberText(const QString& text, const QString& defaultText);
// NormalizeNumberText, then the locale float parser; throws EConvertError.
double StrToFloatNormalized(const QString& text, const QString& defaultText);

// The locale float parser: blanks around the number are allowed, the decimal
// separator must be the locale one. Throws EConvertError.
double StrToFloatLocale(const QString& text);
bool TryStrToFloatLocale(const QString& text, double& value);

// Fixed decimals with the locale separator (display texts).
QString FloatToLocaleText(double value, int decimals);
// Exactly four decimals with "." whatever the locale (G-code words).
QString FloatToDotText(double value);
// General form for commands sent to a controller: at most 15 significant
// digits, no trailing zeros, never an exponent, always ".".
QString FloatToGeneralDotText(double value);

// --- Key filters for edit boxes: a refused key is set to 0 --------------------

void FilterSignedNumberKey(const QString& text, const QString& selectedText, int cursorPosition, QChar& key);
void FilterUnsignedNumberKey(const QString& text, const QString& selectedText, QChar& key,
                             Qt::CaseSensitivity selectionMatch = Qt::CaseSensitive);
void FilterDigitKey(const QString& text, QChar& key);
void FilterLetterKey(const QString& text, QChar& key);

// --- Text search and extraction (keys compare case-insensitively, 1-based) -----

int LastPosText(const QString& text, const QString& key, int startOffset);
// Returns key + the digits and "." behind it. A feed word ("F") loses its
// fraction in the result and, at the place it was found, in the text.
QString ExtractNumberAfter(QString& text, const QString& key);
QString ShowLineEnds(const QString& text);
QString CopyUntilChar(const QString& text, int startPosition, QChar stopChar);
QString CopyTrimmed(const QString& text, int startPosition, int count);
QString CopyFromKey(const QString& text, const QString& key, int count);
QString ExtractBetween(const QString& text, const QString& startKey, const QString& endKey,
                       bool skipStartKey);
// mode 1 drops empty parts; mode 0 keeps those between delimiters.
QStringList SplitString(const QString& text, const QString& delimiter, int mode);
void UpCaseAsciiChar(QChar& c);
QString CapitalizeWords(const QString& text);
QString CapitalizeSentences(const QString& text);
void TidyStringList(QStringList& list);

// --- Others ------------------------------------------------------------------

using TAxisValues = std::array<double, 4>; // X, Y, Z, A
TAxisValues& ClearAxisValues(TAxisValues& values);
inline bool IntToBool(std::int32_t value) {
    return value != 0;
}
