#pragma once
// Play logs as the playout program writes them, one per day.
#include <QByteArray>
#include <QList>

namespace testutil {

inline QByteArray LogItem(const char *Path, const char *Title, const char *Type, const char *List,
                          const char *Start, const char *Stop, const char *Length)
{
    return QByteArray("Path=") + Path + "\r\nTitle=" + Title + "\r\nTime=" + Length +
           "\r\nStartTime=" + Start + "\r\nStopTime=" + Stop + "\r\nPlayListType=" + Type +
           "\r\nPlayListName=" + List + "\r\n\r\n";
}

inline QByteArray PlayLog(const QList<QByteArray> &Items)
{
    return "\xEF\xBB\xBF[Files]\r\n" + Items.join(QByteArray());
}

} // namespace testutil
