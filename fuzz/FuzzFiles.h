#pragma once
// Files for the fuzz targets: the bytes of one input are written into a
// folder of the fuzzing process, so that they reach the readers through the
// path a file on disk takes. The folder lives in memory when it can
// (/dev/shm) and goes with the process.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace fuzzfiles {

inline std::unique_ptr<QTemporaryDir> &Folder()
{
    static std::unique_ptr<QTemporaryDir> folder;
    return folder;
}

inline void Initialize()
{
    const QString base =
        QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    Folder() = std::make_unique<QTemporaryDir>(base + QStringLiteral("/tallyvox-fuzz-XXXXXX"));
    if (!Folder()->isValid())
        std::abort();
}

// The path of Name inside the folder.
inline QString Path(const QString &Name)
{
    return Folder()->filePath(Name);
}

// Writes Bytes as the file Name of the folder and answers its path.
inline QString Write(const QString &Name, const QByteArray &Bytes)
{
    const QString path = Path(Name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(Bytes) != Bytes.size())
        std::abort();
    return path;
}

// The bytes of a file, empty when it cannot be read.
inline QByteArray Read(const QString &Path)
{
    QFile file(Path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace fuzzfiles
