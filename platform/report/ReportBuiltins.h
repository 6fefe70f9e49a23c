#pragma once
// The built-in functions that memo expressions and layout scripts share:
//
//   IIF(c, a, b)                    FormatFloat(picture, x)   FormatDateTime(picture, x)
//   Copy(s, index, count)           Pos(sub, s)               Length(s)
//   UpperCase(s)  LowerCase(s)      Trim(s)                   IntToStr(n)
//   StrToInt(s)   FloatToStr(x)     Now   Date                Round(x)  Trunc(x)  Abs(x)
//
// Texts count from 1; Round rounds halves to even; names compare without
// regard to case. Nothing here reaches a file, a process or the network.
#include "core/FormatSettings.h"

#include <QString>
#include <QVariant>

namespace TfrxBuiltins {

// False when Name is no built-in function; raises EExpressionError for
// arguments it cannot take (a wrong count, a text where a number is needed).
bool Call(const QString &Name, const QVariantList &Args, const TFormatSettings &Settings,
          QVariant &Result);
bool Exists(const QString &Name);

} // namespace TfrxBuiltins
