#pragma once
// The media item of playlists, list files and play logs, and what is read of
// its file when its information is loaded.
#include <QString>

// What to read when the information of a media item is loaded. The settings
// object keeps one for loading the archive and one for playing.
struct TMediaReadMode
{
    bool Info_ReadTag = true;
    bool Info_ReadInfo = true;
    bool Info_ReadWaveForm = false;
    bool Info_TrimFade = false;
    bool Info_FileNameTime = false;
    bool Fade_ReadWaveForm = true;
    bool Tag_Title = true;
    bool Tag_Fade = false;
    bool Tag_PreserveFileTime = false;
    bool Basoran_Pro = false;
    bool Basoran_Mini = false;
    QString Basoran_Name;
    bool Basoran_FullPathOnly = false;
    bool Basoran_Title = false;
    bool Basoran_Fade = false;
    bool Basoran_PreservePersonal = false;

    // Back to the values above.
    void Clear() { *this = TMediaReadMode(); }
    // Whether the media database is to be asked: a database to ask (the mini
    // one, or the full one with a name) and something to take from it.
    bool UseBasoranInfo() const
    {
        return (Basoran_Mini || (Basoran_Pro && !Basoran_Name.isEmpty())) &&
               (Basoran_Title || Basoran_Fade);
    }
};
