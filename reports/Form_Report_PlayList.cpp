/*
 * Keeps one process-wide callback that yields the archive loader, and regroups loaded media items
 * into playlists. Get runs the callback anew on each call, so callers see whatever it answers at
 * that moment.
 */
#include "reports/Form_Report_PlayList.h"

#include "media/Class_MediaList.h"
#include "media/Class_PlayLists.h"

namespace ReportLoaderProvider {

namespace {
TGet &Provider()
{
    static TGet Instance;
    return Instance;
}
} // namespace

void Set(TGet Get)
{
    Provider() = std::move(Get);
}

TTallyvoxLoader *Get()
{
    return Provider() ? Provider()() : nullptr;
}

} // namespace ReportLoaderProvider

namespace ReportPlayLists {

namespace {

std::unique_ptr<TMedia> CopyOf(const TMedia &Item)
{
    auto Copy = std::make_unique<TMedia>();
    Copy->Assign(Item);
    return Copy;
}

TPlayList *NewPlayList(TPlayLists &PlayLists)
{
    return PlayLists.Add(std::make_unique<TPlayList>());
}

} // namespace

void Split(const TMediaList &Medias, bool Split, TPlayLists &PlayLists)
{
    PlayLists.Clear();
    TPlayList *Current = nullptr;
    for (const TMedia *Item : Medias) {
        // With Split, titles A, A, B, A give playlists of 2, 1 and 1 items: only the current
        // playlist is compared, so a title that returns later starts a new one.
        if (!Current || (Split && Item->ListTitle != Current->Header.Title)) {
            Current = NewPlayList(PlayLists);
            if (Split) {
                Current->Header.Title = Item->ListTitle;
                Current->Header.Start.SetDateTime(Item->LogStartTime);
            }
        }
        Current->Medias().Add(CopyOf(*Item));
    }
}

} // namespace ReportPlayLists
