#pragma once
// Packing and unpacking archives with the 7z program (p7zip), run as a child
// process with an argument list. The archive format is what 7-Zip makes of
// the archive's file name ("-tzip" for names ending in ".zip").
//
// Every operation answers false when 7-Zip reports a failure (exit code 2 or
// more). A packed archive is written under a temporary name beside it and
// replaces the old one only when complete. Before unpacking, the archive's
// entries are listed: an entry that is absolute, holds "..", or is a link
// makes the whole archive refused (EZipError), so no archive can write
// outside its target folder.
#include "core/Exception.h"

#include <QString>
#include <QStringList>

TALLYVOX_DECLARE_EXCEPTION(EZipError, Exception)

class TZipUtil
{
public:
    // The full path of "7z" (program folder first, then PATH). Missing: raises
    // "7z not found!" with RaizeExeption, else answers an empty text.
    static QString GetZipExePath(bool RaizeExeption);

    static bool PackFiles(const QString &ParentFolder, const QStringList &Files,
                          const QString &ZipFileName, bool AppendToArchive = false);
    static bool PackFile(const QString &ParentFolder, const QString &FileName,
                         const QString &ZipFileName, bool AppendToArchive = false);
    static bool PackFolder(const QString &Folder, const QString &ZipFileName, bool ParentFolderName,
                           const QString &FileMask = QStringLiteral("*.*"), bool Recurse = true,
                           bool AppendToArchive = false);
    // UseFullPath keeps the stored folders; without it every entry lands
    // directly in ToFolder.
    static bool UnpackFiles(const QString &ToFolder, const QString &ZipFileName,
                            const QString &ZipMask, bool UseFullPath);
    static bool UnpackFolder(const QString &ToFolder, const QString &ZipFileName,
                             const QString &ZipFolder);

    // The entry of an archive listing that may not be unpacked, or empty.
    // Reads the text of "7z l -slt".
    static QString UnsafeEntry(const QString &Listing);
};
