/*
 * Turns a playback state into its display name through a table indexed by the enum's numeric
 * value, so the table must keep the order of TPlayStatus.
 */
#include "audio/Audio_PlayStatus.h"

#include <array>

QString TPlayStatusTypeHelper::ToString(const TPlayStatus &self)
{
    static const std::array<QString, 4> Names = {QStringLiteral("Stop"), QStringLiteral("Play"),
                                                 QStringLiteral("Pause"), QStringLiteral("Load")};
    const auto Index = static_cast<std::size_t>(self);
    return Index < Names.size() ? Names.at(Index) : QString();
}
