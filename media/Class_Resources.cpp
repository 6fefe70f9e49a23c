/*
 * Loads the shared pictures from the program's built-in resources and hands them out through a
 * single object. The constructor registers the resources and then fills one image list after
 * another from picture names. A name's place in its list becomes the picture's index, so the order
 * of the names must agree with the index enumerations in the header.
 */
#include "media/Class_Resources.h"

#include <QPixmap>
#include <QStringList>

namespace {

void Fill(TImageList &List, const QStringList &Names)
{
    for (const QString &name : Names)
        List.Add(QPixmap(QStringLiteral(":/CommonResources/%1.png").arg(name)));
}

} // namespace

TCommonResources::TCommonResources()
{
    // Must come before the first Fill: until the resources are registered their paths may not
    // resolve, and QPixmap reports a missing file only by being null.
    Q_INIT_RESOURCE(Class_Resources);
    Fill(Images_Media_PlayStatus, {QStringLiteral("play"), QStringLiteral("pause")});
    Fill(Images_Media_Mark,
         {QStringLiteral("mark_erase"), QStringLiteral("mark_cycle"),
          QStringLiteral("mark_cycle_start"), QStringLiteral("mark_cycle_stop"),
          QStringLiteral("mark_stop_pause"), QStringLiteral("mark_stop_break"),
          QStringLiteral("mark_lock")});
    Fill(Images_List_Type,
         {QStringLiteral("list_trash"), QStringLiteral("list_folder"),
          QStringLiteral("list_reserve"), QStringLiteral("list_autojingle"),
          QStringLiteral("list_text"), QStringLiteral("list_music"),
          QStringLiteral("list_document"), QStringLiteral("list_shield")});
    Fill(Images_Media_Tag, {QStringLiteral("tag"), QStringLiteral("tag_fade"),
                            QStringLiteral("tag_intro"), QStringLiteral("tag_fade_intro")});
    Fill(Images_Media_Wave,
         {QStringLiteral("wave_trim"), QStringLiteral("wave"), QStringLiteral("trim")});
    Fill(Images_Error, {QStringLiteral("warning")});
    Fill(Images_Hour_Mark, {QStringLiteral("new_hour")});
}

const TCommonResources &TCommonResources::Instance()
{
    static const TCommonResources resources;
    return resources;
}
