/*
 * Builds the error texts and throws for the list template; no function here returns, so callers
 * need no fallback value after the call, and the int arguments are reported unchanged.
 */
#include "data/Class_AbstractDataList.h"

namespace DataListErrors {

void RaiseIndexError(int Index, int Count)
{
    throw EArgumentOutOfRangeException(
        QStringLiteral("Argument out of range (index %1, count %2)").arg(Index).arg(Count));
}

void RaiseInvalidCast(const QString &AClassName, const QString &ATarget)
{
    throw EInvalidCast(
        QStringLiteral("Invalid class typecast (%1 is not %2)").arg(AClassName, ATarget));
}

void RaiseNotOwner()
{
    throw Exception(QStringLiteral("The list does not own its items and cannot take one over"));
}

} // namespace DataListErrors
