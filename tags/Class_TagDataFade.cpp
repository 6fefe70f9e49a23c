// The fade kept in the tags of a file.
#include "tags/Class_TagData.h"

void TTagData::DecodeFade()
{
    HasFade = false;
}

void TTagData::ClearFade()
{
    HasFade = false;
    for (TTag *Tag : Tags)
        Tag->SetStrValue(TTagValueType::tvFade, QString());
}

void TTagData::AssignFade(const TTagData &Data)
{
    HasFade = Data.HasFade;
}
