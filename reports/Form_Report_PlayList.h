#pragma once
// What the play-list report window does without its controls: where it finds
// the loaded archive, and how the loaded items become the playlists a report
// walks. The window itself is the widget half of this unit.
#include <functional>

class TMediaList;
class TPlayLists;
class TTallyvoxLoader;

// The archive loader of the main window. The main window installs it; while
// none is installed no archive counts as loaded.
namespace ReportLoaderProvider {
using TGet = std::function<TTallyvoxLoader *()>;
// An empty function removes the provider.
void Set(TGet Get);
TTallyvoxLoader *Get();
} // namespace ReportLoaderProvider

namespace ReportPlayLists {
// Empties PlayLists, then fills it with deep copies of the items of Medias:
// with Split a new playlist starts at every item whose playlist title differs
// (exactly) from the one before, titled so and starting at that item's log
// start; without it one untitled playlist holds them all. No items, no
// playlist.
void Split(const TMediaList &Medias, bool Split, TPlayLists &PlayLists);
} // namespace ReportPlayLists
