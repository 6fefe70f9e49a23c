/*
 * Derives the preview window's texts from a media item and passes the headphones' settings to its
 * player.
 */
#include "app/Form_MediaPlayer.h"

#include "audio/Audio_UniPlayer.h"
#include "core/Hooks.h"
#include "media/Class_CommonSettings.h"
#include "media/Class_Media.h"

#include <QFileInfo>

QString MediaPlayerCaption(const TMedia &Media)
{
    const QString Title = Media.Title();
    // Only a truly empty title falls back to the file name; one made of spaces is returned as it
    // is.
    return Title.isEmpty() ? QFileInfo(Media.FileName()).fileName() : Title;
}

QString MediaPlayerMissingFileText(const TMedia &Media)
{
    return Hooks::GetVar(QStringLiteral("Error.FileNotFound")) + QStringLiteral("\r\n") +
           Media.FileName();
}

void SetupPreviewPlayer(TUniPlayer &Player, const TCommonSettings &Settings)
{
    Player.SetDirectShowTypes(Settings.Mode_Play_DirectShowTypes());
    if (const TMixerDevice *Device = Settings.Device_Play(TMixerDeviceID::midHeadphones))
        Player.SetDevice(Device);
    // Set even when no headphones device was found.
    Player.SetMaxVolumePercent(Settings.Device_VolumePercent(TMixerDeviceID::midHeadphones));
}
