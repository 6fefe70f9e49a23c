#pragma once
// How an auto-jingle playlist of the playout program puts jingles between
// the items of the other playlists: how often, and after which kinds of items.
// Stored as lines of the playlist header.
#include "media/Class_PlayType.h"

#include <QString>
#include <QStringList>

enum class TAutoJinSelectMode
{
    ajsm_Random,
    ajsm_OneByOne
};

struct TAutoJingleSettings
{
    // The playout program's working state; never stored.
    qint32 Work_LastFileIndex = -1;
    qint32 Work_LastCount = 0;
    qint32 Work_LastTime = 0;

    qint32 FileInterval = 0;
    qint32 TimeInterval = 0;
    bool DontNull = false;
    TAutoJinSelectMode SelectMode = TAutoJinSelectMode::ajsm_Random;

    // One flag per kind in the order File, Music, Program, Ads, News, Hot.
    bool EnableFile = false;
    bool EnableMusic = false;
    bool EnableProgram = false;
    bool EnableAds = false;
    bool EnableNews = false;
    bool EnableHot = false;
    bool DisableFile = false;
    bool DisableMusic = false;
    bool DisableProgram = false;
    bool DisableAds = false;
    bool DisableNews = false;
    bool DisableHot = false;
    bool DisableAfterFile = false;
    bool DisableAfterMusic = false;
    bool DisableAfterProgram = false;
    bool DisableAfterAds = false;
    bool DisableAfterNews = false;
    bool DisableAfterHot = false;

    void Clear() { *this = TAutoJingleSettings(); }
    void Write(QStringList &Lines) const;
    // True when Key is one of these settings (an unknown select mode included).
    bool Read(const QString &Key, const QString &Value);

    TPlayTypeSet EnabledTypes() const;
    TPlayTypeSet DisabledTypes() const;
    TPlayTypeSet DisabledAfterTypes() const;

    friend bool operator==(const TAutoJingleSettings &, const TAutoJingleSettings &) = default;
};
