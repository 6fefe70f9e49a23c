/*
 * Holds the parts of the identifier list that do not depend on its item class.
 */
#include "data/Class_BasicIDPropList.h"

#include "core/Hooks.h"

namespace IDPropListDetail {

TDataID HashKey(const TDataID &ID, bool CaseSensitive)
{
    if (CaseSensitive)
        return ID;
    // "Ab1" and "aB1" both give "ab1"; letters outside A to Z keep their case.
    TDataID Result = ID;
    for (QChar &C : Result)
        if (C >= u'A' && C <= u'Z')
            C = QChar(C.unicode() + (u'a' - u'A'));
    return Result;
}

int CompareIDs(const TDataID &Left, const TDataID &Right)
{
    return QString::compare(Left, Right, Qt::CaseSensitive);
}

void RaiseDuplicate(const TDataID &ID)
{
    throw EPropDuplicateError(Hooks::GetVarFormat(QStringLiteral("DuplicateValue"), {ID}));
}

TColor RandomColor(const std::function<bool(TColor)> &IsTaken)
{
    constexpr int Draws = 6;
    // This draw counts too, so at most five follow, and the sixth is returned untested.
    TColor Color = ColorUtil().NextHSVColor();
    for (int Draw = 1; Draw < Draws && IsTaken(Color); ++Draw)
        Color = ColorUtil().NextHSVColor();
    return Color;
}

} // namespace IDPropListDetail
