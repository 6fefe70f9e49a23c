#pragma once
// The messages of one translation component: texts looked up by their key
// without regard to the case of the letters A to Z.
#include "data/Class_BasicIDPropList.h"
#include "data/Class_BasicProp.h"

// One message; its ID is the message key.
class TMessageValue : public TBasicIDProp
{
    TALLYVOX_DATA_CLASS(TMessageValue)

public:
    QString Value;
};

class TMessageValues : public TBasicIDPropList<TMessageValue>
{
public:
    explicit TMessageValues(bool AOwnsObjects = true);

    // By ID, ordinal comparison, ascending.
    void SortByValue();
};
