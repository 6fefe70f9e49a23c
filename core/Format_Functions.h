#pragma once
// The printf-like Format of the program's texts. Formats come from language
// files, so a format that does not fit its arguments must fail cleanly: it
// raises EConvertError and never reads past the arguments or the format.
//
// Syntax of one specifier: "%" [index ":"] ["-"] [width] ["." precision] type
//   index, width, precision: decimal digits or "*" (the next argument, an integer)
//   index: the argument to use; the following specifiers continue after it
//   "-": left-justify within width (blanks pad on the right instead of the left)
//   type (either case):
//     d  integer, decimal; precision = least number of digits
//     u  integer, decimal, unsigned bit pattern
//     x  integer, upper-case hexadecimal bit pattern; precision as for d
//     e  float, scientific "d.dddE+ddd"; precision = significant digits (15)
//     f  float, fixed; precision = decimals (2)
//     g  float, shortest of fixed and scientific; precision = significant digits (15)
//     n  float, fixed with thousand separators; precision = decimals (2)
//     m  float, money in the user's currency format; precision = decimals
//     p  pointer or integer, 16 upper-case hexadecimal digits
//     s  text or character; precision = most characters taken
//   "%%" is one "%". Surplus arguments are no error.
// Separators and currency come from the user's format settings.
#include "core/Exception.h"

#include <QString>
#include <QVariantList>

// Raised by Format for a malformed format, a missing argument or one of the
// wrong type.
TALLYVOX_DECLARE_EXCEPTION(EConvertError, Exception)

QString Format(const QString &AFormat, const QVariantList &Args);
