/*
 * Turns case-sensitive hashing off at construction, before any message is added.
 */
#include "framework/MessageValues.h"

TMessageValues::TMessageValues(bool AOwnsObjects) : TBasicIDPropList<TMessageValue>(AOwnsObjects)
{
    SetCaseSensitiveHash(false);
}

void TMessageValues::SortByValue()
{
    SortByID();
}
