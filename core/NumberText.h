#pragma once
// Number texts of the fixed storage format: "," as decimal separator, no
// grouping, independent of the process locale.
#include <QChar>
#include <QString>
#include <QStringView>

// The shortest text of at most 15 significant digits: plain digits for
// magnitudes from 0.00001 below 1E15, else "d,dddE[-]x"; "NAN", "INF", "-INF".
QString FloatToStorageText(double value);
// Optional sign, digits with an optional "," fraction, optional exponent "E"
// with a signed whole number; blanks around it are allowed.
bool StorageTextToFloat(QStringView text, double &value);
// Exactly decimals (0 to 10) fraction digits, halves rounded away from zero on the
// 15 significant digits of the value.
QString FloatToFixedText(double value, int decimals, QChar decimalSeparator);
// The same for 0 to 18 decimals (the range of the printf-like Format).
QString FloatToFixedDigits(double value, int decimals, QChar decimalSeparator);

// Decimal with an optional sign, or hexadecimal after "$" or "0x" taken as the
// bit pattern of the type; leading blanks allowed, nothing may follow.
bool TryParseInt32(QStringView text, qint32 &value);
bool TryParseInt64(QStringView text, qint64 &value);
