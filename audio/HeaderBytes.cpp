/*
 * Reads, replaces and copies whole files for the tag and header code. Replacement is left to
 * filerewrite::Replace, with the BeforeReplace hook run between the caller's writing and the end
 * of the callback.
 */
#include "audio/HeaderBytes.h"

#include "core/FileRewrite.h"

#include <QFile>

namespace headerbytes {

namespace {

// A static inside the function exists from its first use on, whatever the order in which other
// globals are set up. The one hook is shared by all callers.
TBeforeReplace &BeforeReplace()
{
    static TBeforeReplace Hook;
    return Hook;
}

} // namespace

void SetBeforeReplace(TBeforeReplace Hook)
{
    BeforeReplace() = std::move(Hook);
}

bool ReplaceFile(const QString &FileName, const std::function<bool(QIODevice &)> &Write,
                 QString &Error)
{
    return filerewrite::Replace(
        FileName,
        [&](QFile &File) {
            if (!Write(File))
                return false;
            if (BeforeReplace() && !BeforeReplace()()) {
                Error = QStringLiteral("Interrupted before the file was replaced");
                return false;
            }
            return true;
        },
        Error);
}

bool ReadFile(const QString &FileName, QString &Error, const std::function<bool(QIODevice &)> &Read)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly)) {
        Error = FileName + QStringLiteral(": ") + File.errorString();
        return false;
    }
    return Read(File);
}

bool CopyTail(QIODevice &Source, qint64 Position, QIODevice &Target)
{
    constexpr qint64 Block = 1 << 20;
    if (!Source.seek(Position))
        return false;
    while (!Source.atEnd()) {
        const QByteArray Bytes = Source.read(Block);
        // An empty block before the end means a failed read; stopping there also prevents an
        // endless loop.
        if (Bytes.isEmpty() || Target.write(Bytes) != Bytes.size())
            return false;
    }
    return true;
}

} // namespace headerbytes
