#pragma once
// Shared by the export units: the files of one export, each written beside
// its place, and the internal stop of a cancelled export.
#include <QIODevice>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QFont;
class QSaveFile;

// Thrown when the progress callback or the overwrite question stops an export.
struct TExportStopped
{
};

// The size of a report font in points: the engine sets fonts in pixels at 96 dpi.
double FontPoints(const QFont &Font);

// Raises EFileError "Cannot write the file".
[[noreturn]] void RaiseExportWrite(const QString &FileName, const QString &Reason);

// The files of one export, each written beside its place; they replace their
// places together, and none does when the export fails or stops.
class TExportFiles
{
public:
    explicit TExportFiles(std::function<bool(const QString &)> MayOverwrite);
    ~TExportFiles();

    QIODevice &Open(const QString &FileName);
    void Write(QIODevice &Device, const QByteArray &Bytes);
    // Every file was written: they take their places.
    void Commit();

private:
    std::function<bool(const QString &)> FMayOverwrite;
    std::vector<std::unique_ptr<QSaveFile>> FFiles;
};
