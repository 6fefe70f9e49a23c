/*
 * Decides under which bare file name a chosen logo is stored, copying the file into the logo
 * folder only when needed. StoreFirmLogo first settles the cases without a copy, then asks
 * FindSameLogo for an identical file, and only then copies under a free name.
 */
#include "app/Form_Firm.h"

#include "core/Exception.h"
#include "core/File_Functions.h"
#include "core/Hooks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

bool SameContent(const QString &A, const QString &B)
{
    QFile First(A), Second(B);
    // Different sizes settle the answer without reading. A file that cannot be opened counts as
    // different, which leads to a new copy at worst.
    if (First.size() != Second.size() || !First.open(QIODevice::ReadOnly) ||
        !Second.open(QIODevice::ReadOnly))
        return false;
    // Compares blocks of 65536 bytes, so large pictures are never held whole in memory.
    while (!First.atEnd())
        if (First.read(1 << 16) != Second.read(1 << 16))
            return false;
    return true;
}

// A logo of the folder with the content of Source whose name is Source's name
// or that name with a counter, as earlier clashes named the copies; empty for none.
QString FindSameLogo(const QString &Source, const QString &LogoFolder)
{
    const QFileInfo Info(Source);
    // For "logo.png" the pattern is "logo*.png", which also finds "logotype.png"; that does no
    // harm, since the content must match too.
    const QString Pattern = Info.completeBaseName() + QStringLiteral("*") +
                            (Info.suffix().isEmpty() ? QString() : "." + Info.suffix());
    const QString Own = QDir(LogoFolder).filePath(Info.fileName());
    if (QFileInfo::exists(Own) && SameContent(Source, Own))
        return Info.fileName();
    for (const QString &Name : QDir(LogoFolder).entryList({Pattern}, QDir::Files, QDir::Name))
        if (SameContent(Source, QDir(LogoFolder).filePath(Name)))
            return Name;
    return QString();
}

} // namespace

QString StoreFirmLogo(const QString &LogoFile, const QString &LogoFolder)
{
    if (LogoFile.isEmpty())
        return QString();
    const QFileInfo Info(LogoFile);
    if (LogoFolder.isEmpty() || !Info.isFile() ||
        QDir::cleanPath(Info.absolutePath()) == QDir::cleanPath(QDir(LogoFolder).absolutePath()))
        return Info.fileName();
    const QString Same = FindSameLogo(LogoFile, LogoFolder);
    if (!Same.isEmpty())
        return Same;
    QDir().mkpath(LogoFolder);
    // If another picture already holds "logo.png", the copy gets a free name, and that name is the
    // one returned.
    const QString Target =
        TFileUtil::GetNonExistingFileName(QDir(LogoFolder).filePath(Info.fileName()));
    if (!QFile::copy(LogoFile, Target))
        throw Exception(Hooks::GetVarFormat(QStringLiteral("CantCopyLogo"),
                                            {QDir::toNativeSeparators(LogoFile),
                                             QDir::toNativeSeparators(Target)}));
    return QFileInfo(Target).fileName();
}
