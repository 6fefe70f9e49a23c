#pragma once
// Where a back end stands with its media, shared by the player and every
// back end.
#include <QString>

enum class TPlayStatus
{
    psStop,
    psPlay,
    psPause,
    // A play request waits for data (a network stream filling its buffer).
    psLoad
};

namespace TPlayStatusTypeHelper {
// "Stop", "Play", "Pause", "Load"; the empty text for a value outside them.
QString ToString(const TPlayStatus &self);
} // namespace TPlayStatusTypeHelper
