#pragma once
// What the preview window decides apart from its controls: its caption, the
// text shown for a file that is gone, and how the preview player is set up
// from the settings before it plays.
#include <QString>

class TCommonSettings;
class TMedia;
class TUniPlayer;

// The item's title, or the file name without its folder when the title is empty.
QString MediaPlayerCaption(const TMedia &Media);

// "Error.FileNotFound", a line break and the file name.
QString MediaPlayerMissingFileText(const TMedia &Media);

// The settings' decoder types, the headphones device (a missing one leaves
// the player's device alone) and the headphones' volume ceiling.
void SetupPreviewPlayer(TUniPlayer &Player, const TCommonSettings &Settings);
