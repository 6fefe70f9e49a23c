#pragma once
// The system volume controls as the sound server offers them: cards are the
// mixers, outputs sit under "[Playback]", inputs under "[Record]", and a
// loopback into an output is a line of that output.
#include "audio/SystemMixer.h"

#include <vector>

std::vector<TAudioControl> ReadSoundServerControls();
// The bitwise CRC-32 (IEEE) of the UTF-8 bytes of Text.
quint32 TextCrc32(const QString &Text);
